// The settings record that every stage object embeds, and the printer tables behind it.
//
// The tables and the job parameters are module-wide: whichever stage asks, the answer is the same. The
// global settings object made at start is the one that loads them, parses the PPD file and holds the
// cancel flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/byte_reader.h"
#include "frame/ui/ppd_reader.h"
#include "korvane/korvane.h"

namespace korvane {

// Job parameters: 28 signed words set by page devices, external commands and the printer's replies.
enum JobParam : int {
  kPaperSource = 0,  // tInputSlot: 0 to 3
  kMediaIndex = 1,   // 0-based entry of the media table
  kRgbProfileId = 4,
  kPrintDirection = 5,
  kCutter = 6,  // AutoCut
  kColourOption = 7,
  kCmykProfileId = 8,
  kJobOption = 9,
  kBottomMarginMode = 10,
  kMediaGroup = 11,
  kBorderlessMode = 12,
  kWeavingFlag = 13,  // tQVflag
  kLandscapeLimit = 14,
  kBlackInkType = 15,  // 0 photo black, 1 or 2 matte black
  kRgbIntent = 17,
  kTrailerPosition = 20,
  kRgbColourMode = 22,
  kDuplex = 25,
  kTumble = 26,
  kCollate = 27,
};
inline constexpr int kJobParamCount = 28;

// Entries of the parameter block shared with the host.
enum ParameterIndex : uint32_t {
  kColourSetupDone = 2,
  kSpoolFlags = 3,  // the job's spool flags, then the page's spool mode
  kOutputPage = 4,
};

// The 108-byte device record "cROMs\cROMs", little-endian.
struct DeviceCaps {
  static constexpr size_t kSize = 108;
  int32_t resolutionX, resolutionY;
  int32_t mediaWidth, mediaHeight;  // points: the largest page
  int32_t pixelWidth, pixelHeight;
  int32_t marginLeft, marginTop;
  int32_t bandHeight;
  int32_t inputTrays, outputBins;
  int8_t invert, longEdgeScan, originLeadingEdge, mirrored, numberOfBuffers, deviceFlag;
  int8_t bandPlaneCount;   // planes the band buffers are sized for
  int8_t weavePlaneCount;  // planes of the weave stage
  int8_t type, colorModel, packing, bitsPerColor;
  int16_t deviceValue;
  int32_t minPageWidth, minPageHeight;
  int32_t printableWidth, printableHeight;
  int32_t centringMode;                                                  // -1, 0 or an offset
  int16_t marginLeft720, marginTop720, marginRight720, marginBottom720;  // 1/720 inch

  static DeviceCaps Parse(ByteSpan bytes);
};

// One entry of the media table "cROMs\MediaInfo": 13 signed 16-bit words.
struct MediaInfoEntry {
  static constexpr size_t kSize = 26;
  int16_t mediaCode;  // the three digits of the media name
  int16_t weaveMediaType;
  int16_t mediaGroup;
  int16_t unused3;
  int16_t horizontalFactor;  // output pixels per input pixel
  int16_t verticalFactor;    // output lines per input line: 1 or 2
  int16_t bitsPerDot;        // 1 or 2
  int16_t unused7;
  int16_t modeNumber;
  int16_t calibrationMedia;
  int16_t listFlags;  // bit 0 photo-black list, bit 1 matte-black list
  int16_t rollSetting;
  int16_t sheetSetting;
};

// One entry of an option table: 8 signed bytes.
struct OptionInfoEntry {
  int8_t densityOffset, headSetting, dryingTime, sn130Minus71, sn5Selector, sn128Selector, sn133, sn1;
};

// The page's parameters, 13 words, built at the first band of every page.
struct PageParams {
  int32_t one;
  float resolutionX, resolutionY, mediaWidth, mediaHeight;
  int32_t pixelWidth, pixelHeight, byteWidth, colorModel, bitsPerColor, packing;
  int32_t copies;
  int32_t zero;
};
static_assert(sizeof(PageParams) == 52);

class CPrinterSettings {
 public:
  // Loads the job parameters, media, option and device tables and the PPD. 0 or -11003.
  int LoadPrinterTables(int size, int withMat);
  void FreePrinterTables(int ignored = 0);

  int GetJobParam(int index) const;
  void SetJobParam(int value, int index);

  // False when no device table was loaded; out is then left as it was.
  bool GetDeviceCaps(DeviceCaps& out) const;
  int GetPlaneCount() const;
  // Copies entry index when index does not exceed the count; out is left unchanged otherwise.
  void GetMediaInfo(int index, MediaInfoEntry& out) const;
  int MediaCount() const;
  void BuildMediaMaps();
  int MapMediaIndex(int index) const;
  // 0; -1 past the count; -11003 when neither the edited nor the plain table reads.
  int GetOptionInfo(int index, OptionInfoEntry& out) const;
  // A 16-bit code: 0, 0xFFFF past the count or item, 0xD505 when the table does not read.
  int GetOptionInfoByte(int media, int item, int16_t& out) const;
  int GetProfileIds(int type) const;

  // 1 when the page differs from the previous one in any word but the copy count.
  int UpdatePageParams(const PageParams& next);
  void GetPageParams(PageParams& out) const;

  int IsCancelled() const;
  void SetCancel(int value);

  // Clears the option table, parses the PPD file into it and rebuilds the hidden-group list.
  int LoadPPD();
  // The translation of option optionIndex of the visible "*PageSize" group: 0, or -1.
  int GetPageSizeName(int optionIndex, std::string& out) const;
  // The parsed PPD table of the global settings object.
  const UIGroup* OptionTable() const;
};

// The trace call of the module: every trace is passed and dropped.
inline void DebugTrace(const char*, ...) {}

// Chooses the media by its name; 1 when found (job parameter 1 is then set), else 0.
int SetMediaType(const char* name);

}  // namespace korvane
