#include "imaging/common/run_setup.h"

#include <cstring>

namespace korvane::imaging {

void Ht1MatrixStarts(int32_t out[kMaxInks], const ThresholdMatrix& matrix, int32_t x, int32_t line) {
  const int64_t w = matrix.width;
  const int64_t h = matrix.height;
  for (int32_t k = 0; k < kMaxInks; ++k) {
    int64_t a = int64_t{x} + matrix.offsets[k].dx;
    int64_t y = line;
    if (a < 0) {
      // Each step back by two matrix widths moves the screen up by two rows.
      const int64_t steps = (-a + 2 * w - 1) / (2 * w);
      a += steps * 2 * w;
      y -= 2 * steps;
    }
    // Every horizontal repeat of the matrix is shifted down by two rows. H is a power of two, so
    // the two's-complement mask takes a negative row modulo H as well.
    const int64_t f = matrix.offsets[k].dy + 2 * (a / w) + y;
    out[k] = static_cast<int32_t>(w * (f & (h - 2)) + 2 * (a % w) - 4);
  }
}

void Ht1SetOutputRows(uint8_t* out[2 * kMaxInks], uint8_t* const* rowBases, int32_t bytesPerPlaneRow,
                      int32_t lines, int32_t inkCount) {
  for (int32_t i = 0; i < 2 * kMaxInks; ++i) out[i] = nullptr;
  if (inkCount == 4 || inkCount == 6 || inkCount == 7 || inkCount == 8) {
    for (int32_t r = 0; r < lines && r < 2; ++r) {
      for (int32_t k = 0; k < inkCount; ++k) out[2 * k + r] = rowBases[r] + int64_t{k} * bytesPerPlaneRow;
    }
  }
  if (lines == 1) {
    for (int32_t k = 0; k < kMaxInks; ++k) out[2 * k + 1] = out[2 * k];
  }
}

void Ht1SetInputLines(const uint8_t* out[4], const Kind1HalftoneState& state) {
  const uint8_t* const* in = state.inputLines;
  if (state.lineCount == 2) {
    for (int32_t i = 0; i < 4; ++i) out[i] = in[i];
  } else {
    out[0] = out[1] = in[0];
    out[2] = out[3] = in[2];
  }
}

void Ht1ReplicationPattern(int32_t replicationCode, int32_t out[kPatternLength]) {
  // Non-zero: the input moves on one pixel after the block. Codes 2, 4 to 6 and 8 to 14 have no
  // pattern and never reach a run.
  constexpr int32_t kNone[kPatternLength] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  constexpr int32_t kPatterns[16][kPatternLength] = {
      {2, 2, 2, 2, -1, -1, -1, -1, -1},     {1, 1, 1, 1, -1, -1, -1, -1, -1},
      {0, 1, 1, -1, -1, -1, -1, -1, -1},    {0, 1, 0, 1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 1, -1},
  };
  const int32_t* row = replicationCode >= 0 && replicationCode < 16 ? kPatterns[replicationCode] : kNone;
  for (int32_t i = 0; i < kPatternLength; ++i) out[i] = row[i];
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
