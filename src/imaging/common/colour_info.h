// The colour result of colour type 0: the table that maps input pixels to ink amounts and the
// screening parameters that go with it. Halftone kinds 0 and 1 copy the record at their creation
// and keep using the tables it points to, so the colour engine outlives them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/common/memory.h"

namespace korvane::imaging {

struct CalibCurveSet;  // the per-ink calibration curves, laid out with the curve readers

// The size of a CalibCurveSet: curve count, fraction bits, 12 channel codes and 12 curves of 256
// 32-bit positions. Colour type 0 allocates it with its record.
inline constexpr int32_t kCalibCurveSetBytes = 4 + 4 + 12 * 4 + 12 * 256 * 4;

// Limits of the colour table format.
inline constexpr int32_t kMaxLutChannels = 16;
inline constexpr int32_t kMaxAxisPoints = 64;
inline constexpr int32_t kMaxLutAxes = 4;
inline constexpr uint8_t kNoChannelCode = 0xFF;
inline constexpr uint8_t kBlackChannelCode = 0;
inline constexpr uint8_t kDroppableChannelCode = 10;

// The gray curve of a table's "egry" chunk: per gray input level, one 16-bit amount per channel.
struct GrayCurveRecord {
  int32_t kind;          // byte 10 of the chunk; only 8 is resampled
  int32_t levelCount;    // L, at most 256
  int32_t channelCount;  // Q, at most kMaxLutChannels
  int32_t tableGamma;    // the chunk's LE16 value: gamma x 100 the curve was made for
  int32_t encoding;      // byte 6 of "encd", -1 without it
  uint8_t levels[256];   // input levels, increasing
  uint16_t* values;      // levelCount x channelCount, level slowest
  RawHandle valuesRaw;
};

struct ColourInfoRecord {
  int32_t reserved0;
  int32_t lutType;          // 1 and 3 to 10 are colour tables; 0 is refused
  int32_t channels;         // output channels (ink planes), at most 16
  int32_t colourFlag;       // 1 renders colour; 0 the table was converted for gray
  int32_t headerValues[4];  // the fixed header's four values; the first is the user curves' points
  int32_t densityBlack;     // C: density target at black, percent
  int32_t densityWhite;     // B: density target at white, percent
  int32_t reserved40[3];
  uint8_t channelCodes[16];   // ink code per channel, kNoChannelCode past the count
  int32_t gridCounts[4];      // points per input axis; axis 4 is 1 for three inputs
  uint8_t axisPoints[4][64];  // strictly increasing, 0 first, 255 last
  uint8_t grayRamp[256];      // black amount per gray level
  uint8_t* gridData;          // axis 1 slowest, axis 4 fastest, one byte per channel
  RawHandle gridRaw;
  int32_t mainLutNumber;
  int32_t firstHalftoneBlock;  // 0 or -1 when none
  int32_t smbId;               // dot-size table block
  int32_t bSmbId;
  int32_t upper;
  int32_t lower;
  int32_t left;
  int32_t right;
  int32_t secondColourOrMono;
  int32_t encoding[3];  // "encd" values 1, 3 and 2; -1 after a fixed header
  int32_t reserved652[2];
  uint8_t* attachedData;  // a fixed-header block's extra data area, or null
  RawHandle attachedRaw;
  int32_t attachedSize;  // bytes at attachedData; readers go no further
  int32_t reserved672;
  RawHandle ownRaw;
  float axisScales[4];  // 1.0 until set; stretch kind 1's CMYK node positions
  RawHandle grayCurveRaw;
  GrayCurveRecord* grayCurve;  // null when the table has no gray curve
  int32_t selectionVersion;
  int32_t calibrationFlag;  // 1 when calibration curves were loaded
  CalibCurveSet* calibCurves;
  RawHandle calibCurvesRaw;
};

// Where the record's words sit is part of its contract with the halftone kinds; the fields before
// the first pointer are fixed in every build, and the whole record is 720 bytes where pointers are
// 32 bits wide.
static_assert(offsetof(ColourInfoRecord, lutType) == 4);
static_assert(offsetof(ColourInfoRecord, headerValues) == 16);
static_assert(offsetof(ColourInfoRecord, densityBlack) == 32);
static_assert(offsetof(ColourInfoRecord, channelCodes) == 52);
static_assert(offsetof(ColourInfoRecord, gridCounts) == 68);
static_assert(offsetof(ColourInfoRecord, axisPoints) == 84);
static_assert(offsetof(ColourInfoRecord, grayRamp) == 340);
static_assert(sizeof(void*) != 4 || offsetof(ColourInfoRecord, mainLutNumber) == 604);
static_assert(sizeof(void*) != 4 || offsetof(ColourInfoRecord, encoding) == 640);
static_assert(sizeof(void*) != 4 || offsetof(ColourInfoRecord, axisScales) == 680);
static_assert(sizeof(void*) != 4 || offsetof(ColourInfoRecord, calibCurves) == 712);
static_assert(sizeof(void*) != 4 || sizeof(ColourInfoRecord) == 720);

// The number of input axes of a record's table: 4 when axis 4 has more than one point.
inline int32_t LutInputCount(const ColourInfoRecord& record) {
  return record.gridCounts[3] > 1 ? 4 : 3;
}

}  // namespace korvane::imaging
