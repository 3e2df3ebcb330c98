// The diffusion bodies of the gray engine: the colour engine's screens with their own thresholds.
//
// The 4:1 and the 1-bit 1:1 screens are the colour engine's as they stand. The 2:1 and 1:1 screens
// spread a light dot that lands at the top left pixel as if the block were one step lighter, drop
// the random addend from the one-unit test and, in the ranges above it, raise a sub-pixel's
// threshold also without a recent dot in one block of eight (r & 14 clear).
#pragma once

#include "imaging/halftone1/diffusion/bodies.h"

namespace korvane::imaging::kind2 {

using namespace diffusion;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Sub-pixel 1 (or 2) keeps the stricter gate of the lighter filters.
inline constexpr Gates kLooseButOne = {{kH14, kH6, kH14, kH14}};
inline constexpr Gates kLooseButTwo = {{kH14, kH14, kH6, kH14}};

inline constexpr Body kBodyHalf = {
    .idleCount = 7,
    .passOn = &kPassOnHalf,
    .fullOrIfFree = {false, true},
    .cases = {Light(64, kSmallKeeps, kHalfDot64), Light(128, kSmallKeeps, kHalfDot128, kHalfDot64),
              Light(320, kSmallKeeps, kHalfDot320, kHalfDot128),
              Light(576, kSmallKeeps, kHalfDot576, kHalfDot320),
              TestedRange(Range(832, kBlock, kLast5, kH6), Pretest::kBlock, kBothSubtract, false),
              Range(2560, kThird, kLast3, kLooseButOne), Range(3072, kHalf, kLast3, kLooseButTwo),
              Range(6528, kQuarter, kLast2, kH14), Range(11520, kQuarter, kLast2, kH14),
              Range(kLastRangeSum, kQuarter, kLast2, kH14)},
};

inline constexpr Body kBodySquare = {
    .idleCount = 5,
    .passOn = &kPassOnSquare,
    .fullOrIfFree = {false, true},
    .cases = {Light(64, kSmallKeeps, kSquareDot64), Light(128, kSmallKeeps, kSquareDot128, kSquareDot64),
              Light(384, kSmallKeeps, kSquareDot384, kSquareDot128),
              Light(576, kBothSubtract, kSquareDotNear),
              Light(768, kBothSubtract, kSquareDotClose, kSquareDotNear),
              Range(1536, kThird, kLast3, kLooseButOne), Range(3392, kHalf, kLast3, kLooseButTwo),
              Range(6528, kQuarter, kLast2, kH14), Range(10240, kQuarter, kLast2, kH14),
              Range(kLastRangeSum, kQuarter, kLast2, kH14)},
};

inline constexpr Body kBodyHalfOneBit = {
    .outBit = 1,
    .idleCount = 7,
    .passOn = &kPassOnHalf,
    .cases = {Light(64, kHeldIgnored, kHalfDot64), Light(128, kHeldIgnored, kHalfDot128, kHalfDot64),
              Light(320, kHeldIgnored, kHalfDot320, kHalfDot128),
              Light(575, kHeldIgnored, kHalfDot576, kHalfDot320),
              TestedRange(Range(832, kBlock, kLast5, kH6), Pretest::kBlock, kHeldIgnored, false),
              Range(2560, kThird, kLast3, kLooseButOne), Range(3072, kHalf, kLast3, kLooseButTwo),
              Range(kLastRangeSum, kQuarter, kLast2, kH14)},
};

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::kind2
