// The twelve range filters of the diffusion bodies.
//
// A filter decides the four sub-pixels of a block one after another, each taking in part of the
// residuals before it, and then hands the four residuals on to the block to the right, to the next
// line pair and to cells further along the current one. The 4:1 screen has five of its own, since
// its pixels are four times as wide as they are tall and the error has to travel further
// sideways; the other screens share the last four, and the 1:2 screen has three more.
#pragma once

#include "imaging/common/diffusion/shares.h"

namespace korvane::imaging::diffusion {

// The tables name only the targets they use; every other one is an empty share.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The mid and dark tones of every screen but 1:2, and the 1:2 screen's darkest but one: a quarter
// of each residual straight on and the rest spread under the block.
inline constexpr RangeFilter kQuarterFilter = {
    .s1 = (e0 >> 2) + (e0 >> 3),
    .s2 = (e0 >> 2) + (e0 >> 3) + (e1 >> 2),
    .s3 = (e0 >> 2) + (e1 >> 2) + (e2 >> 2) + (e2 >> 5),
    .out = {.below1 = (e2 >> 2) - (e2 >> 5),
            .c0 = (e2 >> 2) + (e2 >> 5) + (e3 >> 3),
            .c1 = (e2 >> 2) - (e2 >> 5) + (e3 >> 2),
            .c2 = e3 >> 2,
            .t = (e1 >> 2) + (e3 >> 2),
            .h = (e1 >> 2) + (e3 >> 3)},
};

// Light mid tones: half of the first residual goes to its right-hand neighbour. A random bit may
// send part of the lower left residual under the block instead of to the lower right pixel.
inline constexpr RangeFilter kHalfFilter = {
    .s1 = e0 >> 1,
    .s2 = (e0 >> 2) + (e1 >> 2),
    .s3 = (e0 >> 3) + (e1 >> 3) + (e2 >> 1),
    .out = {.below1 = (e0 >> 3) + (e2 >> 2),
            .c0 = (e2 >> 3) + (e3 >> 2),
            .c1 = (e2 >> 3) + (e3 >> 3),
            .c2 = e3 >> 3,
            .t = (e1 >> 2) + (e3 >> 2),
            .h = (e1 >> 2) + (e1 >> 3) + (e3 >> 2)},
};
inline constexpr SwitchedFilter kHalf = [] {
  SwitchedFilter f = Plain(kHalfFilter);
  f.kind = Switch::kSub2AndR2;
  f.variant[1].s3 = (e0 >> 3) + (e1 >> 3) + (e2 >> 2) + (e2 >> 3);
  f.variant[1].out.below1 = (e0 >> 3) + (e2 >> 2) + (e2 >> 3);
  return f;
}();

// Highlights just above the one-dot range: three eighths of each residual stay on the line pair.
inline constexpr RangeFilter kThirdFilter = {
    .s1 = (e0 >> 2) + (e0 >> 3),
    .s2 = (e0 >> 2) + (e1 >> 2),
    .s3 = (e0 >> 2) + (e0 >> 3) + (e1 >> 3) + (e2 >> 2) + (e2 >> 3),
    .out = {.below2 = e2 >> 3,
            .below1 = e3 >> 3,
            .c0 = (e2 >> 3) + (e3 >> 3),
            .c1 = (e2 >> 2) + (e3 >> 3),
            .c2 = (e3 >> 3) + (e3 >> 4),
            .t = (e1 >> 2) + (e3 >> 3) + (e3 >> 4),
            .h = (e1 >> 2) + (e1 >> 3) + (e2 >> 3) + (e3 >> 3),
            .cells = {{3, e3 >> 3}}},
};

// The range right after a block-level test: the lower left residual also reaches two columns back.
inline constexpr RangeFilter kBlockFilter = {
    .s1 = (e0 >> 2) + (e0 >> 3),
    .s2 = (e0 >> 2) + (e1 >> 2),
    .s3 = (e0 >> 2) + (e0 >> 3) + (e1 >> 3) + (e1 >> 4) + (e2 >> 2) + (e2 >> 3),
    .out = {.below2 = e2 >> 3,
            .below1 = e3 >> 3,
            .c0 = e3 >> 3,
            .c1 = (e2 >> 2) + (e3 >> 3),
            .c2 = e3 >> 3,
            .t = (e1 >> 3) + (e1 >> 4) + (e3 >> 2),
            .h = (e1 >> 2) + (e1 >> 3) + (e2 >> 3) + (e3 >> 3),
            .cells = {{-4, e2 >> 3}, {3, e3 >> 3}}},
};

// The 4:1 screen, lightest range first.
inline constexpr RangeFilter kWideFilter2 = {
    .s1 = (e0 >> 2) + (e0 >> 4) + (e0 >> 5),
    .s2 = (e0 >> 3) + (e1 >> 2),
    .s3 = (e0 >> 2) + (e0 >> 3) + (e0 >> 4) + (e0 >> 5) + (e1 >> 2) + (e2 >> 3) + (e2 >> 4),
    .out = {.below2 = e3 >> 4,
            .below1 = (e2 >> 3) + (e3 >> 4),
            .c0 = (e2 >> 3) + (e3 >> 3),
            .c1 = e3 >> 3,
            .c2 = e2 >> 4,
            .t = (e1 >> 3) + (e1 >> 4) + (e2 >> 3) + (e3 >> 2),
            .h = (e1 >> 3) + (e2 >> 3) + (e2 >> 4) + (e3 >> 2),
            .cells = {{3, (e0 >> 4) + (e1 >> 4) + (e2 >> 3) + (e2 >> 4) + (e3 >> 4)},
                      {4, (e1 >> 3) + (e3 >> 4)}}},
};

inline constexpr RangeFilter kWideFilter3 = {
    .s1 = (e0 >> 2) + (e0 >> 4) + (e0 >> 5),
    .s2 = (e0 >> 4) + (e1 >> 3) + (e1 >> 4),
    .s3 = (e0 >> 1) + (e0 >> 5) + (e1 >> 2) + (e1 >> 4) + (e1 >> 5) + (e2 >> 3) + (e2 >> 4),
    .out = {.below2 = e3 >> 4,
            .below1 = (e2 >> 3) + (e3 >> 4),
            .c0 = (e2 >> 3) + (e3 >> 3),
            .c1 = e3 >> 3,
            .c2 = e2 >> 4,
            .t = (e1 >> 3) + (e1 >> 4) + (e2 >> 3) + (e3 >> 2),
            .h = (e1 >> 4) + (e1 >> 5) + (e2 >> 3) + (e2 >> 4) + (e3 >> 2),
            .cells = {{3, (e0 >> 4) + (e1 >> 4) + (e2 >> 3) + (e2 >> 4) + (e3 >> 4)},
                      {4, (e1 >> 3) + (e3 >> 4)}}},
};

inline constexpr RangeFilter kWideFilter4 = {
    .s1 = (e0 >> 2) + (e0 >> 3) + (e0 >> 5),
    .s2 = (e0 >> 4) + (e0 >> 5) + (e1 >> 4),
    .s3 = (e0 >> 2) + (e0 >> 3) + (e0 >> 4) + (e1 >> 2) + (e1 >> 3) + (e1 >> 5) + (e2 >> 3),
    .out = {.below2 = e3 >> 4,
            .below1 = (e2 >> 3) + (e2 >> 4) + (e3 >> 4),
            .c0 = e3 >> 4,
            .c1 = (e2 >> 4) + (e2 >> 5) + (e3 >> 3) + (e3 >> 4),
            .c2 = e2 >> 4,
            .t = (e1 >> 3) + (e1 >> 5) + (e2 >> 4) + (e2 >> 5) + (e3 >> 2),
            .h = (e1 >> 3) + (e1 >> 5) + (e2 >> 3) + (e2 >> 4) + (e3 >> 3) + (e3 >> 4),
            .cells = {{3, (e0 >> 4) + (e1 >> 4) + (e2 >> 2) + (e3 >> 3)},
                      {4, (e1 >> 3) + (e1 >> 5) + (e3 >> 4)}}},
};

inline constexpr RangeFilter kWideFilter5 = {
    .s1 = (e0 >> 2) + (e0 >> 4) + (e0 >> 5),
    .s2 = (e0 >> 3) + (e0 >> 5) + (e1 >> 2) + (e1 >> 3) + (e1 >> 5),
    .s3 = (e0 >> 2) + (e0 >> 3) + (e0 >> 4) + (e1 >> 2) + (e1 >> 5) + (e2 >> 3) + (e2 >> 4),
    .out = {.below2 = (e2 >> 4) + (e3 >> 4),
            .below1 = (e2 >> 2) + (e2 >> 4) + (e3 >> 4),
            .c0 = (e2 >> 3) + (e3 >> 3),
            .c1 = (e2 >> 4) + (e3 >> 3) + (e3 >> 4),
            .c2 = e3 >> 3,
            .t = (e0 >> 4) + (e2 >> 3) + (e3 >> 2),
            .h = (e1 >> 3) + (e3 >> 3) + (e3 >> 4),
            .cells = {{3, (e1 >> 4) + (e2 >> 3)}, {4, e1 >> 3}}},
};

inline constexpr RangeFilter kWideFilter7 = {
    .s1 = e0 >> 1,
    .s2 = (e0 >> 2) + (e1 >> 2),
    .s3 = (e0 >> 2) + (e1 >> 3) + (e2 >> 1),
    .out = {.below1 = e2 >> 2,
            .c0 = (e2 >> 3) + (e3 >> 2),
            .c1 = (e2 >> 3) + (e3 >> 3),
            .c2 = e3 >> 3,
            .t = (e1 >> 2) + (e3 >> 2),
            .h = (e1 >> 2) + (e1 >> 3) + (e3 >> 2)},
};
inline constexpr SwitchedFilter kWide7 = [] {
  SwitchedFilter f = Plain(kWideFilter7);
  f.kind = Switch::kSub2AndR2;
  f.variant[1].s3 = (e0 >> 2) + (e1 >> 3) + (e2 >> 2) + (e2 >> 3);
  f.variant[1].out.below1 = (e2 >> 2) + (e2 >> 3);
  return f;
}();

// The 1:2 screen: its pixels are twice as tall as wide, so more error goes down than across.
inline constexpr RangeFilter kTallFilter1 = {
    .s1 = (e0 >> 2) + (e0 >> 3),
    .s2 = (e0 >> 2) + (e0 >> 3) + (e1 >> 2),
    .s3 = (e0 >> 2) + (e1 >> 2) + (e2 >> 2),
    .out = {.below1 = e2 >> 2,
            .c0 = (e2 >> 2) + (e3 >> 3),
            .c1 = (e2 >> 2) + (e3 >> 2),
            .c2 = e3 >> 2,
            .t = (e1 >> 2) + (e3 >> 2),
            .h = (e1 >> 2) + (e3 >> 3)},
};

inline constexpr RangeFilter kTallFilter2 = {
    .s1 = e0 >> 2,
    .s2 = (e0 >> 1) + (e1 >> 3),
    .s3 = (e0 >> 2) + (e1 >> 1) + (e2 >> 2),
    .out = {.below1 = e2 >> 2,
            .c0 = (e2 >> 2) + (e2 >> 3) + (e3 >> 3),
            .c1 = (e2 >> 3) + (e3 >> 1),
            .c2 = e3 >> 3,
            .t = (e1 >> 3) + (e3 >> 3),
            .h = (e1 >> 2) + (e3 >> 3)},
};

// Its mid tones: where the lower right residual goes depends on whether that pixel fired and on
// two random bits.
inline constexpr RangeFilter kTallFilter3 = {
    .s1 = e0 >> 2,
    .s2 = (e0 >> 1) + (e1 >> 3),
    .s3 = (e0 >> 2) + (e1 >> 1) + (e2 >> 2),
    .out = {.below1 = e2 >> 2,
            .c0 = (e2 >> 2) + (e2 >> 3) + (e3 >> 2),
            .c1 = (e2 >> 3) + (e3 >> 1),
            .c2 = e3 >> 3,
            .t = (e1 >> 3) + (e3 >> 3),
            .h = e1 >> 2},
};
inline constexpr SwitchedFilter kTall3 = [] {
  SwitchedFilter f = Plain(kTallFilter3);
  f.kind = Switch::kSub3ByR3;
  f.variant[1].out.c1 = (e2 >> 3) + (e3 >> 2);
  f.variant[1].out.h = (e1 >> 2) + (e3 >> 3);
  f.variant[1].out.t = (e1 >> 3) + (e3 >> 2);
  f.variant[2].out.c1 = (e2 >> 3) + (e3 >> 2) + (e3 >> 3);
  f.variant[2].out.h = (e1 >> 2) + (e3 >> 3);
  f.variant[2].out.t = (e1 >> 3) + (e3 >> 3);
  return f;
}();

inline constexpr SwitchedFilter kQuarter = Plain(kQuarterFilter);
inline constexpr SwitchedFilter kThird = Plain(kThirdFilter);
inline constexpr SwitchedFilter kBlock = Plain(kBlockFilter);
inline constexpr SwitchedFilter kWide2 = Plain(kWideFilter2);
inline constexpr SwitchedFilter kWide3 = Plain(kWideFilter3);
inline constexpr SwitchedFilter kWide4 = Plain(kWideFilter4);
inline constexpr SwitchedFilter kWide5 = Plain(kWideFilter5);
inline constexpr SwitchedFilter kTall1 = Plain(kTallFilter1);
inline constexpr SwitchedFilter kTall2 = Plain(kTallFilter2);

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::diffusion
