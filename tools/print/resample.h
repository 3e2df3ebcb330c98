// A picture brought to the page's resolution: each axis scaled by its own ratio with a box filter,
// on 8-bit samples in integer arithmetic, so that every build gives the same bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "image.h"

namespace korvane::print {

// Output pixels per source pixel along one axis, as the ratio of two whole numbers.
struct AxisScale {
  int64_t out = 1, in = 1;
  bool Identity() const { return out == in; }
  // The number of output pixels that count source pixels become, rounded to the nearest, at least 1.
  int64_t Size(int64_t count) const;
};

// The image scaled; the image itself when both axes keep their size.
std::unique_ptr<PageImage> Resample(std::unique_ptr<PageImage> image, AxisScale x, AxisScale y);

}  // namespace korvane::print
