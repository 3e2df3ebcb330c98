// The run drivers: one run of a line pair from its first pixel to its last, through every ink
// plane. A driver builds the run's tables, classifies the line against the vertical bands, clips
// the zones to the run, clears the error cells the run must not inherit, screens a first partial
// block on its own, converts the run block by block and screens the planes one after another.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

using Ht1RunDriver = int (*)(Kind1HalftoneState& state);

// One driver per group and input kind. 0, 512 for a line at or beyond the page end, 768 when the
// run does not fit the zones.
template <class Group, bool Cmyk>
int Ht1ScreenRun(Kind1HalftoneState& state);

// The driver of a group, or null for a combination no group serves (6 or 7 inks among them).
Ht1RunDriver Ht1SelectDriver(int32_t outBit, int32_t ratioMethod, int32_t inkCount, bool cmyk);

}  // namespace korvane::imaging
