// Placeholder of the error-diffusion bodies until they land: a diffused plane is stored as the
// first byte left it and otherwise empty, as the no-dot member does, so that runs in screen mode 1
// write every byte of their planes. Delete this file when the bodies are added.
#include "imaging/halftone1/diffuse_plane.h"

#include "imaging/halftone1/dither.h"

namespace korvane::imaging {

template <int OutBit, int RatioMethod, int InkCount>
void Ht1DiffusePlane(Kind1HalftoneState& state, const PlaneRun& run) {
  constexpr int32_t kWordPixels = 32 / OutBit;
  int32_t a = run.pixelPos;
  int32_t out = 0;
  uint32_t word0 = run.pending[0];
  uint32_t word1 = run.pending[1];
  for (const Zone& zone : run.zones->zone) {
    for (int32_t x = zone.start; x < zone.end; x += 2) {
      if (a + 3 < kWordPixels) {
        a += 2;
        continue;
      }
      Ht1StoreWords(run.outRows, out, word0, word1, 4);
      word0 = word1 = 0;
      out += 4;
      a = 0;
    }
  }
  const int32_t bytes = ((state.pixelCount + state.startBit) % kWordPixels + 8 / OutBit - 1) / (8 / OutBit);
  if (bytes > 0 && a != 0) Ht1StoreWords(run.outRows, out, word0, word1, bytes);
}

template void Ht1DiffusePlane<2, 0, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 0, 8>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 1, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 1, 8>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 2, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 2, 8>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 3, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 3, 8>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 2, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 2, 8>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 0, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 0, 8>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
