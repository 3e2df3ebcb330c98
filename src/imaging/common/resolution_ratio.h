// The resolution ratio of a job: how the horizontal output resolution relates to the vertical.
// Halftone kinds 1 and 2 choose their threshold curve, matrix block and diffusion body by it, and
// both number it the same way.
#pragma once

#include <cstdint>

namespace korvane::imaging {

enum ResolutionRatio : int32_t {
  kRatioSquare = 0,       // horizontal = vertical
  kRatioTall = 1,         // vertical twice the horizontal
  kRatioWide = 2,         // horizontal twice the vertical
  kRatioWideFour = 3,     // horizontal four times the vertical
  kRatioWideThree = 4,    // horizontal three times the vertical: no engine prints it
  kRatioUnsupported = 5,  // any other ratio
};

// The threshold-matrix block of each printable ratio, kRatioSquare to kRatioWideFour.
inline constexpr int32_t kMatrixBlockOfRatio[4] = {701, 704, 702, 703};

inline ResolutionRatio ImgResolutionRatio(int32_t horizontal, int32_t vertical) {
  const int64_t h = horizontal;
  const int64_t v = vertical;
  if (h == v) return kRatioSquare;
  if (h == 2 * v) return kRatioWide;
  if (h == 4 * v) return kRatioWideFour;
  if (2 * h == v) return kRatioTall;
  if (h == 3 * v) return kRatioWideThree;
  return kRatioUnsupported;
}

}  // namespace korvane::imaging
