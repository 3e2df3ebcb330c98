/*
 * Thresholds one 2x2 pixel block into per-plane code words, then puts back the pixels that precede
 * the run. Both steps work on the same words array. The dither only ORs bits in, so its target
 * positions must start at zero, and the merge must follow it because it overwrites the leading
 * positions from the output rows.
 */
#include "imaging/common/first_block.h"

namespace korvane::imaging {

template <int OutBit, int InkCount>
void Ht1DitherFirstBlock(const int16_t* thresholds, const int32_t positions[kMaxInks], uint32_t* words,
                         int32_t q, const FirstBlockLevels& levels) {
  // Thresholds lie column by column while j runs row by row, so j = 1 (top right) reads offset 2.
  constexpr int32_t kOffset[4] = {0, 2, 1, 3};  // storage order of the four pixels
  for (int32_t k = 0; k < InkCount; ++k) {
    const int32_t slot = kSlotOfPlane[k];
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t t = thresholds[positions[k] + kOffset[j]];
      const SmbLevel& level = levels.level[slot][j];
      const int32_t at = q + (j & 1);
      uint32_t code = 0;
      if constexpr (OutBit == 2) {
        // The largest size is tested first, so the limits must not fall from large to any: with
        // 10, 20 and 30, t = 15 gives medium and t = 30 no dot.
        code = t < level.large ? kLargeCode : t < level.medium ? kMediumCode : t < level.any ? kSmallCode : 0;
        code <<= kCodeShift[at];
      } else {
        code = static_cast<uint32_t>(t < level.large) << kBitShift[at];
      }
      words[2 * k + (j >> 1)] |= code;
    }
  }
}

template <int OutBit, int InkCount>
void Ht1MergeFirstByte(uint8_t* const outRows[2 * kMaxInks], int32_t n, int32_t rows, uint32_t* words) {
  // With n = 0 the mask stays empty and the words keep their dithered codes.
  uint32_t keep = 0;
  for (int32_t i = 0; i < n; ++i) {
    keep |= OutBit == 2 ? kLargeCode << kCodeShift[i] : 1u << kBitShift[i];
  }
  keep &= 0xFF;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t k = 0; k < InkCount; ++k) {
      uint32_t& word = words[2 * k + r];
      word = (word & ~keep & 0xFF) | (outRows[2 * k + r][0] & keep);
    }
  }
  // Runs over both rows even when rows is 1, dropping bits shifted beyond the first byte.
  for (int32_t i = 0; i < 2 * InkCount; ++i) words[i] &= 0xFF;
}

template void Ht1DitherFirstBlock<1, 4>(const int16_t*, const int32_t*, uint32_t*, int32_t,
                                        const FirstBlockLevels&);
template void Ht1DitherFirstBlock<1, 8>(const int16_t*, const int32_t*, uint32_t*, int32_t,
                                        const FirstBlockLevels&);
template void Ht1DitherFirstBlock<2, 4>(const int16_t*, const int32_t*, uint32_t*, int32_t,
                                        const FirstBlockLevels&);
template void Ht1DitherFirstBlock<2, 8>(const int16_t*, const int32_t*, uint32_t*, int32_t,
                                        const FirstBlockLevels&);
template void Ht1MergeFirstByte<1, 4>(uint8_t* const*, int32_t, int32_t, uint32_t*);
template void Ht1MergeFirstByte<1, 8>(uint8_t* const*, int32_t, int32_t, uint32_t*);
template void Ht1MergeFirstByte<2, 4>(uint8_t* const*, int32_t, int32_t, uint32_t*);
template void Ht1MergeFirstByte<2, 8>(uint8_t* const*, int32_t, int32_t, uint32_t*);

}  // namespace korvane::imaging
