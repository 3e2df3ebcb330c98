/*
 * Picks a run's input pointers and clears stale diffusion error, judging by the previous run's
 * line and end column, which must still be in the state when the reset is called.
 */
#include "imaging/halftone1/kind1_run_setup.h"

#include <cstring>

namespace korvane::imaging {

void Ht1SetInputLines(const uint8_t* out[4], const Kind1HalftoneState& state) {
  const uint8_t* const* in = state.inputLines;
  if (state.lineCount == 2) {
    for (int32_t i = 0; i < 4; ++i) out[i] = in[i];
  } else {
    out[0] = out[1] = in[0];
    out[2] = out[3] = in[2];
  }
}

void Ht1ResetErrorRows(Kind1HalftoneState& state, int32_t rows) {
  const int64_t line = state.lineNumber;
  const int64_t previous = state.previousLine;
  const int32_t s = state.startX;
  const int32_t e = state.endX;
  const int32_t w = state.lineWidth;
  auto clear = [&](int32_t from, int32_t to) {
    if (to <= from) return;
    for (int32_t r = 0; r < rows; ++r) {
      int32_t* row = r % 2 == 0 ? state.errorRowsB[r / 2] : state.errorRowsA[r / 2];
      std::memset(row + from, 0, sizeof(int32_t) * static_cast<size_t>(to - from));
    }
  };
  if (previous + 2 < line) {
    std::memset(state.errorArea, 0, static_cast<size_t>(state.errorAreaSize));
  } else if (line == previous && e < s) {
    if ((line & 15) == 15) {
      clear(e, s);
    } else {
      clear(e, e + 1);
      clear(s - 1, s);
    }
  } else if (line == previous + 1 && (line & 15) == 15) {
    if (e != 0) {
      clear(e, w);
    } else {
      clear(0, s);
    }
  }
}

}  // namespace korvane::imaging
