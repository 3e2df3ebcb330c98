#include "imaging/halftone1/dither.h"

#include "imaging/halftone1/dither_compare.h"
#include "imaging/halftone1/zones.h"

namespace korvane::imaging {
namespace {

inline SmbLevel Blend(const SmbLevel& p, const SmbLevel& q, int32_t w) {
  return {Ht1Blend(p.any, q.any, w), Ht1Blend(p.medium, q.medium, w), Ht1Blend(p.large, q.large, w)};
}

}  // namespace

template <int OutBit>
void Ht1DitherPlane(const Kind1HalftoneState& state, const PlaneRun& run) {
  constexpr int32_t kWordPixels = 32 / OutBit;
  const ThresholdMatrix& m = state.matrix;
  const int16_t* t = m.thresholds;
  const int32_t mask = m.width * m.height - 1;
  int32_t position = run.matrixPos;
  int32_t a = run.pixelPos;
  int32_t out = 0;
  uint32_t word0 = run.pending[0];
  uint32_t word1 = run.pending[1];
  int32_t block = 0;
  // Locals, so that the byte stores into the rows do not make the compiler read these again.
  const uint32_t* const levels = run.levelRow;
  const uint32_t* const details = run.detailRow;
  uint8_t* const rows[2] = {run.outRows[0], run.outRows[1]};
  for (int32_t z = 0; z < kZones; ++z) {
    const Zone& zone = run.zones->zone[z];
    if (zone.start >= zone.end) continue;
    int32_t first = 0;
    int32_t second = 0;
    Ht1ZoneTables(z, run.zoneTable, first, second);
    const SmbLevel* tableA = run.table->zone[first];
    const SmbLevel* tableB = run.table->zone[second];
    const bool uniform = zone.uniform != 0;
    const int32_t origin = state.zones.zone[z].start;
    for (int32_t x = zone.start; x < zone.end; x += 2, ++block) {
      position = (position + 4) & mask;
      const uint32_t word = levels[block];
      const int32_t w = uniform ? 0 : (x - origin) * 32 / zone.length;
      // Storage order of the four thresholds: top left, bottom left, top right, bottom right.
      const int16_t* q = t + position;
      if (((details[block >> 5] >> (block & 31)) & 1) == 0) {
        // A flat block: one level for all four pixels; ink 0 places nothing. A flat word holds one
        // ink value, held to 255 so that no word indexes past its table.
        if (word != 0) {
          const int32_t i = 2 * static_cast<int32_t>(word < 255 ? word : 255);
          dither::Place<OutBit>(q, dither::Broadcast(uniform ? tableA[i] : Blend(tableA[i], tableB[i], w)), a,
                                word0, word1);
        }
      } else {
        // Top left, top right, bottom left, bottom right in the word; storage order for the compare.
        const int32_t i0 = 2 * static_cast<int32_t>(word >> 24);
        const int32_t i1 = 2 * static_cast<int32_t>((word >> 16) & 0xFF);
        const int32_t i2 = 2 * static_cast<int32_t>((word >> 8) & 0xFF);
        const int32_t i3 = 2 * static_cast<int32_t>(word & 0xFF);
        if (uniform) {
          dither::Place<OutBit>(q, dither::Gather(tableA[i0], tableA[i2], tableA[i1], tableA[i3]), a, word0,
                                word1);
        } else {
          dither::Place<OutBit>(
              q,
              dither::Gather(Blend(tableA[i0], tableB[i0], w), Blend(tableA[i2], tableB[i2], w),
                             Blend(tableA[i1], tableB[i1], w), Blend(tableA[i3], tableB[i3], w)),
              a, word0, word1);
        }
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
  const int32_t bytes = ((state.pixelCount + state.startBit) % kWordPixels + 8 / OutBit - 1) / (8 / OutBit);
  if (bytes > 0 && a != 0) Ht1StoreWords(rows, out, word0, word1, bytes);
}

template void Ht1DitherPlane<1>(const Kind1HalftoneState&, const PlaneRun&);
template void Ht1DitherPlane<2>(const Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
