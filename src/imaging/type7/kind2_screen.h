// The pieces of a kind-2 run that the driver, the dither and the diffusion share.
#pragma once

#include <cstdint>

#include "imaging/type7/kind2_context.h"

namespace korvane::imaging {

// One plane's pass over the run's blocks.
struct Kind2PlaneRun {
  const ZoneLayout* zones;  // clipped to the run
  uint32_t pending[2];
  const Ht2DotTable* table;
  int32_t band;
  int32_t pixelIndex;
  int32_t matrixPos;
  const uint32_t* stream;  // two words a block: line y, then line y + 1
  uint8_t* outRows[2];
  int32_t* errorRowMedium;  // 2-bit: errorRowsB; 1-bit: the plane's one row
  int32_t* errorRowSmall;   // 2-bit: errorRowsA
};

// An ink amount's entry: the last entry serves the one amount past the table.
inline uint32_t Ht2Entry(uint32_t amount) {
  return amount < kHt2Levels ? amount : kHt2Levels - 1;
}

template <int OutBit>
void Ht2DitherPlane(const Kind2HalftoneContext& c, const Kind2PlaneRun& run);

// The member for the context's depth and ratio code; screen-mode-1 planes 4 to 6 only.
void Ht2DiffusePlane(Kind2HalftoneContext& c, const Kind2PlaneRun& run);

}  // namespace korvane::imaging
