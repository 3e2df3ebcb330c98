// The 1:2 screens of the colour halftone engine.
#include "imaging/halftone1/diffusion/kind1_walk.h"

namespace korvane::imaging {

template void Ht1DiffusePlane<2, 1, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 1, 8>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
