// Colour matching for the host through the job's ICC profile links.
//
// Two links are kept: from the RGB source profile and from the CMYK source profile, both to the
// output profile of the job's media. The colour library builds and runs them; this object finds the
// profiles, keeps the links and hands the request's colours over in the library's layout.
#pragma once

#include <cstdint>
#include <string>

#include "frame/backend.h"
#include "frame/logosync_library.h"

namespace korvane {

inline constexpr uint32_t kIccCmykSignature = 0x434D594B;  // 'CMYK'
// The library is not there: no link can be built.
inline constexpr int kColourLibraryMissing = -5103;

// Three numbers of a profile's 128-byte header.
struct IccHeaderExtract {
  uint32_t colourSpace = 0;      // offset 16
  uint32_t connectionSpace = 0;  // offset 20
  uint32_t intent = 0;           // offset 64
};

struct ProfileLinkRecord {
  LinkHandle rgbLink = nullptr;
  LinkHandle cmykLink = nullptr;
  IccHeaderExtract rgbSource, cmykSource, output;
};

// What the last set-up left for each link: 0 when it was built or not attempted, else why not (-5102
// for both when the output profile is missing, the library's code for a link it refused).
struct LinkSetupResults {
  int rgb = 0;
  int cmyk = 0;
};

enum ProfileType : int { kProfileCmyk = 1, kProfileRgb = 2, kProfileOutput = 3 };
enum HeaderSlot : int { kSlotRgb = 1, kSlotCmyk = 2, kSlotOutput = 3 };

class CBackEnd_LogoSync : public CBackEnd {
 public:
  CBackEnd_LogoSync();
  ~CBackEnd_LogoSync() override;

  // Rebuilds both links for these ids: 0, -5102 without an output profile, or the library's code
  // (the first refusal). linkResults() then says which link each failure belongs to.
  int SetupProfiles(int cmykId, int rgbId, int mediaId);
  const LinkSetupResults& linkResults() const { return linkResults_; }
  // Whether a request of this colour type goes through the CMYK link, the RGB link, or neither.
  static bool UsesCmykLink(int32_t colourType);
  static bool UsesRgbLink(int32_t colourType);
  void DisposeLinks();
  // 0 with the file name, -1 when the string is missing, -5102 when there is none for the id.
  int GetProfileName(int type, int id, std::string& name) const;
  // 1 with the path of the first existing profile, 0 when none (path holds the last tried), -1
  // without a name.
  int CheckUseProfile(const char* name, std::string& path) const;
  // 0, -1 when the file does not open or is shorter than a header, 1 for an unknown slot.
  int ReadIccHeader(const std::string& path, int slot);
  // 1 when a look-up table replaces the profile, 0 when not, -1 for a name without a 3-letter extension.
  int HasLutFile(std::string& name) const;
  int LogoSync_RGBInit(const std::string& sourcePath, const std::string& outputPath);
  int LogoSync_CMYKInit(const std::string& sourcePath, const std::string& outputPath);
  // Converts the request's colours in place: 0, -1 when nothing could be done, or the library's code.
  int MatchColors(ColourMatchRequest* request, PrivateHandle* privateHandle);

  const ProfileLinkRecord& links() const { return record_; }

 private:
  int BuildLink(const std::string& sourcePath, const std::string& outputPath, uint16_t intent, int32_t kind,
                LinkHandle& link);

  ProfileLinkRecord record_;
  LinkSetupResults linkResults_;
  ColourLibrary library_;
};

}  // namespace korvane
