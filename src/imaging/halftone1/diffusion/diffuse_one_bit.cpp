// The 1-bit screens of the colour halftone engine.
#include "imaging/halftone1/diffusion/kind1_walk.h"

namespace korvane::imaging {

template void Ht1DiffusePlane<1, 2, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 2, 8>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 0, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<1, 0, 8>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
