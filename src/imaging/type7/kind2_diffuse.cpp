// Error diffusion of the gray engine's planes through the colour engine's block walker.
#include <algorithm>

#include "imaging/common/diffusion/walker.h"
#include "imaging/type7/kind2_bodies.h"
#include "imaging/type7/kind2_screen.h"

namespace korvane::imaging {
namespace {

// Every block has its four amounts, each indexing the zone table directly; the call starts with a
// draw of its own and leaves its pending errors under the last block it walked.
class Kind2Source {
 public:
  static constexpr bool kDrawAtStart = true;
  static constexpr bool kFlushAtLastBlock = true;

  Kind2Source(Kind2HalftoneContext& c, const Kind2PlaneRun& run)
      : c_(c), table_(*run.table), stream_(run.stream) {}

  const SmbLevel* Table(int32_t t) const { return table_.zone[t]; }
  uint32_t Draw() { return Ht2Random(c_); }

  bool Fetch(int32_t n, uint32_t (&index)[4]) const {
    const uint32_t top = stream_[2 * n];
    const uint32_t bottom = stream_[2 * n + 1];
    index[0] = Ht2Entry(top >> 16);
    index[1] = Ht2Entry(top & 0xFFFFu);
    index[2] = Ht2Entry(bottom >> 16);
    index[3] = Ht2Entry(bottom & 0xFFFFu);
    return true;
  }

 private:
  Kind2HalftoneContext& c_;
  const Ht2DotTable& table_;
  const uint32_t* stream_;
};

template <const diffusion::Body& B>
void DiffuseWith(Kind2HalftoneContext& c, const Kind2PlaneRun& run) {
  diffusion::WalkPlane plane{};
  plane.clipped = run.zones->zone;
  plane.layout = c.zones.zone;
  plane.pending[0] = run.pending[0];
  plane.pending[1] = run.pending[1];
  plane.zoneTable = run.band;
  plane.pixelIndex = run.pixelIndex;
  plane.matrixPos = run.matrixPos;
  plane.outRows[0] = run.outRows[0];
  plane.outRows[1] = run.outRows[1];
  plane.errorRows[0] = run.errorRowMedium;
  plane.errorRows[1] = B.outBit == 2 ? run.errorRowSmall : run.errorRowMedium;
  plane.curve = c.thresholdCurve;
  plane.thresholds = c.matrix.thresholds;
  plane.matrixMask = static_cast<uint32_t>(c.matrix.width) * static_cast<uint32_t>(c.matrix.height) - 1u;
  plane.pixelCount = c.pixelCount;
  plane.startBit = c.startBit;
  // The error rows have 30 cells of margin and the widest spread reaches 18 past its block.
  plane.columnLimit = std::max(0, c.lineWidth + 12);
  Kind2Source source(c, run);
  diffusion::WalkPlaneBlocks<B>(source, plane);
}

}  // namespace

void Ht2DiffusePlane(Kind2HalftoneContext& c, const Kind2PlaneRun& run) {
  if (c.outBit == 1) {
    if (c.ratio == kRatioSquare)
      DiffuseWith<diffusion::kGrayBodyNoDots>(c, run);
    else
      DiffuseWith<diffusion::kGrayBodyHalfOneBit>(c, run);
    return;
  }
  switch (c.ratio) {
    case kRatioSquare:
      DiffuseWith<diffusion::kGrayBodySquare>(c, run);
      break;
    case kRatioWide:
      DiffuseWith<diffusion::kGrayBodyHalf>(c, run);
      break;
    default:
      DiffuseWith<diffusion::kGrayBodyWide>(c, run);
      break;
  }
}

}  // namespace korvane::imaging
