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

// The zone tables a zone blends between: (first, second) for border, transition and body zones.
inline void Ht1ZoneTables(int32_t zone, int32_t band, int32_t& first, int32_t& second) {
  constexpr int32_t kB = -1;  // stands for the line's band table
  constexpr int32_t kFirst[kZones] = {kZoneTableBorder, kZoneTableBorder, kB, kB, kZoneTableBorder};
  constexpr int32_t kSecond[kZones] = {kZoneTableBorder, kB, kB, kZoneTableBorder, kZoneTableBorder};
  first = kFirst[zone] == kB ? band : kFirst[zone];
  second = kSecond[zone] == kB ? band : kSecond[zone];
}

// Stores the first bytes of a pair of code words: row 1 first, so that with one output line (both
// rows at the same address) row 0 is what stays.
inline void Ht1StoreWords(uint8_t* const rows[2], int32_t offset, uint32_t word0, uint32_t word1,
                          int32_t bytes) {
  for (int32_t k = 0; k < bytes; ++k) rows[1][offset + k] = static_cast<uint8_t>(word1 >> (8 * k));
  for (int32_t k = 0; k < bytes; ++k) rows[0][offset + k] = static_cast<uint8_t>(word0 >> (8 * k));
}

}  // namespace korvane::imaging
