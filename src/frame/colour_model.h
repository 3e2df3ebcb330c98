// The colour models of the host's raster (EngineRecord and PageParams colorModel), and how the
// module tells them apart.
#pragma once

#include <cstdint>

namespace korvane {

enum ColourModel : int32_t {
  kModelGray = 0,         // one byte per pixel
  kModelRgbSettings = 1,  // a device table's RGB model that also hands the host its gray settings
  kModelRgb = 2,          // four bytes per pixel: blue, green, red, unused
  kModelCmyk = 3,         // four bytes per pixel: black, yellow, magenta, cyan
  kModelCmy = 4,          // named by the separation checks only; no page is set to it
  kModelSeparations = 5,  // colourants taken from the page's SeparationColorNames
};

// RGB and CMYK pixels take four bytes each.
inline bool FourBytesPerPixel(int32_t model) {
  return model == kModelRgb || model == kModelCmyk;
}

}  // namespace korvane
