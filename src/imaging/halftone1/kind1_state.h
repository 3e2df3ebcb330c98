// The working state of the colour halftone engine (halftone kind 1).
//
// One Kind1HalftoneState per engine instance, allocated zero-filled in the first load step and
// filled by the load steps; the line engines and the diffusion bodies read it, and every run
// rewrites its run fields. A zero-filled state is valid: a slot that no dot-size block fills has
// all amounts 0 and prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/common/mersenne_twister.h"

namespace korvane::imaging {

// Dot amounts are counted on a scale where 4080 (255 x 16) is a full dot; a 2x2 block sums to at
// most four of them.
inline constexpr int32_t kFullDot = 4080;
inline constexpr int32_t kFullBlock = 4 * kFullDot;

inline constexpr int32_t kMaxInks = 8;
inline constexpr int32_t kSmbSlots = 9;  // eight inks and the split-off black of slot 8
inline constexpr int32_t kSmbLevels = 512;
inline constexpr int32_t kExtraSlot = 8;

// The three zone tables of every slot.
inline constexpr int32_t kZoneTableBorder = 0;
inline constexpr int32_t kZoneTableBody = 1;
inline constexpr int32_t kZoneTableBlend = 2;  // rebuilt for each line of a vertical transition
inline constexpr int32_t kZoneTables = 3;

// Cumulative dot amounts of one ink level: a threshold below `large` gives a large dot, below
// `medium` a medium one, below `any` a small one. 1-bit output uses `large` only. After loading,
// every value lies in 0 to kFullDot.
struct SmbLevel {
  int32_t any;     // small + medium + large
  int32_t medium;  // medium + large
  int32_t large;
};

// The dot sizes of one ink slot; ink value v uses level 2v.
struct SmbTable {
  SmbLevel zone[kZoneTables][kSmbLevels];
};

// Output plane p is screened with the dot sizes of slot kSlotOfPlane[p].
inline constexpr int32_t kSlotOfPlane[kMaxInks] = {1, 2, 3, 0, 4, 5, 6, 7};

struct InkOffset {
  int32_t dx;
  int32_t dy;
};

// The ordered-dither matrix. Samples are kept in storage order: the two rows of a row pair are
// interleaved column by column, so the four thresholds of a 2x2 block at (x, y even) are the
// consecutive entries i (top left), i + 1 (bottom left), i + 2 (top right), i + 3 (bottom right).
// width x height is a power of two, height at least 2, and thresholds holds width x height + 2
// entries, the first two repeated at the end so that a block at the wrap reads no further.
struct ThresholdMatrix {
  int32_t width;
  int32_t height;
  int32_t sampleBytesA;
  int32_t sampleBytesB;
  int32_t headerByte26;
  int32_t layoutFlag;  // 1: the block stores its samples in storage order already
  InkOffset offsets[kMaxInks];
  const int16_t* thresholds;
};

// The block's sum P picks entry P >> 6 of the diffusion threshold curve.
inline constexpr int32_t kThresholdCurveEntries = 256;

// One zone across a line: [start, end). length is the zone's width as built, kept by clipping as
// the divisor of its blend weight; a transition (uniform 0) blends border and body tables.
struct Zone {
  int32_t start;
  int32_t end;
  int32_t length;
  int32_t uniform;
};

enum ZoneIndex : int32_t {
  kLeftBorder = 0,
  kLeftTransition = 1,
  kBody = 2,
  kRightTransition = 3,
  kRightBorder = 4,
};
inline constexpr int32_t kZones = 5;

struct ZoneLayout {
  Zone zone[kZones];
};

// Widths in dots, all even and 0 or more.
struct SideWidths {
  int32_t top;
  int32_t bottom;
  int32_t right;
  int32_t left;
};

// Six line numbers down the page: 0, top border end, top transition end, bottom transition start,
// bottom border start, page end.
struct VerticalBands {
  int32_t bound[6];
};

// Error rows: 16 rows of signed cells, two per diffused plane, each row addressed by absolute
// column with 30 cells of margin on either side of the line.
inline constexpr int32_t kErrorRows = 16;
inline constexpr int32_t kErrorMargin = 30;

struct Kind1HalftoneState {
  uint32_t* lutA;  // dense ink table of colour table 0
  uint32_t* lutB;  // of colour table 1; lutA with one table
  int32_t lutChannels;
  int32_t inkCount;  // 4, 6, 7 or 8
  int32_t nodePositions[256];
  int32_t thresholdCurve[kThresholdCurveEntries];
  int32_t ratioMethod;  // 0: H = V, 1: 2H = V, 2: H = 2V, 3: H = 4V
  SmbLevel levelScratch[2 * kSmbLevels];
  SmbTable smbTables[kSmbSlots];
  ThresholdMatrix matrix;
  MersenneTwister mt;
  int32_t regridScratch[2307];
  int32_t errorAreaSize;  // bytes
  int32_t* errorArea;
  int32_t* errorRowsA[kMaxInks];  // rows 1, 3, ..., 15: the small stage (and the 1-bit bodies)
  int32_t* errorRowsB[kMaxInks];  // rows 0, 2, ..., 14: the medium stage
  uint32_t* detailRow;
  uint32_t* levelRows[kMaxInks];
  ZoneLayout zones;
  SideWidths borderWidths;
  SideWidths transitionWidths;
  VerticalBands verticalBands;      // full transitions: the blend weights
  VerticalBands verticalBandsCopy;  // overlapping transitions meet midway: the classification
  // Run fields, rewritten by every run.
  int32_t inputChannels;  // 4 selects the CMYK engines
  int32_t lineWidth;
  int32_t pageLength;
  int32_t outBit;
  int32_t replicationCode;
  int32_t secondRowFlag;
  const uint8_t* const* inputLines;  // line 0 pixels, line 1 pixels, line 0 tags, line 1 tags
  uint8_t* const* outputRows;        // row 0 base, row 1 base
  int32_t bytesPerPlaneRow;
  int32_t startBit;  // pixel position of the run's first pixel inside its first output byte
  int32_t pixelCount;
  int32_t startX;
  int32_t lineCount;
  int32_t lineNumber;
  int32_t previousLine;
  int32_t screenMode;
  int32_t endX;
  int32_t extraSlotFlag;  // 1 when slot 8 holds black one dot size down
};

// What a screening pass over one ink plane of a run is given: the ordered dither and the
// diffusion bodies take the same record. Masks and shifts are the fixed code layout below.
struct PlaneRun {
  const ZoneLayout* zones;    // the run's zones, clipped to the run and evened
  uint32_t pending[2];        // the plane's row-0 and row-1 words as the first byte left them
  const SmbTable* table;      // the dot sizes of the plane's slot
  int32_t zoneTable;          // the line's band table: 0 border, 1 body, 2 vertical blend
  int32_t pixelPos;           // word position of the first block's left pixel (even)
  int32_t matrixPos;          // the plane's matrix position before the first block
  const uint32_t* levelRow;   // one level word per block
  const uint32_t* detailRow;  // one detail bit per block, 32 a word
  uint8_t* outRows[2];        // where this pass's first output byte of row 0 and row 1 goes
  int32_t* errorRowMedium;    // 2-bit: errorRowsB[plane]; unused by the 1-bit bodies
  int32_t* errorRowSmall;     // 2-bit: errorRowsA[plane]; 1-bit: the plane's one error row
};

// 2-bit codes: pixel i of a 16-pixel word sits at kCodeShift[i], so that each output byte holds
// four pixels with the first in its top two bits once the word is stored low byte first.
inline constexpr int32_t kCodeShift[16] = {6, 4, 2, 0, 14, 12, 10, 8, 22, 20, 18, 16, 30, 28, 26, 24};
// 1-bit codes: pixel i of a 32-pixel word.
inline constexpr int32_t kBitShift[32] = {7,  6,  5,  4,  3,  2,  1,  0,  15, 14, 13, 12, 11, 10, 9,  8,
                                          23, 22, 21, 20, 19, 18, 17, 16, 31, 30, 29, 28, 27, 26, 25, 24};
inline constexpr uint32_t kSmallCode = 1;
inline constexpr uint32_t kMediumCode = 2;
inline constexpr uint32_t kLargeCode = 3;

}  // namespace korvane::imaging
