// The small pieces a run driver prepares before it screens a run: matrix start positions, row and
// line pointers, the horizontal replication pattern and the error-row reset.
#pragma once

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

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

// Line 0 pixels, line 1 pixels, line 0 tags, line 1 tags; with one line line 1 repeats line 0.
void Ht1SetInputLines(const uint8_t* out[4], const Kind1HalftoneState& state);

// Input advance per output block for a replication code, read cyclically up to the first
// negative entry; no pattern (all -1) for codes without one.
inline constexpr int32_t kPatternLength = 9;
void Ht1ReplicationPattern(int32_t replicationCode, int32_t out[kPatternLength]);

// Clears the error cells a run must not inherit: all of them after a jump of more than one line
// pair, only the cells beyond the previous run's reach otherwise. Rows 0 to rows - 1 of the area.
void Ht1ResetErrorRows(Kind1HalftoneState& state, int32_t rows);

}  // namespace korvane::imaging
