// The one-dot rule of light blocks: where the dot goes, what a dot already there does, and how
// far the rest of the sum travels.
#include <gtest/gtest.h>

#include "imaging/common/diffusion/stage.h"
#include "imaging/common/screening.h"
#include "imaging/halftone1/diffusion/kind1_bodies.h"

namespace korvane::imaging::diffusion {
namespace {

struct Block {
  int32_t cells[64] = {};
  StageState st{};
  uint32_t word[2] = {0, 0};
  int32_t* E() { return cells + 32; }
};

// Small-stage codes of word positions 0 and 1 (bits 6 and 4 up).
constexpr BlockCodes kSmallCodes{{6, 4}, kSmallCode, kMediumCode};

// r & 3 = 0 puts the dot at the top left pixel; r & 15 = 0 adds nothing to the threshold.
constexpr uint32_t kTopLeft = 0x100;

TEST(LightRule, TheWideScreenTurnsAMediumDotLarge) {
  Block b;
  b.word[0] = 2u << 6;  // a medium dot at the top left
  b.E()[0] = 6000;      // enough to pass the threshold even after the held dot is counted
  const int32_t P = 40, T = 200;
  LightCase<kBodyWide, 0, 1>(b.st, b.E(), P, T, kTopLeft, b.word, kSmallCodes);
  EXPECT_EQ(b.word[0], 3u << 6);
  // S = 40 + 6000 - 4080 for the held dot; the dot placed leaves S - 4080 = -2120.
  const int32_t e = 40 + 6000 - 4080 - 4080;
  EXPECT_EQ(b.E()[18], e >> 5);
  EXPECT_EQ(b.E()[-17], e >> 5);
  EXPECT_EQ(b.E()[-11], ((e >> 3) + (e >> 5)) >> 2);
  EXPECT_EQ(b.st.h, e >> 4);
  EXPECT_EQ(b.st.t, (e >> 4) - (e >> 6));
  EXPECT_EQ(b.st.idle, 12);
}

TEST(LightRule, TheHalfScreenLeavesAMediumDotAlone) {
  Block b;
  b.word[0] = 2u << 6;
  b.E()[1] = 6000;
  const int32_t P = 400, T = 300;
  LightCase<kBodyHalf<false>, 3, 1>(b.st, b.E(), P, T, kTopLeft, b.word, kSmallCodes);
  EXPECT_EQ(b.word[0], 2u << 6);  // the dot counts as placed but the medium code stays
  const int32_t e = 400 + 6000 - 4080 - 4080;
  EXPECT_EQ(b.E()[4], e >> 1);  // 8-ink: the block's own column, wherever the dot lands
  EXPECT_EQ(b.E()[-3], e >> 3);
  EXPECT_EQ(b.st.c1, 0);
  // The 4-ink member spreads a top left dot one column lighter: sixteenths as far as E[-7].
  Block four;
  four.word[0] = 2u << 6;
  four.E()[1] = 6000;
  LightCase<kBodyHalf<true>, 3, 1>(four.st, four.E(), P, T, kTopLeft, four.word, kSmallCodes);
  EXPECT_EQ(four.E()[-7], e >> 4);
  EXPECT_EQ(four.E()[4], e >> 3);
  EXPECT_EQ(four.st.c1, e >> 4);
}

TEST(LightRule, BelowTheThresholdTheWholeSumPassesOn) {
  Block b;
  b.E()[0] = 100;
  const int32_t P = 300, T = 2000;  // S = 400, not above 2000 + 4 (r & 15)
  LightCase<kBodySquare<false>, 2, 0>(b.st, b.E(), P, T, 0x37, b.word, kSmallCodes);
  EXPECT_EQ(b.word[0] | b.word[1], 0u);
  EXPECT_EQ(b.E()[-1], 400 >> 2);
  EXPECT_EQ(b.st.c0, 400 >> 2);
  EXPECT_EQ(b.st.h, 400 >> 2);
  EXPECT_EQ(b.st.t, 0);
}

}  // namespace
}  // namespace korvane::imaging::diffusion
