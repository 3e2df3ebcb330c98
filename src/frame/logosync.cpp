// Finding the job's profiles and building the two links.
#include "frame/logosync.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "frame/module.h"
#include "frame/services/language.h"
#include "frame/services/profile_search.h"
#include "frame/services/resource_folder.h"
#include "platform/file.h"

namespace korvane {
namespace {

constexpr int32_t kCmykProfileTable = 6000;
constexpr int32_t kMediaProfileTable = 6001;
constexpr int32_t kRgbProfileTable = 6002;
constexpr int32_t kMediaCodeTable = 6003;
constexpr int32_t kMediaCodeProfileTable = 6011;
// Codes are cut or zero-padded to this length, so the three digits GetProfileName reads exist even
// for a short code.
constexpr size_t kMediaCodeBuffer = 7;  // characters of the media code kept
constexpr size_t kIccHeaderSize = 128;
constexpr int32_t kRgbLinkKind = 17;
constexpr int32_t kCmykLinkKind = 8;
constexpr uint16_t kCmykLinkIntent = 4;
constexpr int32_t kLinkQuality = 2;

// ICC headers store numbers with the high byte first. Bytes 43 4D 59 4B give 0x434D594B, the value
// MatchColors compares with kIccCmykSignature. Each byte is widened before its shift, as a signed
// int could overflow at 24 bits.
uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool IsBlackInkWithCodes(int blackInk) {
  return blackInk == 1 || blackInk == 2 || blackInk == 11;
}

// A path that does not fit the library's field names no profile it could open.
bool FitsField(const std::string& path) {
  // Strictly less, because the field also holds the terminating zero: 1023 characters fit, 1024 do
  // not.
  return path.size() < static_cast<size_t>(kProfilePathSize);
}

bool CopyPath(char (&field)[kProfilePathSize], const std::string& path) {
  if (path.size() >= kProfilePathSize) return false;
  std::memcpy(field, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool ColourLibrary::Load() {
  // Entries are looked up once. If one was missing then, later calls find the library loaded and
  // return false again without another lookup.
  if (library.IsLoaded()) return Complete();
  if (!library.LoadByName(kColourLibrary)) return false;
  setOptions = library.Entry<SetOptionsFn>("SetOptions");
  profiles2Dvl = library.Entry<LgoProfiles2DVLFn>("LgoProfiles2DVL");
  linkMatchColors = library.Entry<LgoLinkMatchColorsFn>("LgoLinkMatchColors");
  disposeProfLink = library.Entry<LgoDisposeProfLinkFn>("LgoDisposeProfLink");
  return Complete();
}

// A failed load is not fatal here: BuildLink calls Load again and reports kColourLibraryMissing.
// The first links are for id 1 of each kind, until SetupProfiles is called with others.
CBackEnd_LogoSync::CBackEnd_LogoSync() {
  library_.Load();
  SetupProfiles(1, 1, 1);
}

// The links go while library_ is still a live member, since disposing them calls into the loaded
// library.
CBackEnd_LogoSync::~CBackEnd_LogoSync() {
  DisposeLinks();
}

// Handles are nulled after release, so a second call does nothing and MatchColors answers -1 until
// links are built again.
void CBackEnd_LogoSync::DisposeLinks() {
  if (record_.cmykLink && library_.disposeProfLink) library_.disposeProfLink(record_.cmykLink);
  record_.cmykLink = nullptr;
  if (record_.rgbLink && library_.disposeProfLink) library_.disposeProfLink(record_.rgbLink);
  record_.rgbLink = nullptr;
}

// Reads the name from the string table for the type. An unknown type answers 0 and leaves the name
// untouched, so a caller cannot take 0 alone as proof of a name.
int CBackEnd_LogoSync::GetProfileName(int type, int id, std::string& name) const {
  if (id == 0) return KORVANE_ERR_NO_PROFILE;
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (!folder) return -1;
  switch (type) {
    case kProfileCmyk:
      return folder->ReadQuotedString(name, kCmykProfileTable, id) == 0 ? 0 : -1;
    case kProfileRgb:
      return folder->ReadQuotedString(name, kRgbProfileTable, id) == 0 ? 0 : -1;
    case kProfileOutput:
      break;
    default:
      return 0;
  }
  // For these ink types the media id leads to a code first, and the code's number then selects the
  // profile name in a second table.
  if (!IsBlackInkWithCodes(Settings().GetJobParam(kBlackInkType))) {
    return folder->ReadQuotedString(name, kMediaProfileTable, id) == 0 ? 0 : -1;
  }
  std::string code;
  if (folder->ReadQuotedString(code, kMediaCodeTable, id) != 0) return -1;
  code.resize(std::min(code.size(), kMediaCodeBuffer));
  // A code of "-" marks a media without a profile of its own.
  if (!code.empty() && code[0] == '-') return KORVANE_ERR_NO_PROFILE;
  code.resize(kMediaCodeBuffer, '\0');
  // The first three characters are decimal digits: "012" gives 100*0 + 10*1 + 2 = 12.
  const int number = 100 * (code[0] - '0') + 10 * (code[1] - '0') + (code[2] - '0');
  return folder->ReadQuotedString(name, kMediaCodeProfileTable, number) == 0 ? 0 : -1;
}

int CBackEnd_LogoSync::CheckUseProfile(const char* name, std::string& path) const {
  if (!name) return -1;
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (!folder) return 0;
  // The qualifier is needed: the member of the same name would hide the free function.
  return korvane::CheckUseProfile(*folder, name, path);
}

// The file is opened before the slot is judged, so an unknown slot with an unopenable file answers
// -1, not 1. The record changes only after a full header was read; a failure keeps the earlier
// numbers.
int CBackEnd_LogoSync::ReadIccHeader(const std::string& path, int slot) {
  IccHeaderExtract* extract = slot == kSlotRgb      ? &record_.rgbSource
                              : slot == kSlotCmyk   ? &record_.cmykSource
                              : slot == kSlotOutput ? &record_.output
                                                    : nullptr;
  auto file = platform::File::Open(path, platform::File::Mode::kRead);
  if (!file) return -1;
  if (!extract) return 1;
  std::array<uint8_t, kIccHeaderSize> header{};
  // A file shorter than its header is no profile at all.
  if (file->Read(header) != static_cast<int64_t>(kIccHeaderSize)) return -1;
  extract->colourSpace = BigEndian32(&header[16]);
  extract->connectionSpace = BigEndian32(&header[20]);
  extract->intent = BigEndian32(&header[64]);
  return 0;
}

// Changes the caller's name in place, "abc.icc" to "abc.lut", and leaves it changed even when no
// such file exists.
int CBackEnd_LogoSync::HasLutFile(std::string& name) const {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 4) return -1;
  name.replace(dot + 1, 3, "lut");
  const CResourceFolder* folder = Module().resourceFolder.get();
  if (!folder) return 0;
  auto path = folder->MakeResourceFilePath(kResLut, false, name);
  return path && platform::FileExists(platform::NativePath(*path)) ? 1 : 0;
}

int CBackEnd_LogoSync::BuildLink(const std::string& sourcePath, const std::string& outputPath,
                                 uint16_t intent, int32_t kind, LinkHandle& link) {
  // The old handle is overwritten, not released, so links must be disposed of beforehand, as
  // SetupProfiles does. Every failure below leaves the link null.
  link = nullptr;
  if (!library_.Load()) return kColourLibraryMissing;
  auto pair = std::make_unique<ProfilePair>();
  if (!CopyPath(pair->source, sourcePath) || !CopyPath(pair->output, outputPath))
    return KORVANE_ERR_NO_PROFILE;
  const int32_t options = library_.setOptions(library_.setOptions(0, kLinkQuality, 0), kLinkQuality, 0);
  // Only the low byte of the setting counts: 1 gives modes 1 and 1, 0 gives 3 and 2.
  const bool colourOption = (Settings().GetJobParam(kColourOption) & 0xFF) != 0;
  const LinkParameters params{colourOption ? 1 : 3, colourOption ? 1 : 2, 1, kind, {0, 0, 0}};
  LinkHandle made = nullptr;
  const int32_t result = library_.profiles2Dvl(0, 0, 2, pair.get(), &intent, options, &params, &made);
  if (result != 0) {
    // A refused build may still hand back a handle; it is released here and never reaches the
    // record.
    if (made) library_.disposeProfLink(made);
    return result;
  }
  link = made;
  return 0;
}

int CBackEnd_LogoSync::LogoSync_RGBInit(const std::string& sourcePath, const std::string& outputPath) {
  const auto intent = static_cast<uint16_t>(Settings().GetJobParam(kRgbIntent) & 0xFFFF);
  return BuildLink(sourcePath, outputPath, intent, kRgbLinkKind, record_.rgbLink);
}

// Unlike the RGB link, which takes its intent from the job, this one uses a fixed intent.
int CBackEnd_LogoSync::LogoSync_CMYKInit(const std::string& sourcePath, const std::string& outputPath) {
  return BuildLink(sourcePath, outputPath, kCmykLinkIntent, kCmykLinkKind, record_.cmykLink);
}

int CBackEnd_LogoSync::SetupProfiles(int cmykId, int rgbId, int mediaId) {
  const bool lutSwitch = Settings().GetJobParam(kColourOption) != 0;
  // Old links go before the first early return, so a failed set-up cannot leave colours matched
  // for the previous media.
  if (record_.rgbLink || record_.cmykLink) DisposeLinks();
  // Without an output profile neither link can be built.
  linkResults_ = {KORVANE_ERR_NO_PROFILE, KORVANE_ERR_NO_PROFILE};

  std::string outputName, outputPath;
  if (GetProfileName(kProfileOutput, mediaId, outputName) != 0) return KORVANE_ERR_NO_PROFILE;
  if (CheckUseProfile(outputName.c_str(), outputPath) != 1 || !FitsField(outputPath))
    return KORVANE_ERR_NO_PROFILE;
  // The colour space read here later decides whether MatchColors writes CMYK or RGB output, so it
  // must be in the record before links are used.
  if (ReadIccHeader(outputPath, kSlotOutput) != 0) return KORVANE_ERR_NO_PROFILE;
  linkResults_ = {};

  // A source profile that is missing leaves its link unbuilt and is no error; a link the library
  // refuses is, and the first refusal is the one reported.
  int result = 0;
  std::string name, path;
  // The order matters: HasLutFile rewrites the name, which is harmless only because the path was
  // already found from it. A look-up table leaves the link unbuilt with result 0.
  if (GetProfileName(kProfileRgb, rgbId, name) == 0 && CheckUseProfile(name.c_str(), path) == 1 &&
      FitsField(path) && !(lutSwitch && HasLutFile(name) == 1) && ReadIccHeader(path, kSlotRgb) == 0) {
    result = LogoSync_RGBInit(path, outputPath);
    linkResults_.rgb = result;
    if (result != 0) ConsoleMessage("RGB_NCWNewColorWorld Error = =%ld\n", static_cast<long>(result));
  }
  if (GetProfileName(kProfileCmyk, cmykId, name) != 0 || CheckUseProfile(name.c_str(), path) != 1 ||
      !FitsField(path) || (lutSwitch && HasLutFile(name) == 1) || ReadIccHeader(path, kSlotCmyk) != 0) {
    // No CMYK link is attempted, but a refusal of the RGB link must still reach the caller.
    return result;
  }
  const int cmyk = LogoSync_CMYKInit(path, outputPath);
  linkResults_.cmyk = cmyk;
  if (cmyk != 0) ConsoleMessage("CMYK_NCWNewColorWorld Error = =%ld\n", static_cast<long>(cmyk));
  // With both refused the RGB code is returned; the CMYK code remains in linkResults_.
  return result != 0 ? result : cmyk;
}

}  // namespace korvane
