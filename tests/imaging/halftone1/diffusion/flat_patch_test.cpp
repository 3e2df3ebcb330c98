// A flat patch prints what the dot-size table asks for, and white prints nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "plane_fixture.h"

namespace korvane::imaging::test {
namespace {

// Runs flat patches through PlaneFixture for each listed screen and compares the share of printed
// dots with DefaultLevel. Line pairs must run in order on one fixture, because its error rows
// carry over from pair to pair.
struct Screen {
  int outBit, ratioMethod, inkCount;
};

constexpr Screen kScreens[] = {{2, 0, 4}, {2, 0, 8}, {2, 1, 4}, {2, 1, 8}, {2, 2, 4},
                               {2, 2, 8}, {2, 3, 4}, {2, 3, 8}, {1, 2, 4}, {1, 2, 8}};

std::string Name(const Screen& s) {
  char text[32];
  std::snprintf(text, sizeof text, "B%dR%dI%d", s.outBit, s.ratioMethod, s.inkCount);
  return text;
}

TEST(FlatPatch, EveryBodyPrintsWhatTheTableAsksFor) {
  constexpr int kWidth = 400;
  constexpr int kPairs = 160;
  for (const Screen& screen : kScreens) {
    for (uint32_t u : {3u, 10u, 20u, 36u, 60u, 90u, 128u, 170u, 210u, 240u, 254u, 255u}) {
      PlaneFixture f(screen.outBit, screen.ratioMethod, screen.inkCount, kWidth);
      f.Flat(u);
      Counts c;
      for (int pair = 0; pair < kPairs; ++pair) {
        f.RunPair(pair);
        // Count adds both rows of the current pair, so 144 pairs of 400 pixels give 115200
        // samples.
        if (pair >= 16) f.Count(c);  // the first pairs fill the error rows
      }
      const SmbLevel want = DefaultLevel(static_cast<int>(u));
      const double n = static_cast<double>(c.pixels);
      SCOPED_TRACE(Name(screen) + " u=" + std::to_string(u));
      // Amounts are cumulative on the 4080 scale: u = 210 gives large = 60 * 16 * 255 / 105 =
      // 2331, a share of about 0.571.
      EXPECT_NEAR(c.large / n, want.large / 4080.0, 0.005);
      // With 1-bit output Count fills only large, so the other two shares would stay 0.
      if (screen.outBit == 2) {
        EXPECT_NEAR(c.mediumOrLarger / n, want.medium / 4080.0, 0.005);
        EXPECT_NEAR(c.anyDot / n, want.any / 4080.0, 0.005);
      }
    }
  }
}

TEST(FlatPatch, WhitePrintsNothingAndClearsTheRowsBelow) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(Name(screen));
    PlaneFixture f(screen.outBit, screen.ratioMethod, screen.inkCount, 200);
    f.Flat(128);
    for (int pair = 0; pair < 8; ++pair) f.RunPair(pair);
    // The error rows keep what the grey pairs left; two white pairs must use it up before the
    // check.
    f.Flat(0);
    for (int pair = 8; pair < 10; ++pair) f.RunPair(pair);
    Counts c;
    f.Count(c);
    // Only the last pair's rows are counted here.
    EXPECT_EQ(c.anyDot + c.large, 0);
    // Past the idle blocks nothing is handed to the next line pair.
    for (int x = 40; x < 198; ++x) {
      EXPECT_EQ(f.errorSmall()[x + kErrorMargin], 0) << x;
      if (screen.outBit == 2) {
        EXPECT_EQ(f.errorMedium()[x + kErrorMargin], 0) << x;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::imaging::test
