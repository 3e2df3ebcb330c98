// The 4:1 screens of the colour halftone engine.
#include "imaging/halftone1/diffusion/kind1_walk.h"

namespace korvane::imaging {

template void Ht1DiffusePlane<2, 3, 4>(Kind1HalftoneState&, const PlaneRun&);
template void Ht1DiffusePlane<2, 3, 8>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
