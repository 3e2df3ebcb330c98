#include "imaging/halftone1/dither.h"

#include "imaging/halftone1/zones.h"

namespace korvane::imaging {
namespace {

// The code of one pixel at its word position.
template <int OutBit>
inline uint32_t Code(int32_t t, const SmbLevel& level, int32_t pos) {
  if constexpr (OutBit == 2) {
    const uint32_t code = t < level.large    ? kLargeCode
                          : t < level.medium ? kMediumCode
                          : t < level.any    ? kSmallCode
                                             : 0;
    return code << kCodeShift[pos];
  } else {
    return static_cast<uint32_t>(t < level.large) << kBitShift[pos];
  }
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
  for (int32_t z = 0; z < kZones; ++z) {
    const Zone& zone = run.zones->zone[z];
    if (zone.start >= zone.end) continue;
    int32_t first = 0;
    int32_t second = 0;
    Ht1ZoneTables(z, run.zoneTable, first, second);
    const SmbLevel* tableA = run.table->zone[first];
    const SmbLevel* tableB = run.table->zone[second];
    const int32_t origin = state.zones.zone[z].start;
    for (int32_t x = zone.start; x < zone.end; x += 2, ++block) {
      position = (position + 4) & mask;
      const uint32_t word = run.levelRow[block];
      const bool detailed = ((run.detailRow[block >> 5] >> (block & 31)) & 1) != 0;
      if (detailed || word != 0) {
        int32_t index[4];
        if (detailed) {
          for (int32_t j = 0; j < 4; ++j) index[j] = 2 * static_cast<int32_t>((word >> (24 - 8 * j)) & 0xFF);
        } else {
          index[0] = index[1] = index[2] = index[3] = 2 * static_cast<int32_t>(word & 0xFF);
        }
        SmbLevel level[4];
        if (zone.uniform != 0) {
          for (int32_t j = 0; j < 4; ++j) level[j] = tableA[index[j]];
        } else {
          const int32_t w = (x - origin) * 32 / zone.length;
          for (int32_t j = 0; j < 4; ++j) {
            const SmbLevel& p = tableA[index[j]];
            const SmbLevel& q = tableB[index[j]];
            level[j] = {Ht1Blend(p.any, q.any, w), Ht1Blend(p.medium, q.medium, w),
                        Ht1Blend(p.large, q.large, w)};
          }
        }
        // Storage order: top left, bottom left, top right, bottom right.
        word0 |= Code<OutBit>(t[position], level[0], a) | Code<OutBit>(t[position + 2], level[1], a + 1);
        word1 |= Code<OutBit>(t[position + 1], level[2], a) | Code<OutBit>(t[position + 3], level[3], a + 1);
      }
      if (a + 3 < kWordPixels) {
        a += 2;
      } else {
        Ht1StoreWords(run.outRows, out, word0, word1, 4);
        word0 = word1 = 0;
        out += 4;
        a = 0;
      }
    }
  }
  const int32_t bytes = ((state.pixelCount + state.startBit) % kWordPixels + 8 / OutBit - 1) / (8 / OutBit);
  if (bytes > 0 && a != 0) Ht1StoreWords(run.outRows, out, word0, word1, bytes);
}

template void Ht1DitherPlane<1>(const Kind1HalftoneState&, const PlaneRun&);
template void Ht1DitherPlane<2>(const Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
