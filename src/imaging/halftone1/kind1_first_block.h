// The first block of a colour halftone run that starts inside a block: the ink levels of its four
// pixels from the state's ink tables, and their dot sizes from the slots' zone tables.
#pragma once

#include <cstdint>

#include "imaging/common/first_block.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// Per pixel (top left, top right, bottom left, bottom right) the level index 2v of each plane.
struct FirstBlockInks {
  int32_t index[4][kMaxInks];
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

}  // namespace korvane::imaging
