// A run whose first pixel is not the left column of a 2x2 block: the block is screened whole on
// its own, and the codes of the pixels before the run's start are then put back from the output
// rows, so that a run can start inside a byte without disturbing what stands before it.
#pragma once

#include <cstdint>

#include "imaging/common/screening.h"

namespace korvane::imaging {

// Per slot 0 to 8 the dot sizes of the four pixels.
struct FirstBlockLevels {
  SmbLevel level[kSmbSlots][4];
};

// ORs the block's codes of every plane into words (plane k row r at 2k + r) at word positions q
// (left column) and q + 1 (right column).
template <int OutBit, int InkCount>
void Ht1DitherFirstBlock(const int16_t* thresholds, const int32_t positions[kMaxInks], uint32_t* words,
                         int32_t q, const FirstBlockLevels& levels);

// Positions 0 to n - 1 of each plane's first byte take what the output rows already hold; every
// word is cut to its low byte.
template <int OutBit, int InkCount>
void Ht1MergeFirstByte(uint8_t* const outRows[2 * kMaxInks], int32_t n, int32_t rows, uint32_t* words);

}  // namespace korvane::imaging
