// The records through which the halftone stage tells the imaging engines about a print job.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/byte_reader.h"

namespace korvane::imaging {

// Input pixel layouts (BandRecord::pixelLayout).
inline constexpr int32_t kLayoutGray = 0;      // one byte per pixel
inline constexpr int32_t kLayoutRgb3 = 1;      // R, G, B
inline constexpr int32_t kLayoutBgr3 = 2;      // B, G, R
inline constexpr int32_t kLayoutXrgb4 = 3;     // 0, R, G, B
inline constexpr int32_t kLayoutCmyk4 = 4;     // C, M, Y, K
inline constexpr int32_t kLayoutCmyk4Alt = 7;  // C, M, Y, K

// Screen modes (BandRecord::screenMode). Colour type 0 takes 0 as 3.
inline constexpr int32_t kScreenDiffusion = 1;  // the engine's diffused planes diffused, the rest dithered
inline constexpr int32_t kScreenDither = 3;     // every plane ordered-dithered

// Ink systems (BandRecord::inkSystem).
inline constexpr int32_t kInkOneBlack = 0;         // one black plane: gray pages
inline constexpr int32_t kInkFourPlaneDither = 5;  // four 2-bit planes of kind 0's ordered dither
inline constexpr int32_t kInkEightInks = 9;        // colour pages

// The version that an extended band record (replicationCode -1) must carry.
inline constexpr int32_t kBandVersionExtended = 0x300C8;
inline constexpr int32_t kBandVersionStage = 0x50000;

// Per-job engine parameters, 20 words, filled once per print job by the halftone stage and copied
// by every engine at creation.
struct BandRecord {
  int32_t screenMode;       // 0: 1 or 3 (colour type 0 takes 0 as 3)
  int32_t modeNumber;       // 1: the media's mode
  int32_t pixelLayout;      // 2: kLayout*
  int32_t inkSystem;        // 3: kInk*, or an index into kind 1's ink-set table
  int32_t resolutionX;      // 4: output dots per inch across
  int32_t resolutionY;      // 5: output dots per inch down
  int32_t outBit;           // 6: bits per output dot, 1 or 2
  int32_t replicationCode;  // 7: horizontal factor - 1; -1 marks an extended record
  int32_t secondRowFlag;    // 8: kind 1's second-row flag
  int32_t pixelCount;       // 9: pixels per output line
  int32_t extendedParam;    // 10: handed to kind 0's method choice when word 7 is -1
  int32_t version;          // 11: record version
  int32_t reserved12;       // 12
  int32_t pageLength;       // 13: page length in lines for kind 1's bottom border
  int32_t borderUnit;       // 14
  int32_t borderTop;        // 15
  int32_t borderBottom;     // 16
  int32_t borderLeft;       // 17
  int32_t borderRight;      // 18
  int32_t borderFlags;      // 19: kBorder*
};
static_assert(sizeof(BandRecord) == 20 * 4);
static_assert(offsetof(BandRecord, pixelCount) == 9 * 4);
static_assert(offsetof(BandRecord, borderFlags) == 19 * 4);

inline constexpr int32_t kBorderRight = 1;
inline constexpr int32_t kBorderLeft = 2;
inline constexpr int32_t kBorderBottom = 4;
inline constexpr int32_t kBorderTop = 8;

// Document types (EngineCreateRecord::documentType).
inline constexpr int32_t kDocumentType0 = 0;
inline constexpr int32_t kDocumentType2 = 2;  // gets the document adjustments
inline constexpr int32_t kDocumentType4 = 4;  // what the stage writes for CMYK and gray
inline constexpr int32_t kDocumentType5 = 5;
inline constexpr int32_t kDocumentType6 = 6;
inline constexpr int32_t kDocumentTypeType7 = 7;  // selects colour type 7

// Document variants (EngineCreateRecord::documentVariant).
inline constexpr int32_t kVariantIndex4 = 1;     // selects document index 4
inline constexpr int32_t kVariantForceZero = 4;  // forces document type and index 0

// The mono switch value that converts a colour table for gray rendering even on colour pages.
inline constexpr int32_t kMonoSwitchGray = 50;

struct ResourceDirectory;

// The colour engines' create record, 16 words.
struct EngineCreateRecord {
  int32_t adjustSwitch;                // 0: must be 0 for the RGB adjustment
  int32_t brightness;                  // 1: -50 to 50
  int32_t contrast;                    // 2: -50 to 50
  int32_t saturation;                  // 3: -50 to 50
  int32_t densityOffset[3];            // 4 to 6: per colour channel, -50 to 50
  int32_t modeNumber;                  // 7: matched against the selection table
  int32_t mediaCode;                   // 8: matched against the selection table
  int32_t documentVariant;             // 9: kVariant*
  int32_t documentType;                // 10: kDocumentType*
  int32_t monoSwitch;                  // 11: kMonoSwitchGray or 0
  int32_t reserved12;                  // 12
  int32_t reserved13;                  // 13
  const ResourceDirectory* resources;  // 14: may be null
  const void* toneSliders;             // 15: colour type 7's nine-int tone-slider record
};
static_assert(offsetof(EngineCreateRecord, modeNumber) == 7 * 4);
static_assert(offsetof(EngineCreateRecord, reserved13) == 13 * 4);
static_assert(sizeof(void*) != 4 || sizeof(EngineCreateRecord) == 16 * 4);

// Resource ids of the ResourceDirectory and what each entry's value points at. Resources made of
// outside bytes point at a ByteSpan, so that they reach the engines with their length.
inline constexpr int32_t kResGamma = 1;           // const int32_t*: gamma x 100
inline constexpr int32_t kResRgbTable = 256;      // const ByteSpan*: the "TUNA" RGB table
inline constexpr int32_t kResUserCurves = 257;    // const ByteSpan*: three 256-byte curves
inline constexpr int32_t kResClutSwitch = 272;    // const uint8_t*: non-zero enables clut-1
inline constexpr int32_t kResClutVariant = 288;   // const uint8_t*: 2 or 3 picks a clut offset
inline constexpr int32_t kResIdStrings = 512;     // const ByteSpan*: the printer's ink-ID strings
inline constexpr int32_t kResStatusBytes = 514;   // const ByteSpan*: field 32 of the status reply
inline constexpr int32_t kResCalibCurves = 560;   // const ByteSpan*: a calibration file
inline constexpr int32_t kResGain = 768;          // const int32_t*: ink gain in 1/1024
inline constexpr int32_t kResDropChannel = 1024;  // const uint8_t*: 1 drops the channel of code 10

struct ResourceEntry {
  int32_t id;
  const void* value;
};

// Resources handed to the colour engine by id. The count is the number of entries in use; no
// more than kCapacity entries are ever read, whatever the count says.
struct ResourceDirectory {
  static constexpr int32_t kCapacity = 16;
  int32_t count;
  ResourceEntry entries[kCapacity];
};

// The value of the first entry whose id matches, or null.
const void* ResDirFind(int32_t id, const ResourceDirectory* directory);
// The same through a create record's directory; a null record or directory answers null.
const void* ResDirFind(int32_t id, const EngineCreateRecord* record);

// The inks the colour engines screen for an ink system, -1 for one they do not print with.
int32_t Ht1InkCount(int32_t inkSystem);

}  // namespace korvane::imaging
