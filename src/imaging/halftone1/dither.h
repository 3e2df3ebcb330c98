// Ordered dither of one ink plane of a run, and the packing of its codes into the output rows.
//
// Each pixel's cumulative dot sizes are compared with its threshold: below the large amount a
// large dot, below the medium-or-larger amount a medium dot, below the any-dot amount a small one
// (1-bit output: a dot below the large amount). Codes of the two lines gather in two 32-bit words
// that are stored four bytes at a time, low byte first, row 1 before row 0.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

template <int OutBit>
void Ht1DitherPlane(const Kind1HalftoneState& state, const PlaneRun& run);

}  // namespace korvane::imaging
