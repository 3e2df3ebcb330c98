#include "imaging/common/run_setup.h"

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

}  // namespace korvane::imaging
