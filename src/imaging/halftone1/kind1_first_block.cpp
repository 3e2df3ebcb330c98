/*
 * Turns four pixels into dot sizes in two stages that must run in order. The RGB or the CMYK
 * lookup first maps channel values to a node of a packed ink table and stores doubled ink values
 * per pixel and plane. The blend then uses these as indices into the zone tables of each slot in
 * use and writes one level per slot and pixel. The state is only read, and results go to records
 * the caller owns.
 */
#include "imaging/halftone1/kind1_first_block.h"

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
  // With 4 inks, i = 4 jumps to the extra slot; an ink count other than 8 would get this layout
  // too.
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
    // The positions become base-64 digits, red highest. Noise added before the 8 fraction bits are
    // dropped picks between neighbouring nodes in place of interpolation: position 640 (2.5) gives
    // node 2 with noise 100, node 3 with noise 200. A sum of 16384 or more would carry into the
    // next channel's digit.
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
    // Base 32 here: nodes 1, 2, 3, 4 give 32768 + 2048 + 96 + 4 = 34916. Tags play no part, so
    // lutA serves all four pixels.
    for (int32_t c = 0; c < 4; ++c) index = index * 32 + ((pos[px.c[j][c]] + noise) >> 8);
    return state.lutA + static_cast<size_t>(index) * kNodeWords;
  };
  for (int32_t j = 0; j < 4; ++j) {
    if constexpr (InkCount == 8) {
      const uint32_t* a = node(j, noiseA);
      const uint32_t* b = node(j, noiseB);
      // The mean is taken before StoreInks doubles the values, so the stored indices stay even.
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
  // Nothing is written in this case: out keeps the levels it held before the call.
  if (none) return;
  for (int32_t i = 0; i < SlotsUsed<InkCount>(); ++i) {
    const int32_t slot = SlotAt<InkCount>(i);
    const int32_t plane = kPlaneOfSlot[slot];
    for (int32_t j = 0; j < 4; ++j) {
      // Slots 0 and 8 share plane 3, so a black value of 10 reads entry 20 in both of their
      // tables.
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
}  // namespace korvane::imaging
