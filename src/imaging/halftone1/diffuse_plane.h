// The error-diffusion bodies as the run drivers call them.
//
// In screen mode 1 a run diffuses some of its planes (8 inks: planes 4, 5, 6; 4 inks: planes 0,
// 1) in that order, after the block conversion, and dithers the others. One body per line-engine
// group: the group's output bits, resolution ratio and ink count. A body writes the plane's output
// bytes of the run and its error rows, draws through Ht1Random(state.mt), and answers nothing the
// drivers use.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// Defined and instantiated for the ten diffusing groups (B2R0I4, B2R0I8, B2R1I4, B2R1I8, B2R2I4,
// B2R2I8, B2R3I4, B2R3I8, B1R2I4, B1R2I8) and for B1R0I4/B1R0I8, whose body places no dots.
template <int OutBit, int RatioMethod, int InkCount>
void Ht1DiffusePlane(Kind1HalftoneState& state, const PlaneRun& run);

}  // namespace korvane::imaging
