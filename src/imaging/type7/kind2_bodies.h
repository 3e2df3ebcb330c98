// The diffusion bodies of the gray halftone engine (halftone kind 2), for the same block walker.
//
// Kind 2 diffuses its light planes as the colour engine does, screen for screen; what its walker
// frame changes (a draw at the start of every plane, no shortcut for empty blocks, the pending
// cells left under the last block) comes with its level source. Its tables differ only where the
// jitter may also come from random bits alone, one block in eight, which breaks up the worms that
// a gray ramp would otherwise grow.
#pragma once

#include "imaging/common/diffusion/bodies.h"

namespace korvane::imaging::diffusion {

// The tables name only the targets they use; every other one is an empty share.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The 4:1 screen is the colour engine's as it stands.
inline constexpr const Body& kGrayBodyWide = kBodyWide;

inline constexpr Gates kRandomOr = {{kH14, kH14, kH14, kH14}};
inline constexpr Gates kSecondGated = {{kH14, kH6, kH14, kH14}};
inline constexpr Gates kThirdGated = {{kH14, kH14, kH6, kH14}};

inline constexpr Body kGrayBodyHalf = {
    .idleCount = 7,
    .passOn = &kPassOnHalf,
    .fullOrIfFree = {false, true},
    .cases = {Light(64, kSmallKeeps, kHalfDot64), Light(128, kSmallKeeps, kHalfDot128, kHalfDot64),
              Light(320, kSmallKeeps, kHalfDot320, kHalfDot128),
              Light(576, kSmallKeeps, kHalfDot576, kHalfDot320),
              TestedRange(Range(832, kBlock, kLast5, kH6), Pretest::kBlock, kBothSubtract, false),
              Range(2560, kThird, kLast3, kSecondGated), Range(3072, kHalf, kLast3, kThirdGated),
              Range(kLastRangeSum, kQuarter, kLast2, kRandomOr)},
};

inline constexpr Body kGrayBodySquare = {
    .idleCount = 5,
    .passOn = &kPassOnSquare,
    .fullOrIfFree = {false, true},
    .cases = {Light(64, kSmallKeeps, kSquareDot64), Light(128, kSmallKeeps, kSquareDot128, kSquareDot64),
              Light(384, kSmallKeeps, kSquareDot384, kSquareDot128),
              Light(576, kBothSubtract, kSquareDotNear),
              Light(768, kBothSubtract, kSquareDotClose, kSquareDotNear),
              Range(1536, kThird, kLast3, kSecondGated), Range(3392, kHalf, kLast3, kThirdGated),
              Range(kLastRangeSum, kQuarter, kLast2, kRandomOr)},
};

inline constexpr Body kGrayBodyHalfOneBit = {
    .outBit = 1,
    .idleCount = 7,
    .passOn = &kPassOnHalf,
    .cases = {Light(64, kHeldIgnored, kHalfDot64), Light(128, kHeldIgnored, kHalfDot128, kHalfDot64),
              Light(320, kHeldIgnored, kHalfDot320, kHalfDot128),
              Light(575, kHeldIgnored, kHalfDot576, kHalfDot320),
              TestedRange(Range(832, kBlock, kLast5, kH6), Pretest::kBlock, kHeldIgnored, false),
              Range(2560, kThird, kLast3, kSecondGated), Range(3072, kHalf, kLast3, kThirdGated),
              Range(kLastRangeSum, kQuarter, kLast2, kRandomOr)},
};

inline constexpr const Body& kGrayBodyNoDots = kBodyNoDots;

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::diffusion
