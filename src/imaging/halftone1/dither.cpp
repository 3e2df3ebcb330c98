#include "imaging/halftone1/dither.h"

#include "imaging/common/dither_compare.h"
#include "imaging/common/zones.h"

namespace korvane::imaging {
namespace {

// A block's levels from its level word: a detail block has an index a pixel, a flat one an ink
// value for all four.
struct Kind1Blocks {
  const uint32_t* words;
  const uint32_t* details;

  // Whether the count blocks from block (at most 32) are all flat: their bits of the detail row,
  // which may run on into the next word, are all 0.
  bool AllFlat(int32_t block, int32_t count) const {
    const int32_t bit = block & 31;
    const uint32_t* at = details + (block >> 5);
    uint32_t bits = at[0] >> bit;
    if (bit + count > 32) bits |= at[1] << (32 - bit);
    return (count == 32 ? bits : bits & ((1u << count) - 1)) == 0;
  }

  // A flat block's levels: one ink value for all four pixels, held to 255 so that no word indexes
  // past its table. Ink 0 places nothing.
  bool Flat(int32_t block, const SmbLevel* a, dither::Levels4& out) const {
    const uint32_t word = words[block];
    if (word == 0) return false;
    out = dither::Broadcast(a[2 * (word < 255 ? word : 255)]);
    return true;
  }

  bool operator()(int32_t block, const SmbLevel* a, const SmbLevel* b, bool uniform, int32_t w,
                  dither::Levels4& out) const {
    const uint32_t word = words[block];
    if (((details[block >> 5] >> (block & 31)) & 1) == 0) {
      if (uniform) return Flat(block, a, out);
      if (word == 0) return false;
      const int32_t i = 2 * static_cast<int32_t>(word < 255 ? word : 255);
      out = dither::Broadcast(Ht1BlendLevel(a[i], b[i], w));
      return true;
    }
    // Top left, top right, bottom left, bottom right in the word; storage order for the compare.
    const int32_t i0 = 2 * static_cast<int32_t>(word >> 24);
    const int32_t i1 = 2 * static_cast<int32_t>((word >> 16) & 0xFF);
    const int32_t i2 = 2 * static_cast<int32_t>((word >> 8) & 0xFF);
    const int32_t i3 = 2 * static_cast<int32_t>(word & 0xFF);
    if (uniform) {
      out = dither::Gather(a[i0], a[i2], a[i1], a[i3]);
    } else {
      out = dither::Gather(Ht1BlendLevel(a[i0], b[i0], w), Ht1BlendLevel(a[i2], b[i2], w),
                           Ht1BlendLevel(a[i1], b[i1], w), Ht1BlendLevel(a[i3], b[i3], w));
    }
    return true;
  }
};

}  // namespace

template <int OutBit>
void Ht1DitherPlane(const Kind1HalftoneState& state, const PlaneRun& run) {
  const dither::Pass pass{.clipped = run.zones,
                          .layout = &state.zones,
                          .band = run.zoneTable,
                          .thresholds = state.matrix.thresholds,
                          .mask = state.matrix.width * state.matrix.height - 1,
                          .matrixPos = run.matrixPos,
                          .pixelIndex = run.pixelPos,
                          .pending = {run.pending[0], run.pending[1]},
                          .outRows = {run.outRows[0], run.outRows[1]},
                          .pixelCount = state.pixelCount,
                          .startBit = state.startBit};
  dither::Walk<OutBit>(pass, *run.table, Kind1Blocks{run.levelRow, run.detailRow});
}

template void Ht1DitherPlane<1>(const Kind1HalftoneState&, const PlaneRun&);
template void Ht1DitherPlane<2>(const Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
