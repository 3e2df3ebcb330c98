#include "imaging/halftone1/dither.h"

#include "imaging/halftone1/zones.h"

namespace korvane::imaging {
namespace {

// The code of one pixel: the largest dot whose cumulative amount lies above the threshold, taken
// as the highest of the three tests rather than a chain of branches, which the random thresholds
// would defeat.
template <int OutBit>
inline uint32_t Code(int32_t t, const SmbLevel& level) {
  if constexpr (OutBit == 2) {
    uint32_t code = static_cast<uint32_t>(t < level.any);
    code = t < level.medium ? kMediumCode : code;
    return t < level.large ? kLargeCode : code;
  } else {
    return static_cast<uint32_t>(t < level.large);
  }
}

// The codes of a block's left and right pixel of one row, placed at word position a (even): the
// two positions share a byte, the right one just below the left.
template <int OutBit>
inline uint32_t Pair(int32_t left, const SmbLevel& l, int32_t right, const SmbLevel& r, int32_t a) {
  if constexpr (OutBit == 2) {
    return (Code<2>(left, l) << 2 | Code<2>(right, r)) << kCodeShift[a + 1];
  } else {
    return (Code<1>(left, l) << 1 | Code<1>(right, r)) << kBitShift[a + 1];
  }
}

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
      const uint32_t word = run.levelRow[block];
      const int32_t w = uniform ? 0 : (x - origin) * 32 / zone.length;
      // Storage order of the four thresholds: top left, bottom left, top right, bottom right.
      const int16_t* q = t + position;
      if (((run.detailRow[block >> 5] >> (block & 31)) & 1) == 0) {
        // A flat block: one level for all four pixels; ink 0 places nothing. A flat word holds one
        // ink value, held to 255 so that no word indexes past its table.
        if (word != 0) {
          const int32_t i = 2 * static_cast<int32_t>(word < 255 ? word : 255);
          const SmbLevel level = uniform ? tableA[i] : Blend(tableA[i], tableB[i], w);
          word0 |= Pair<OutBit>(q[0], level, q[2], level, a);
          word1 |= Pair<OutBit>(q[1], level, q[3], level, a);
        }
      } else {
        const int32_t i0 = 2 * static_cast<int32_t>(word >> 24);
        const int32_t i1 = 2 * static_cast<int32_t>((word >> 16) & 0xFF);
        const int32_t i2 = 2 * static_cast<int32_t>((word >> 8) & 0xFF);
        const int32_t i3 = 2 * static_cast<int32_t>(word & 0xFF);
        if (uniform) {
          word0 |= Pair<OutBit>(q[0], tableA[i0], q[2], tableA[i1], a);
          word1 |= Pair<OutBit>(q[1], tableA[i2], q[3], tableA[i3], a);
        } else {
          word0 |=
              Pair<OutBit>(q[0], Blend(tableA[i0], tableB[i0], w), q[2], Blend(tableA[i1], tableB[i1], w), a);
          word1 |=
              Pair<OutBit>(q[1], Blend(tableA[i2], tableB[i2], w), q[3], Blend(tableA[i3], tableB[i3], w), a);
        }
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
