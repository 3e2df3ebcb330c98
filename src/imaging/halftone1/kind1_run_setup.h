// What the colour halftone engine's run driver prepares from its state before it screens a run:
// the input line pointers and the error-row reset.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging {

// Line 0 pixels, line 1 pixels, line 0 tags, line 1 tags; with one line line 1 repeats line 0.
void Ht1SetInputLines(const uint8_t* out[4], const Kind1HalftoneState& state);

// Clears the error cells a run must not inherit: all of them after a jump of more than one line
// pair, only the cells beyond the previous run's reach otherwise. Rows 0 to rows - 1 of the area.
void Ht1ResetErrorRows(Kind1HalftoneState& state, int32_t rows);

}  // namespace korvane::imaging
