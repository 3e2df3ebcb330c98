// A run whose first pixel is not the left column of a 2x2 block: the block is screened whole on
// its own, and the codes of the pixels before the run's start are then put back from the output
// rows, so that a run can start inside a byte without disturbing what stands before it.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// Per pixel (top left, top right, bottom left, bottom right) the level index 2v of each plane.
struct FirstBlockInks {
  int32_t index[4][kMaxInks];
};

// Per slot 0 to 8 the dot sizes of the four pixels.
struct FirstBlockLevels {
  SmbLevel level[kSmbSlots][4];
};

// The four pixels' channel values (RGB: red, green, blue; CMYK: the four bytes) and tags.
struct FirstBlockPixels {
  int32_t c[4][4];
  uint8_t tag[4];
};

template <int InkCount>
void Ht1FirstBlockRgb(const FirstBlockPixels& px, const Kind1HalftoneState& state, int32_t noise,
                      FirstBlockInks& out);
// 8 inks average the nodes at noiseA and noiseB byte by byte; 4 inks take noiseA alone.
template <int InkCount>
void Ht1FirstBlockCmyk(const FirstBlockPixels& px, const Kind1HalftoneState& state, int32_t noiseA,
                       int32_t noiseB, FirstBlockInks& out);

// The dot sizes of the block at column x of the clipped zones: copied in border and body zones,
// blended inside a transition (1-bit output: the large value only).
template <int OutBit, int InkCount>
void Ht1BlendFirstBlock(int32_t x, const FirstBlockInks& inks, const ZoneLayout& clipped,
                        const ZoneLayout& zones, int32_t band, const SmbTable* tables, FirstBlockLevels& out);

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
