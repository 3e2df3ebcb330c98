// The diffusion bodies over the colour halftone engine's state: where the block walker takes its
// dot amounts and random numbers from, and how a plane's run becomes the walker's.
#pragma once

#include <algorithm>

#include "imaging/common/diffusion/walker.h"
#include "imaging/halftone1/diffuse_plane.h"
#include "imaging/halftone1/diffusion/kind1_bodies.h"

namespace korvane::imaging {
namespace kind1 {

// Where the walker takes its dot amounts and random numbers from in this engine: one level word
// per block, which is one ink value for the whole block unless the block's detail bit is set, and
// then four, one a pixel. Ink value u reads level 2u.
class Kind1Source {
 public:
  static constexpr bool kDrawAtStart = false;
  static constexpr bool kFlushAtLastBlock = false;

  Kind1Source(Kind1HalftoneState& state, const PlaneRun& run)
      : mt_(state.mt), table_(*run.table), levelRow_(run.levelRow), detailRow_(run.detailRow) {}

  const SmbLevel* Table(int32_t t) const { return table_.zone[t]; }
  uint32_t Draw() { return Ht1Random(mt_); }

  bool Fetch(int32_t n, uint32_t (&index)[4]) const {
    const uint32_t word = levelRow_[n];
    const bool detail = ((detailRow_[n >> 5] >> (n & 31)) & 1u) != 0;
    if (!detail && word == 0) return false;
    // A flat block's value repeated into all four bytes; one past 255 would read past the table.
    const uint32_t bytes = detail ? word : std::min(word, 255u) * 0x01010101u;
    index[0] = 2 * (bytes >> 24);
    index[1] = 2 * ((bytes >> 16) & 0xFFu);
    index[2] = 2 * ((bytes >> 8) & 0xFFu);
    index[3] = 2 * (bytes & 0xFFu);
    return true;
  }

 private:
  MersenneTwister& mt_;
  const SmbTable& table_;
  const uint32_t* levelRow_;
  const uint32_t* detailRow_;
};

}  // namespace kind1

// One plane of a run through the walker with body B.
template <const diffusion::Body& B>
void Ht1DiffuseWith(Kind1HalftoneState& state, const PlaneRun& run) {
  diffusion::WalkPlane plane{};
  plane.clipped = run.zones->zone;
  plane.layout = state.zones.zone;
  plane.pending[0] = run.pending[0];
  plane.pending[1] = run.pending[1];
  plane.zoneTable = run.zoneTable;
  plane.pixelIndex = run.pixelPos;
  plane.matrixPos = run.matrixPos;
  plane.outRows[0] = run.outRows[0];
  plane.outRows[1] = run.outRows[1];
  if constexpr (B.outBit == 2) {
    plane.errorRows[0] = run.errorRowMedium;
    plane.errorRows[1] = run.errorRowSmall;
  } else {
    plane.errorRows[0] = run.errorRowSmall;
    plane.errorRows[1] = run.errorRowSmall;
  }
  plane.curve = state.thresholdCurve;
  plane.thresholds = state.matrix.thresholds;
  plane.matrixMask =
      static_cast<uint32_t>(state.matrix.width) * static_cast<uint32_t>(state.matrix.height) - 1u;
  plane.pixelCount = state.pixelCount;
  plane.startBit = state.startBit;
  // The error rows have 30 cells of margin and the widest spread reaches 18 past its block.
  plane.columnLimit = std::max(0, state.lineWidth + 12);

  kind1::Kind1Source source(state, run);
  diffusion::WalkPlaneBlocks<B>(source, plane);
}

// Each group's body; the groups of one screen are compiled together (see diffuse_*.cpp).
template <int OutBit, int RatioMethod, int InkCount>
constexpr const diffusion::Body& BodyOfGroup() {
  static_assert((OutBit == 1 && (RatioMethod == 0 || RatioMethod == 2)) ||
                (OutBit == 2 && RatioMethod >= 0 && RatioMethod <= 3));
  if constexpr (OutBit == 1) {
    if constexpr (RatioMethod == 0)
      return diffusion::kBodyNoDots;
    else
      return diffusion::kBodyHalfOneBit;
  } else if constexpr (RatioMethod == 0) {
    return diffusion::kBodySquare<InkCount == 4>;
  } else if constexpr (RatioMethod == 1) {
    return diffusion::kBodyTall;
  } else if constexpr (RatioMethod == 2) {
    return diffusion::kBodyHalf<InkCount == 4>;
  } else {
    return diffusion::kBodyWide;
  }
}

template <int OutBit, int RatioMethod, int InkCount>
void Ht1DiffusePlane(Kind1HalftoneState& state, const PlaneRun& run) {
  Ht1DiffuseWith<BodyOfGroup<OutBit, RatioMethod, InkCount>()>(state, run);
}

}  // namespace korvane::imaging
