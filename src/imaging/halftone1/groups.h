// The twelve line-engine groups of the colour halftone engine: one design, built once for each
// output bit depth, resolution ratio and ink count. What differs between them is this table.
#pragma once

#include <cstdint>

namespace korvane::imaging {

template <int OutBit, int RatioMethod, int InkCount>
struct Ht1Group {
  static_assert(OutBit == 1 || OutBit == 2);
  static_assert(InkCount == 4 || InkCount == 8);
  static constexpr int kOutBit = OutBit;
  static constexpr int kRatioMethod = RatioMethod;
  static constexpr int kInkCount = InkCount;
  // Pixels per 32-bit output word and per byte.
  static constexpr int32_t kWordPixels = 32 / OutBit;
  static constexpr int32_t kBytePixels = 8 / OutBit;
  // Error rows a run may inherit: two per diffused plane, planes 0 to 3 with four inks.
  static constexpr int32_t kErrorRows = InkCount == 8 ? 16 : 8;
  // Halved input (two input pixels to one output pixel) is a 2-bit feature.
  static constexpr bool kHalving = OutBit == 2;
  // In a detailed CMYK block the 8-ink groups average two nodes per pixel, half a node apart;
  // the 4-ink groups take the first node only, except the 4:1 group, whose conversion averages
  // both as its flat blocks do.
  static constexpr bool kCmykDetailTwoNodes = InkCount == 8 || (OutBit == 2 && RatioMethod == 3);
  // A first partial block over halved input takes its dot sizes at the column after the start in
  // the 2-bit groups of the widest ratios, at the start column in the others.
  static constexpr bool kHalvedFirstBlockAtNext =
      OutBit == 2 && (RatioMethod == 3 || (RatioMethod == 2 && InkCount == 8));
};

// Planes in screening order: first the ones screen mode 1 diffuses, then the dithered ones.
template <int OutBit, int InkCount>
struct Ht1PlaneOrder;
template <>
struct Ht1PlaneOrder<2, 8> {
  static constexpr int32_t kDiffused[] = {4, 5, 6};
  static constexpr int32_t kDithered[] = {0, 1, 2, 3, 7};
};
template <>
struct Ht1PlaneOrder<1, 8> {
  static constexpr int32_t kDiffused[] = {4, 5, 6};
  static constexpr int32_t kDithered[] = {0, 1, 3, 7, 2};
};
template <int OutBit>
struct Ht1PlaneOrder<OutBit, 4> {
  static constexpr int32_t kDiffused[] = {0, 1};
  static constexpr int32_t kDithered[] = {3, 2};
};

}  // namespace korvane::imaging
