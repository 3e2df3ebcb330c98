// The 1:1 screens of the colour halftone engine, four inks.
#include "imaging/halftone1/diffusion/kind1_walk.h"

namespace korvane::imaging {

template void Ht1DiffusePlane<2, 0, 4>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
