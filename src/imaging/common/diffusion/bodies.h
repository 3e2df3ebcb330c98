// The diffusion bodies of the colour halftone engine, one table per screen.
//
// Wide is the 4:1 screen (pixels four times as wide as tall), Half the 2:1 screens, Square 1:1 and
// Tall 1:2. The 4-ink members of the Half and Square screens start each plane with a fresh random
// word and lean more on random bits; the 8-ink members are what the module's own jobs print with.
#pragma once

#include "imaging/common/diffusion/body.h"
#include "imaging/common/diffusion/filters.h"
#include "imaging/common/diffusion/spreads.h"

namespace korvane::imaging::diffusion {

// The tables name only the targets they use; every other one is an empty share.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// History windows: the same sub-pixel (or the top pair) in the last two, three or five blocks, and
// the 4:1 screen's "the whole last block and a neighbour in the one before".
inline constexpr Masks kLast2 = {{0x11, 0x22, 0x44, 0x88}};
inline constexpr Masks kLast3 = {{0x111, 0x222, 0x444, 0x888}};
inline constexpr Masks kLast3Top = {{0x111, 0x22, 0x44, 0x88}};
inline constexpr Masks kPairs3 = {{0x333, 0x222, 0x444, 0x888}};
inline constexpr Masks kPairs5 = {{0x33333, 0x222, 0x444, 0x88888}};
inline constexpr Masks kLast5 = {{0x11111, 0x22222, 0x44444, 0x88888}};
inline constexpr Masks kWideNear = {{0x1F, 0x3F, 0x4F, 0xCF}};

// Which stages take a held dot into account (medium, small).
inline constexpr StageRule kHeldIgnored = {};
inline constexpr StageRule kSmallSubtracts = {{false, true}, {false, false}};
inline constexpr StageRule kSmallKeeps = {{false, true}, {false, true}};
inline constexpr StageRule kBothSubtract = {{true, true}, {false, true}};
inline constexpr StageRule kMediumSubtracts = {{true, false}, {false, false}};

inline constexpr Body kBodyWide = {
    .idleCount = 12,
    .passOn = &kPassOnWide,
    .cases = {Light(64, kSmallSubtracts, kWideDot64), Light(128, kSmallSubtracts, kWideDot128),
              Light(192, kSmallSubtracts, kWideDot192), Light(256, kSmallSubtracts, kWideDot256),
              Light(320, kSmallSubtracts, kWideDot320), Light(448, kSmallSubtracts, kWideDot448),
              Light(640, kSmallSubtracts, kWideDot640), Range(1472, kWide2, kWideNear, kH),
              Range(1792, kWide3, kWideNear, kH), Range(2880, kWide4, kWideNear, kH),
              Range(5440, kWide5, kWideNear, kH), Range(11520, kQuarter, kLast2, kH),
              Range(kLastRangeSum, kWide7, kWideNear, kH)},
};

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

// The 1-bit 1:1 groups never diffuse in a job the engine accepts; their member only hands the
// pending words on and clears what it would have left for the next line pair.
inline constexpr Body kBodyNoDots = {.outBit = 1, .placesDots = false};

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::diffusion
