// The 2:1 screens of the colour halftone engine, eight inks, 2 bits a pixel.
#include "imaging/halftone1/diffusion/kind1_walk.h"

namespace korvane::imaging {

template void Ht1DiffusePlane<2, 2, 8>(Kind1HalftoneState&, const PlaneRun&);

}  // namespace korvane::imaging
