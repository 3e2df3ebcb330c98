// The small pieces a run driver prepares before it screens a run: matrix start positions, output
// row pointers and the horizontal replication pattern.
#pragma once

#include <cstdint>

#include "imaging/common/screening.h"

namespace korvane::imaging {

// Per ink, the matrix position of the 2x2 block at (x, line), minus 4: the screening advances a
// position by 4 before it reads a block.
void Ht1MatrixStarts(int32_t out[kMaxInks], const ThresholdMatrix& matrix, int32_t x, int32_t line);

inline void Ht1AdvanceMatrix(int32_t positions[kMaxInks], int32_t mask) {
  for (int32_t k = 0; k < kMaxInks; ++k) positions[k] = (positions[k] + 4) & mask;
}

// Entry 2k + r is plane k's first byte of output row r; with one line row 1 is row 0.
void Ht1SetOutputRows(uint8_t* out[2 * kMaxInks], uint8_t* const* rowBases, int32_t bytesPerPlaneRow,
                      int32_t lines, int32_t inkCount);

// Input advance per output block for a replication code, read cyclically up to the first
// negative entry; no pattern (all -1) for codes without one.
inline constexpr int32_t kPatternLength = 9;
void Ht1ReplicationPattern(int32_t replicationCode, int32_t out[kPatternLength]);

}  // namespace korvane::imaging
