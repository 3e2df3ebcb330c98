// Block colour conversion: a run of a line pair becomes ink levels, one 32-bit word per 2x2 block
// and plane, and one detail bit per block.
//
// A block whose four pixels are close in colour (a flat block) is looked up once from its mean
// colour and smoothed against the flat block before it; any other block (a detailed block) is
// looked up pixel by pixel and keeps the four results apart:
//   flat:     bits 0-7 hold the plane's ink value of all four pixels
//   detailed: bits 24-31 top left, 16-23 top right, 8-15 bottom left, 0-7 bottom right
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// Converts the output columns from x to the run's end into the state's level rows and detail row,
// advancing the input cursors {line 0, line 1, tags 0, tags 1}. Draws one start value first.
// 0; 768 for halved input in a 1-bit group.
template <class Group, bool Cmyk>
int Ht1ConvertBlocks(Kind1HalftoneState& state, int32_t patternIndex, int32_t x, const uint8_t* cursors[4]);

// The ink bytes of one node: 8 inks in two words, 4 inks in one.
template <int InkCount>
inline void Ht1NodeInks(const uint32_t* node, int32_t ink[InkCount]) {
  if constexpr (InkCount == 8) {
    const uint32_t w0 = node[0];
    const uint32_t w1 = node[1];
    ink[0] = static_cast<int32_t>(w0 >> 24);
    ink[1] = static_cast<int32_t>((w0 >> 8) & 0xFF);
    ink[2] = static_cast<int32_t>((w1 >> 16) & 0xFF);
    ink[3] = static_cast<int32_t>(w1 >> 24);
    ink[4] = static_cast<int32_t>((w0 >> 16) & 0xFF);
    ink[5] = static_cast<int32_t>(w0 & 0xFF);
    ink[6] = static_cast<int32_t>((w1 >> 8) & 0xFF);
    ink[7] = static_cast<int32_t>(w1 & 0xFF);
  } else {
    const uint32_t w = node[0];
    for (int32_t k = 0; k < 4; ++k) ink[k] = static_cast<int32_t>((w >> (24 - 8 * k)) & 0xFF);
  }
}

// Byte by byte floor((a + b) / 2) of two node words.
inline uint32_t Ht1MeanBytes(uint32_t a, uint32_t b) {
  return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7Fu);
}

}  // namespace korvane::imaging
