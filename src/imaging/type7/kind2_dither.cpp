// Ordered dither of one plane of a kind-2 run: each pixel's own 16-bit amount against its
// threshold, with the colour engine's compare and code layout.
#include "imaging/halftone1/dither.h"
#include "imaging/halftone1/dither_compare.h"
#include "imaging/halftone1/zones.h"
#include "imaging/type7/kind2_screen.h"

namespace korvane::imaging {
namespace {

SmbLevel BlendLevels(const SmbLevel& p, const SmbLevel& q, int32_t w) {
  return {Ht1Blend(p.any, q.any, w), Ht1Blend(p.medium, q.medium, w), Ht1Blend(p.large, q.large, w)};
}

}  // namespace

template <int OutBit>
void Ht2DitherPlane(const Kind2HalftoneContext& c, const Kind2PlaneRun& run) {
  constexpr int32_t kWordPixels = 32 / OutBit;
  const int16_t* t = c.matrix.thresholds;
  const int32_t mask = c.matrix.width * c.matrix.height - 1;
  int32_t position = run.matrixPos;
  int32_t a = run.pixelIndex;
  int32_t out = 0;
  uint32_t word0 = run.pending[0];
  uint32_t word1 = run.pending[1];
  int32_t block = 0;
  const uint32_t* const stream = run.stream;
  uint8_t* const rows[2] = {run.outRows[0], run.outRows[1]};
  for (int32_t z = 0; z < kZones; ++z) {
    const Zone& zone = run.zones->zone[z];
    int32_t first = 0;
    int32_t second = 0;
    Ht1ZoneTables(z, run.band, first, second);
    const SmbLevel* tableA = run.table->zone[first];
    const SmbLevel* tableB = run.table->zone[second];
    const bool uniform = zone.uniform != 0;
    const int32_t origin = c.zones.zone[z].start;
    for (int32_t x = zone.start; x < zone.end; x += 2, ++block) {
      const uint32_t top = stream[2 * block];
      const uint32_t bottom = stream[2 * block + 1];
      const uint32_t tl = Ht2Entry(top >> 16), tr = Ht2Entry(top & 0xFFFFu);
      const uint32_t bl = Ht2Entry(bottom >> 16), br = Ht2Entry(bottom & 0xFFFFu);
      position = (position + 4) & mask;
      const int16_t* q = t + position;
      if (uniform) {
        dither::Place<OutBit>(q, dither::Gather(tableA[tl], tableA[bl], tableA[tr], tableA[br]), a, word0,
                              word1);
      } else {
        const int32_t w = zone.length > 0 ? (x - origin) * 32 / zone.length : 0;
        dither::Place<OutBit>(
            q,
            dither::Gather(BlendLevels(tableA[tl], tableB[tl], w), BlendLevels(tableA[bl], tableB[bl], w),
                           BlendLevels(tableA[tr], tableB[tr], w), BlendLevels(tableA[br], tableB[br], w)),
            a, word0, word1);
      }
      if (a + 3 < kWordPixels) {
        a += 2;
      } else {
        Ht1StoreWords(rows, out, word0, word1, 4);
        word0 = word1 = 0;
        out += 4;
        a = 0;
      }
    }
  }
  const int32_t bytes = ((c.pixelCount + c.startBit) % kWordPixels + 8 / OutBit - 1) / (8 / OutBit);
  if (bytes > 0 && a != 0) Ht1StoreWords(rows, out, word0, word1, bytes);
}

template void Ht2DitherPlane<1>(const Kind2HalftoneContext&, const Kind2PlaneRun&);
template void Ht2DitherPlane<2>(const Kind2HalftoneContext&, const Kind2PlaneRun&);

}  // namespace korvane::imaging
