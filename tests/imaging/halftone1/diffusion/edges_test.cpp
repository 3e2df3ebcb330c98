// The walker's frame: what a run leaves alone, how its bytes are stored, when error stops moving,
// what it draws, and tables that hold nonsense.
#include <gtest/gtest.h>

#include <random>

#include "plane_fixture.h"

namespace korvane::imaging::test {
namespace {

constexpr uint8_t kUntouched = 0xA5;

struct Screen {
  int outBit, ratioMethod, inkCount, idleCount;
};
constexpr Screen kScreens[] = {{2, 0, 4, 5}, {2, 0, 8, 5},  {2, 1, 8, 4}, {2, 2, 4, 7},
                               {2, 2, 8, 7}, {2, 3, 8, 12}, {1, 2, 8, 7}};

// A run that starts two pixels into its first output byte: those two pixels keep the codes the
// first byte left in the pending words, and nothing past the run's last byte is written.
TEST(WalkerFrame, ARunInsideAByteKeepsItsNeighbours) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.ratioMethod * 10 + s.inkCount + 100 * s.outBit);
    PlaneFixture f(s.outBit, s.ratioMethod, s.inkCount, 64);
    f.Flat(200);
    f.state().pixelCount = 38;
    f.state().startBit = 2;
    f.clipped() = {{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 38, 64, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
    for (int r = 0; r < 2; ++r) std::fill(f.row(r).begin(), f.row(r).end(), kUntouched);
    // Pending pixels 0 and 1: a large and a medium dot in row 0, a small dot in row 1 (2 bits);
    // two dots in row 0 (1 bit).
    const uint32_t pending0 = s.outBit == 2 ? (3u << 6) | (2u << 4) : (1u << 7) | (1u << 6);
    const uint32_t pending1 = s.outBit == 2 ? 1u << 4 : 1u << 6;
    f.RunPair(0, pending0, pending1, 2);
    const int bytes = (2 + 38) * s.outBit / 8;
    const uint8_t top = s.outBit == 2 ? 0xF0 : 0xC0;
    EXPECT_EQ(f.row(0)[0] & top, pending0 & top);
    EXPECT_EQ(f.row(1)[0] & top, pending1 & top);
    for (int r = 0; r < 2; ++r) {
      for (int i = bytes; i < static_cast<int>(f.row(r).size()); ++i) EXPECT_EQ(f.row(r)[i], kUntouched) << i;
      int inked = 0;
      for (int i = 0; i < bytes; ++i) inked += f.row(r)[i] != 0 && f.row(r)[i] != kUntouched;
      EXPECT_GT(inked, bytes / 2);  // a 78 % patch
    }
  }
}

// With one input line both output rows are the same bytes, and row 0's codes are what stays.
TEST(WalkerFrame, AOneLineRunKeepsRowZero) {
  for (const Screen& s : kScreens) {
    PlaneFixture two(s.outBit, s.ratioMethod, s.inkCount, 96), one(s.outBit, s.ratioMethod, s.inkCount, 96);
    two.Flat(90);
    one.Flat(90);
    two.RunPair(0);
    one.RunPair(0, 0, 0, 0, /*oneRow=*/true);
    EXPECT_EQ(one.row(0), two.row(0)) << s.ratioMethod << " " << s.inkCount;
  }
}

// Error moves over the body's idle count of empty blocks after the last inked one; from then on
// every empty block leaves nothing under it for the next line pair.
TEST(WalkerFrame, ErrorStopsAfterTheIdleCount) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.ratioMethod * 10 + s.inkCount + 100 * s.outBit);
    PlaneFixture f(s.outBit, s.ratioMethod, s.inkCount, 120);
    f.Flat(0);
    f.levelRow()[0] = 230;  // all three dot sizes
    std::fill(f.errorSmall().begin(), f.errorSmall().end(), 700);
    std::fill(f.errorMedium().begin(), f.errorMedium().end(), 700);
    f.RunPair(0);
    const int32_t* row = f.errorSmall().data() + kErrorMargin;
    // Block k lies at column 2k; the first empty block is block 1.
    EXPECT_TRUE(row[2 * s.idleCount - 2] != 0 || row[2 * s.idleCount - 1] != 0);
    for (int k = s.idleCount + 1; k < 60; ++k) {
      EXPECT_EQ(row[2 * k - 2], 0) << k;
      EXPECT_EQ(row[2 * k - 1], 0) << k;
    }
  }
}

uint32_t NextDraw(MersenneTwister mt) {
  return Ht1Random(mt);
}

// Which bodies start a plane with a draw of their own: a plane of empty blocks takes one number
// from the generator there and none elsewhere.
TEST(WalkerFrame, OnlySomeBodiesDrawBeforeTheirFirstBlock) {
  struct Case {
    int outBit, ratioMethod, inkCount;
    bool draws;
  };
  for (const Case& c :
       {Case{2, 0, 4, true}, Case{2, 0, 8, false}, Case{2, 1, 8, true}, Case{2, 2, 4, true},
        Case{2, 2, 8, false}, Case{2, 3, 4, false}, Case{1, 2, 8, false}, Case{1, 0, 8, false}}) {
    PlaneFixture f(c.outBit, c.ratioMethod, c.inkCount, 64);
    f.Flat(0);
    MersenneTwister before = f.state().mt;
    const uint32_t first = Ht1Random(before);
    const uint32_t second = NextDraw(before);
    f.RunPair(0);
    EXPECT_EQ(NextDraw(f.state().mt), c.draws ? second : first) << c.ratioMethod << " " << c.inkCount;
  }
}

// The member of the 1-bit 1:1 groups only hands on its pending words, zeros after them, and clears
// the two cells it would have left at the end.
TEST(WalkerFrame, TheNoDotMemberEmitsItsPendingWords) {
  PlaneFixture f(1, 0, 8, 80);
  f.Flat(255);
  f.state().pixelCount = 70;
  f.state().startBit = 3;
  f.clipped() = {{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 70, 80, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
  for (int r = 0; r < 2; ++r) std::fill(f.row(r).begin(), f.row(r).end(), kUntouched);
  f.errorSmall()[68 + kErrorMargin] = 55;
  f.errorSmall()[69 + kErrorMargin] = 66;
  f.RunPair(0, 0xE0u, 0x80u, 4);
  const int bytes = 10;  // two full words (pixels 4 to 31, then 32 more), then the tail of 10 pixels
  EXPECT_EQ(f.row(0)[0], 0xE0);
  EXPECT_EQ(f.row(1)[0], 0x80);
  for (int i = 1; i < bytes; ++i) EXPECT_EQ(f.row(0)[i] | f.row(1)[i], 0) << i;
  for (int i = bytes; i < 12; ++i) EXPECT_EQ(f.row(0)[i], kUntouched) << i;
  EXPECT_EQ(f.errorSmall()[68 + kErrorMargin], 0);
  EXPECT_EQ(f.errorSmall()[69 + kErrorMargin], 0);
}

// Dot tables and level words that no loader should give keep every read inside its table and
// every sum inside a signed int (the sanitizers stop the test otherwise); a flat level word above
// 255 reads level 510, as 255 does.
TEST(WalkerFrame, NonsenseTablesStayInside) {
  std::mt19937 rng(77);
  for (const Screen& s : kScreens) {
    PlaneFixture f(s.outBit, s.ratioMethod, s.inkCount, 256);
    for (auto& zone : f.table().zone)
      for (SmbLevel& l : zone) {
        l.any = static_cast<int32_t>(rng() % 4000001) - 2000000;
        l.medium = static_cast<int32_t>(rng() % 4000001) - 2000000;
        l.large = static_cast<int32_t>(rng() % 4000001) - 2000000;
      }
    for (int pair = 0; pair < 40; ++pair) {
      for (uint32_t& w : f.levelRow()) w = rng();
      for (uint32_t& w : f.detailRow()) w = rng();
      f.RunPair(pair);
    }
    for (int32_t cell : f.errorSmall()) EXPECT_LT(std::abs(cell), 1 << 30);
    for (int32_t cell : f.errorMedium()) EXPECT_LT(std::abs(cell), 1 << 30);
  }
  for (const Screen& s : kScreens) {
    PlaneFixture above(s.outBit, s.ratioMethod, s.inkCount, 128),
        at(s.outBit, s.ratioMethod, s.inkCount, 128);
    above.Flat(256 + 255);
    at.Flat(255);
    for (int pair = 0; pair < 4; ++pair) {
      above.RunPair(pair);
      at.RunPair(pair);
      EXPECT_EQ(above.row(0), at.row(0));
      EXPECT_EQ(above.row(1), at.row(1));
    }
  }
}

}  // namespace
}  // namespace korvane::imaging::test
