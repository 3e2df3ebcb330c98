// The compare of ordered dither: the four pixels of a 2x2 block against their thresholds at once.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "imaging/common/screening.h"

namespace korvane::imaging::dither {

// Four pixels of a block are screened at once, in the storage order of their thresholds: top
// left, bottom left, top right, bottom right. A pixel's code is the largest dot whose cumulative
// amount lies above its threshold (1-bit: a dot when the large amount does), taken from the three
// compares as masks rather than through branches, which the random thresholds would defeat.
struct Levels4 {
  __m128i any, medium, large;
};

inline Levels4 Broadcast(const SmbLevel& l) {
  return {_mm_set1_epi32(l.any), _mm_set1_epi32(l.medium), _mm_set1_epi32(l.large)};
}

// Levels of the four pixels given in storage order.
inline Levels4 Gather(const SmbLevel& tl, const SmbLevel& bl, const SmbLevel& tr, const SmbLevel& br) {
  return {_mm_setr_epi32(tl.any, bl.any, tr.any, br.any),
          _mm_setr_epi32(tl.medium, bl.medium, tr.medium, br.medium),
          _mm_setr_epi32(tl.large, bl.large, tr.large, br.large)};
}

// The two row words being filled, side by side in one vector: lanes {row 0 left pixels, row 1
// left pixels, row 0 right pixels, row 1 right pixels}, the storage order of a block's
// thresholds. A block row's two pixels share a byte, the right one just below the left, so the
// left lanes hold their codes one code up and a row's word is the OR of its two lanes.
struct RowWords {
  __m128i lanes;

  static RowWords Of(uint32_t word0, uint32_t word1) {
    return {_mm_setr_epi32(static_cast<int32_t>(word0), static_cast<int32_t>(word1), 0, 0)};
  }
  void Words(uint32_t& word0, uint32_t& word1) const {
    const __m128i both = _mm_or_si128(lanes, _mm_srli_si128(lanes, 8));
    word0 = static_cast<uint32_t>(_mm_cvtsi128_si32(both));
    word1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(both, 4)));
  }
};

// Places the four codes into the row words at word position a (even): each pixel's code moved
// to the place of the block's right pixel, and the left ones one code above it.
template <int OutBit>
[[gnu::always_inline]] inline void Place(const int16_t* q, const Levels4& l, int32_t a, RowWords& words) {
  constexpr int32_t kLeft = 1 << OutBit;  // the left pixels' codes one code up
  const __m128i t16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
  const __m128i t = _mm_srai_epi32(_mm_unpacklo_epi16(t16, t16), 16);
  const __m128i large = _mm_cmplt_epi32(t, l.large);
  constexpr int32_t kLarge = OutBit == 2 ? 3 : 1;
  __m128i code = _mm_and_si128(large, _mm_setr_epi32(kLarge * kLeft, kLarge * kLeft, kLarge, kLarge));
  if constexpr (OutBit == 2) {
    const __m128i medium = _mm_andnot_si128(large, _mm_cmplt_epi32(t, l.medium));
    const __m128i any = _mm_andnot_si128(_mm_or_si128(large, medium), _mm_cmplt_epi32(t, l.any));
    code = _mm_or_si128(code, _mm_and_si128(medium, _mm_setr_epi32(2 * kLeft, 2 * kLeft, 2, 2)));
    code = _mm_or_si128(code, _mm_and_si128(any, _mm_setr_epi32(kLeft, kLeft, 1, 1)));
  }
  const int32_t shift = OutBit == 2 ? kCodeShift[a + 1] : kBitShift[a + 1];
  words.lanes = _mm_or_si128(words.lanes, _mm_slli_epi32(code, shift));
}

// Stores the first bytes of a pair of code words: row 1 first, so that with one output line (both
// rows at the same address) row 0 is what stays.
inline void StoreWords(uint8_t* const rows[2], int32_t offset, const RowWords& words, int32_t bytes) {
  uint32_t word0 = 0;
  uint32_t word1 = 0;
  words.Words(word0, word1);
  for (int32_t k = 0; k < bytes; ++k) rows[1][offset + k] = static_cast<uint8_t>(word1 >> (8 * k));
  for (int32_t k = 0; k < bytes; ++k) rows[0][offset + k] = static_cast<uint8_t>(word0 >> (8 * k));
}

// The zone tables a zone blends between: (first, second) for border, transition and body zones.
inline void ZoneTables(int32_t zone, int32_t band, int32_t& first, int32_t& second) {
  constexpr int32_t kB = -1;  // stands for the line's band table
  constexpr int32_t kFirst[kZones] = {kZoneTableBorder, kZoneTableBorder, kB, kB, kZoneTableBorder};
  constexpr int32_t kSecond[kZones] = {kZoneTableBorder, kB, kB, kZoneTableBorder, kZoneTableBorder};
  first = kFirst[zone] == kB ? band : kFirst[zone];
  second = kSecond[zone] == kB ? band : kSecond[zone];
}

// One plane's ordered-dither pass over a run, whatever engine fills its blocks.
struct Pass {
  const ZoneLayout* clipped;  // the run's zones
  const ZoneLayout* layout;   // the line's zones, from whose starts a transition is measured
  int32_t band;               // the line's band table
  const int16_t* thresholds;
  int32_t mask;       // matrix cells minus one
  int32_t matrixPos;  // before the first block
  int32_t pixelIndex;
  uint32_t pending[2];
  uint8_t* outRows[2];
  int32_t pixelCount;  // of the whole run, for its last partial word
  int32_t startBit;
};

// Zone by zone a block every two pixels, the matrix stepping four samples a block, the codes
// gathered into the two row words and stored four bytes at a time, the run's last partial word
// at the end. `levels(block, first, second, uniform, w, out)` gives a block's levels in storage
// order from the zone's two tables, blended with weight w where the zone is not uniform, and
// answers false for a block that places nothing.
//
// Most of a page is one uniform zone, so there the blocks of a whole word are walked in one
// unrolled stretch: each block's place in the word is then a constant, and the step carries no
// weight. Where the engine's blocks can be flat (one value for all four pixels), `levels` may
// also answer `AllFlat(block, n)`, whether the n blocks from block all are, and give a flat
// block's levels by `Flat(block, table, out)`; a stretch of flat blocks then asks once, not
// block by block. The words are the same as block by block.
template <int OutBit, typename Table, typename BlockLevels>
void Walk(const Pass& pass, const Table& table, BlockLevels levels) {
  constexpr int32_t kWordPixels = 32 / OutBit;
  constexpr int32_t kWordBlocks = kWordPixels / 2;
  const int16_t* const t = pass.thresholds;
  const int32_t mask = pass.mask;
  int32_t position = pass.matrixPos;
  int32_t a = pass.pixelIndex;
  int32_t out = 0;
  RowWords words = RowWords::Of(pass.pending[0], pass.pending[1]);
  int32_t block = 0;
  // Locals, so that the byte stores into the rows do not make the compiler read these again.
  uint8_t* const rows[2] = {pass.outRows[0], pass.outRows[1]};
  auto nextBlock = [&]() {
    if (a + 3 < kWordPixels) {
      a += 2;
    } else {
      StoreWords(rows, out, words, 4);
      words.lanes = _mm_setzero_si128();
      out += 4;
      a = 0;
    }
    ++block;
  };
  for (int32_t z = 0; z < kZones; ++z) {
    const Zone& zone = pass.clipped->zone[z];
    if (zone.start >= zone.end) continue;
    int32_t first = 0;
    int32_t second = 0;
    ZoneTables(z, pass.band, first, second);
    const SmbLevel* const tableA = table.zone[first];
    const SmbLevel* const tableB = table.zone[second];
    int32_t x = zone.start;
    if (zone.uniform == 0) {
      const int32_t origin = pass.layout->zone[z].start;
      for (; x < zone.end; x += 2) {
        position = (position + 4) & mask;
        const int32_t w = zone.length == 0 ? 0 : (x - origin) * 32 / zone.length;
        Levels4 l;
        if (levels(block, tableA, tableB, false, w, l)) Place<OutBit>(t + position, l, a, words);
        nextBlock();
      }
      continue;
    }
    auto uniformBlock = [&](int32_t at) [[gnu::always_inline]] {
      position = (position + 4) & mask;
      Levels4 l;
      if (levels(block, tableA, tableB, true, 0, l)) Place<OutBit>(t + position, l, at, words);
    };
    // Up to the first whole word, then word by word, then the blocks left.
    for (; x < zone.end && a != 0; x += 2) {
      uniformBlock(a);
      nextBlock();
    }
    for (; zone.end - x >= 2 * kWordBlocks; x += 2 * kWordBlocks) {
      if constexpr (requires { levels.AllFlat(block, kWordBlocks); }) {
        if (levels.AllFlat(block, kWordBlocks)) {
#pragma GCC unroll 16
          for (int32_t j = 0; j < kWordBlocks; ++j, ++block) {
            position = (position + 4) & mask;
            Levels4 l;
            if (levels.Flat(block, tableA, l)) Place<OutBit>(t + position, l, 2 * j, words);
          }
          StoreWords(rows, out, words, 4);
          words.lanes = _mm_setzero_si128();
          out += 4;
          continue;
        }
      }
#pragma GCC unroll 16
      for (int32_t j = 0; j < kWordBlocks; ++j, ++block) uniformBlock(2 * j);
      StoreWords(rows, out, words, 4);
      words.lanes = _mm_setzero_si128();
      out += 4;
    }
    for (; x < zone.end; x += 2) {
      uniformBlock(a);
      nextBlock();
    }
  }
  const int32_t bytes = ((pass.pixelCount + pass.startBit) % kWordPixels + 8 / OutBit - 1) / (8 / OutBit);
  if (bytes > 0 && a != 0) StoreWords(rows, out, words, bytes);
}

}  // namespace korvane::imaging::dither
