// The diffusion bodies of the colour halftone engine, one table per screen.
//
// Wide is the 4:1 screen (pixels four times as wide as tall, shared with the gray engine), Half the
// 2:1 screens, Square 1:1 and Tall 1:2. The 4-ink members of the Half and Square screens start each
// plane with a fresh random word and lean more on random bits; the 8-ink members are what the
// module's own jobs print with.
#pragma once

#include "imaging/common/diffusion/bodies.h"

namespace korvane::imaging::diffusion {

// The tables name only the targets they use; every other one is an empty share.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The 2:1 screens. The 4-ink member spreads a dot that lands at the top left pixel as if the block
// were one step lighter, and gates its jitter by random bits in the lighter ranges.
template <bool FourInks>
inline constexpr Body kBodyHalf = {
    .idleCount = 7,
    .drawAtStart = FourInks,
    .passOn = &kPassOnHalf,
    .fullOrIfFree = {false, true},
    .cases = {Light(64, kSmallKeeps, kHalfDot64),
              Light(128, kSmallKeeps, kHalfDot128, FourInks ? kHalfDot64 : kHalfDot128),
              Light(320, kSmallKeeps, kHalfDot320, FourInks ? kHalfDot128 : kHalfDot320),
              Light(576, kSmallKeeps, kHalfDot576, FourInks ? kHalfDot320 : kHalfDot576),
              TestedRange(Range(832, kBlock, FourInks ? kLast5 : kPairs3, FourInks ? kH6 : kH),
                          Pretest::kBlock, kBothSubtract, !FourInks),
              Range(1600, kThird, kPairs5, FourInks ? kH6 : kH),
              Range(2560, kThird, kPairs3, FourInks ? kH6 : kH),
              Range(3072, kHalf, kLast3, FourInks ? kH6 : kH), Range(6528, kQuarter, kLast3Top, kH),
              Range(11520, kQuarter, kLast2, kH), Range(kLastRangeSum, kQuarter, kLast3Top, kH)},
};

// The 1:1 screens: two one-dot ranges, the second of which also counts a held medium dot.
template <bool FourInks>
inline constexpr Body kBodySquare = {
    .idleCount = 5,
    .drawAtStart = FourInks,
    .passOn = &kPassOnSquare,
    .fullOrIfFree = {false, true},
    .cases = {Light(64, kSmallKeeps, kSquareDot64),
              Light(128, kSmallKeeps, kSquareDot128, FourInks ? kSquareDot64 : kSquareDot128),
              Light(384, kSmallKeeps, kSquareDot384, FourInks ? kSquareDot128 : kSquareDot384),
              Light(576, kBothSubtract, kSquareDotNear),
              Light(768, kBothSubtract, kSquareDotClose, kSquareDotNear),
              Range(1536, kThird, FourInks ? kPairs5 : kPairs3, FourInks ? kH6 : kH),
              Range(3392, kHalf, kLast3, FourInks ? kH6 : kH), Range(6528, kQuarter, kLast3Top, kH),
              Range(10240, kQuarter, kLast2, kH), Range(kLastRangeSum, kQuarter, kLast3Top, kH)},
};

// The 1:2 screen: a random draw per plane, thresholds that lean on random bits, a unit test whose
// failure still moves the history on, and a first filter that tests held positions as well.
inline constexpr Case kTallFirst = [] {
  Case c = TestedRange(Range(1280, kTall1, kLast3, kH6), Pretest::kUnit, kMediumSubtracts, false);
  c.pretestSpread = &kTallNoDot;
  c.extra[0] = 1920;
  c.extraBits[0] = 1;
  c.extra[1] = 1920;
  c.extraBits[1] = 2;
  return c;
}();

inline constexpr Body kBodyTall = {
    .idleCount = 4,
    .drawAtStart = true,
    .passOn = &kPassOnTall,
    .cases = {Light(128, kHeldIgnored, kTallDotWide), Light(384, kHeldIgnored, kTallDotNear, kTallDotWide),
              Light(832, kMediumSubtracts, kTallDotDown, kTallDotNear), kTallFirst,
              Range(2048, kTall2, kLast3, kH6), Range(2688, kTall3, kLast3, kHC),
              Range(6528, kTall3, kLast2, kH), Range(11520, kQuarter, kLast2, kH),
              Range(kLastRangeSum, kTall3, kLast2, kH)},
};

// The 1-bit 2:1 screen: the 8-ink 2:1 screen on the large dots alone, its light range ending one
// below.
inline constexpr Body kBodyHalfOneBit = {
    .outBit = 1,
    .idleCount = 7,
    .passOn = &kPassOnHalf,
    .cases = {Light(64, kHeldIgnored, kHalfDot64), Light(128, kHeldIgnored, kHalfDot128),
              Light(320, kHeldIgnored, kHalfDot320), Light(575, kHeldIgnored, kHalfDot576),
              TestedRange(Range(832, kBlock, kPairs3, kH), Pretest::kBlock, kHeldIgnored, true),
              Range(1600, kThird, kPairs5, kH), Range(2560, kThird, kPairs3, kH),
              Range(3072, kHalf, kLast3, kH), Range(6528, kQuarter, kLast3Top, kH),
              Range(11520, kQuarter, kLast2, kH), Range(kLastRangeSum, kQuarter, kLast3Top, kH)},
};

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::diffusion
