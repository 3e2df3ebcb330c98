#include "imaging/common/first_block.h"

#include "imaging/common/zones.h"
#include "imaging/halftone1/convert_blocks.h"

namespace korvane::imaging {
namespace {

// The plane whose level index each slot takes; slot 8 is black split off like slot 0.
constexpr int32_t kPlaneOfSlot[kSmbSlots] = {3, 0, 1, 2, 4, 5, 6, 7, 3};

template <int InkCount>
constexpr int32_t SlotsUsed() {
  return InkCount == 8 ? 9 : 5;
}
// With 4 inks slots 0 to 3 and 8.
template <int InkCount>
constexpr int32_t SlotAt(int32_t i) {
  return InkCount == 8 ? i : (i < 4 ? i : kExtraSlot);
}

template <int InkCount>
void StoreInks(const uint32_t* node, int32_t pixel, FirstBlockInks& out) {
  int32_t ink[InkCount];
  Ht1NodeInks<InkCount>(node, ink);
  for (int32_t k = 0; k < InkCount; ++k) out.index[pixel][k] = 2 * ink[k];
}

}  // namespace

template <int InkCount>
void Ht1FirstBlockRgb(const FirstBlockPixels& px, const Kind1HalftoneState& state, int32_t noise,
                      FirstBlockInks& out) {
  constexpr int32_t kNodeWords = InkCount == 8 ? 2 : 1;
  const int32_t* pos = state.nodePositions;
  for (int32_t j = 0; j < 4; ++j) {
    int32_t index = 0;
    for (int32_t c = 0; c < 3; ++c) index = index * 64 + ((pos[px.c[j][c]] + noise) >> 8);
    const uint32_t* lut = px.tag[j] == 85 ? state.lutA : state.lutB;
    StoreInks<InkCount>(lut + static_cast<size_t>(index) * kNodeWords, j, out);
  }
}

template <int InkCount>
void Ht1FirstBlockCmyk(const FirstBlockPixels& px, const Kind1HalftoneState& state, int32_t noiseA,
                       int32_t noiseB, FirstBlockInks& out) {
  constexpr int32_t kNodeWords = InkCount == 8 ? 2 : 1;
  const int32_t* pos = state.nodePositions;
  auto node = [&](int32_t j, int32_t noise) {
    int32_t index = 0;
    for (int32_t c = 0; c < 4; ++c) index = index * 32 + ((pos[px.c[j][c]] + noise) >> 8);
    return state.lutA + static_cast<size_t>(index) * kNodeWords;
  };
  for (int32_t j = 0; j < 4; ++j) {
    if constexpr (InkCount == 8) {
      const uint32_t* a = node(j, noiseA);
      const uint32_t* b = node(j, noiseB);
      const uint32_t mean[2] = {Ht1MeanBytes(a[0], b[0]), Ht1MeanBytes(a[1], b[1])};
      StoreInks<8>(mean, j, out);
    } else {
      StoreInks<4>(node(j, noiseA), j, out);
    }
  }
}

template <int OutBit, int InkCount>
void Ht1BlendFirstBlock(int32_t x, const FirstBlockInks& inks, const ZoneLayout& clipped,
                        const ZoneLayout& zones, int32_t band, const SmbTable* tables,
                        FirstBlockLevels& out) {
  const auto [first, second, w, blend, none] = HtPickZone(x, clipped, zones, band);
  if (none) return;
  for (int32_t i = 0; i < SlotsUsed<InkCount>(); ++i) {
    const int32_t slot = SlotAt<InkCount>(i);
    const int32_t plane = kPlaneOfSlot[slot];
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t index = inks.index[j][plane];
      const SmbLevel& a = tables[slot].zone[first][index];
      if (!blend) {
        out.level[slot][j] = a;
        continue;
      }
      const SmbLevel& b = tables[slot].zone[second][index];
      out.level[slot][j].large = Ht1Blend(a.large, b.large, w);
      if constexpr (OutBit == 2) {
        out.level[slot][j].any = Ht1Blend(a.any, b.any, w);
        out.level[slot][j].medium = Ht1Blend(a.medium, b.medium, w);
      }
    }
  }
}

template <int OutBit, int InkCount>
void Ht1DitherFirstBlock(const int16_t* thresholds, const int32_t positions[kMaxInks], uint32_t* words,
                         int32_t q, const FirstBlockLevels& levels) {
  constexpr int32_t kOffset[4] = {0, 2, 1, 3};  // storage order of the four pixels
  for (int32_t k = 0; k < InkCount; ++k) {
    const int32_t slot = kSlotOfPlane[k];
    for (int32_t j = 0; j < 4; ++j) {
      const int32_t t = thresholds[positions[k] + kOffset[j]];
      const SmbLevel& level = levels.level[slot][j];
      const int32_t at = q + (j & 1);
      uint32_t code = 0;
      if constexpr (OutBit == 2) {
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
  for (int32_t i = 0; i < 2 * InkCount; ++i) words[i] &= 0xFF;
}

template void Ht1FirstBlockRgb<4>(const FirstBlockPixels&, const Kind1HalftoneState&, int32_t,
                                  FirstBlockInks&);
template void Ht1FirstBlockRgb<8>(const FirstBlockPixels&, const Kind1HalftoneState&, int32_t,
                                  FirstBlockInks&);
template void Ht1FirstBlockCmyk<4>(const FirstBlockPixels&, const Kind1HalftoneState&, int32_t, int32_t,
                                   FirstBlockInks&);
template void Ht1FirstBlockCmyk<8>(const FirstBlockPixels&, const Kind1HalftoneState&, int32_t, int32_t,
                                   FirstBlockInks&);
template void Ht1BlendFirstBlock<1, 4>(int32_t, const FirstBlockInks&, const ZoneLayout&, const ZoneLayout&,
                                       int32_t, const SmbTable*, FirstBlockLevels&);
template void Ht1BlendFirstBlock<1, 8>(int32_t, const FirstBlockInks&, const ZoneLayout&, const ZoneLayout&,
                                       int32_t, const SmbTable*, FirstBlockLevels&);
template void Ht1BlendFirstBlock<2, 4>(int32_t, const FirstBlockInks&, const ZoneLayout&, const ZoneLayout&,
                                       int32_t, const SmbTable*, FirstBlockLevels&);
template void Ht1BlendFirstBlock<2, 8>(int32_t, const FirstBlockInks&, const ZoneLayout&, const ZoneLayout&,
                                       int32_t, const SmbTable*, FirstBlockLevels&);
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
