// The compare of ordered dither: the four pixels of a 2x2 block against their thresholds at once.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "imaging/halftone1/kind1_state.h"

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

// Places the four codes into the row words at word position a (even): a block row's two pixels
// share a byte, the right one just below the left.
template <int OutBit>
inline void Place(const int16_t* q, const Levels4& l, int32_t a, uint32_t& word0, uint32_t& word1) {
  const __m128i t16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
  const __m128i t = _mm_srai_epi32(_mm_unpacklo_epi16(t16, t16), 16);
  const __m128i large = _mm_cmplt_epi32(t, l.large);
  __m128i code = _mm_and_si128(large, _mm_set1_epi32(OutBit == 2 ? 3 : 1));
  if constexpr (OutBit == 2) {
    const __m128i medium = _mm_andnot_si128(large, _mm_cmplt_epi32(t, l.medium));
    const __m128i any = _mm_andnot_si128(_mm_or_si128(large, medium), _mm_cmplt_epi32(t, l.any));
    code =
        _mm_or_si128(code, _mm_or_si128(_mm_and_si128(medium, _mm_set1_epi32(2)), _mm_srli_epi32(any, 31)));
  }
  // Codes are 0 to 3: pack the four lanes into the bytes of one word, storage order.
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(code, code), code);
  const uint32_t c = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
  const int32_t shift = OutBit == 2 ? kCodeShift[a + 1] : kBitShift[a + 1];
  word0 |= ((c & 0xFF) << OutBit | ((c >> 16) & 0xFF)) << shift;
  word1 |= (((c >> 8) & 0xFF) << OutBit | (c >> 24)) << shift;
}

}  // namespace korvane::imaging::dither
