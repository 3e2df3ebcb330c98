// The shapes that every halftone engine's screening shares: dot amounts and their zone tables,
// the ordered-dither matrix, the zones across a line and the bands down the page, the error rows
// and the code layout of the output words.
#pragma once

#include <cstdint>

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
