// Resampling a colour table onto the fixed grids that halftone kind 1 indexes directly (64 nodes per
// axis for three-input tables, 32 for four-input ones), and onto kind 0's dither grid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/common/colour_info.h"

namespace korvane::imaging {

inline constexpr int32_t kRgbNodes = 64;
inline constexpr int32_t kCmykNodes = 32;
extern const uint8_t kRgbNodeList[kRgbNodes];
extern const uint8_t kCmykNodeList[kCmykNodes];

// Rewrites record (a copy of the colour engine's) to the 64-node grid and fills destination,
// 64 x 64 x 64 x channels bytes, from the table the copy still points to. 769 for a four-input
// table; 768 for unusable densities or gray curve; 257 to 260 for memory.
int LutRegridRgb(ColourInfoRecord& record, uint8_t* destination);
// The same for four-input tables onto 32^4 x channels bytes, node positions stretched by the
// record's axis scales; 769 for a three-input table.
int LutRegridCmyk(ColourInfoRecord& record, uint8_t* destination);

// Fills target's grid of 32-bit words (four channels packed, channel 0 lowest) at target's axis
// points from source's four-channel three-input table. 768 when source has not four channels.
int LutRegridPacked(const ColourInfoRecord& source, const ColourInfoRecord& target, uint32_t* words);

// The largest r with r * r <= a; 0 for a <= 0.
int64_t IntegerSqrt(int64_t a);

// The calibration tables' look-up: of at most 17 pairs {key, index} from int 1, the first whose key
// is key or 12 decides; a negative index answers null, else int 35 + index x 4115 of the table
// (null when that entry would lie beyond tableInts).
const int32_t* LutFindTableEntry(const int32_t* table, size_t tableInts, int32_t key);

}  // namespace korvane::imaging
