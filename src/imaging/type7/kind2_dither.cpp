// Ordered dither of one plane of a kind-2 run: each pixel's own 16-bit amount against its
// threshold, through the walk and compare that kind 1 dithers with.
#include "imaging/common/dither_compare.h"
#include "imaging/common/zones.h"
#include "imaging/type7/kind2_screen.h"

namespace korvane::imaging {
namespace {

// A block's levels from its two stream words, line y then line y + 1, left pixel high.
struct Kind2Blocks {
  const uint32_t* stream;

  bool operator()(int32_t block, const SmbLevel* a, const SmbLevel* b, bool uniform, int32_t w,
                  dither::Levels4& out) const {
    const uint32_t top = stream[2 * block];
    const uint32_t bottom = stream[2 * block + 1];
    const uint32_t tl = Ht2Entry(top >> 16), tr = Ht2Entry(top & 0xFFFFu);
    const uint32_t bl = Ht2Entry(bottom >> 16), br = Ht2Entry(bottom & 0xFFFFu);
    if (uniform) {
      out = dither::Gather(a[tl], a[bl], a[tr], a[br]);
    } else {
      out = dither::Gather(Ht1BlendLevel(a[tl], b[tl], w), Ht1BlendLevel(a[bl], b[bl], w),
                           Ht1BlendLevel(a[tr], b[tr], w), Ht1BlendLevel(a[br], b[br], w));
    }
    return true;
  }
};

}  // namespace

template <int OutBit>
void Ht2DitherPlane(const Kind2HalftoneContext& c, const Kind2PlaneRun& run) {
  const dither::Pass pass{.clipped = run.zones,
                          .layout = &c.zones,
                          .band = run.band,
                          .thresholds = c.matrix.thresholds,
                          .mask = c.matrix.width * c.matrix.height - 1,
                          .matrixPos = run.matrixPos,
                          .pixelIndex = run.pixelIndex,
                          .pending = {run.pending[0], run.pending[1]},
                          .outRows = {run.outRows[0], run.outRows[1]},
                          .pixelCount = c.pixelCount,
                          .startBit = c.startBit};
  dither::Walk<OutBit>(pass, *run.table, Kind2Blocks{run.stream});
}

template void Ht2DitherPlane<1>(const Kind2HalftoneContext&, const Kind2PlaneRun&);
template void Ht2DitherPlane<2>(const Kind2HalftoneContext&, const Kind2PlaneRun&);

}  // namespace korvane::imaging
