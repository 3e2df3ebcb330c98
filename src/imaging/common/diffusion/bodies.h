// What the diffusion bodies of both halftone engines are built from: the history windows, the
// rules for a held dot, and the two bodies that both engines take as they stand.
//
// Wide is the 4:1 screen (pixels four times as wide as tall); the other screens' bodies are each
// engine's own (halftone1/diffusion/kind1_bodies.h, type7/kind2_bodies.h).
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

// The 1-bit 1:1 groups never diffuse in a job the engine accepts; their member only hands the
// pending words on and clears what it would have left for the next line pair.
inline constexpr Body kBodyNoDots = {.outBit = 1, .placesDots = false};

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::diffusion
