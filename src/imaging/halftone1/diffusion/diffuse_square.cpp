// The 1:1 screens of the colour halftone engine, eight inks.
#include "imaging/halftone1/diffusion/kind1_walk.h"

namespace korvane::imaging {

template void Ht1DiffusePlane<2, 0, 8>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
