// Block conversion: flat and detailed blocks, smoothing, replication and halving.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "imaging/halftone1/convert_blocks_impl.h"
#include "imaging/halftone1/groups.h"

namespace korvane::imaging {
namespace {

using testing::StateFixture;
using Group8 = Ht1Group<2, 0, 8>;

// Every node holds its own coordinates: plane 0 the red node, plane 4 the green, plane 1 the blue.
// Channel value v sits at node v / 4, so multiples of 4 pick their node whatever the noise.
class Convert : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 128;
  Convert() : f_(kWidth) {
    Kind1HalftoneState& s = f_.state();
    for (int32_t v = 0; v < 256; ++v) s.nodePositions[v] = 64 * v;
    for (uint32_t r = 0; r < 64; ++r) {
      for (uint32_t g = 0; g < 64; ++g) {
        for (uint32_t b = 0; b < 64; ++b) s.lutA[2 * ((r * 64 + g) * 64 + b)] = r << 24 | g << 16 | b << 8;
      }
    }
    line0_.assign(4 * kWidth, 0);
    line1_.assign(4 * kWidth, 0);
  }
  void Pixel(int32_t line, int32_t x, int32_t r, int32_t g, int32_t b) {
    uint8_t* p = (line == 0 ? line0_ : line1_).data() + 4 * x;
    p[1] = static_cast<uint8_t>(r), p[2] = static_cast<uint8_t>(g), p[3] = static_cast<uint8_t>(b);
  }
  void Block(int32_t n, int32_t r, int32_t g, int32_t b) {
    for (int32_t line = 0; line < 2; ++line) {
      Pixel(line, 2 * n, r, g, b);
      Pixel(line, 2 * n + 1, r, g, b);
    }
  }
  int Run(int32_t count, int32_t code = 0) {
    Kind1HalftoneState& s = f_.state();
    s.startX = 0, s.pixelCount = count, s.replicationCode = code;
    cursors_[0] = line0_.data(), cursors_[1] = line1_.data(), cursors_[2] = line0_.data(),
    cursors_[3] = line1_.data();
    return Ht1ConvertBlocks<Group8, false>(s, 0, 0, cursors_);
  }
  uint32_t Level(int32_t plane, int32_t n) { return f_.state().levelRows[plane][n]; }
  bool Detailed(int32_t n) { return ((f_.state().detailRow[n / 32] >> (n % 32)) & 1) != 0; }

  StateFixture f_;
  std::vector<uint8_t> line0_, line1_;
  const uint8_t* cursors_[4];
};

TEST_F(Convert, FlatBlocksAreSmoothedAgainstTheOneBefore) {
  // Red steps by 8 (smoothed), then by 12 (not smoothed); blue 20 and 21 likewise.
  const int32_t reds[] = {40, 48, 56, 68, 68, 68};
  const int32_t blues[] = {100, 100, 120, 120, 140, 160 + 1};
  for (int32_t n = 0; n < 6; ++n) Block(n, reds[n], 200, blues[n]);
  MersenneTwister copy = f_.state().mt;
  uint32_t k = Ht1RandomStart(copy);
  ASSERT_EQ(Run(12), 0);
  int32_t lastRed = 0;
  int32_t lastBlue = 0;
  const bool smoothed[] = {false, true, true, false, true, false};
  for (int32_t n = 0; n < 6; ++n) {
    const int32_t r = static_cast<int32_t>((k >> 1) & 1);
    int32_t red = reds[n] / 4;
    int32_t blue = blues[n] / 4;
    if (smoothed[n]) red = (lastRed + red + r) >> 1, blue = (lastBlue + blue + r) >> 1;
    EXPECT_FALSE(Detailed(n));
    EXPECT_EQ(Level(0, n), static_cast<uint32_t>(red)) << n;
    EXPECT_EQ(Level(1, n), static_cast<uint32_t>(blue)) << n;
    lastRed = red, lastBlue = blue;
    k = 17 * k - 1;
  }
}

TEST_F(Convert, FlatTestComparesThreePairsWithinTwentyFive) {
  // TL 0, TR 25, BL 50, BR 25: flat, although TL and BL are 50 apart.
  Pixel(0, 0, 0, 0, 0), Pixel(0, 1, 25, 0, 0), Pixel(1, 0, 50, 0, 0), Pixel(1, 1, 25, 0, 0);
  // TR 26 away from TL: detailed.
  Pixel(0, 2, 0, 0, 0), Pixel(0, 3, 0, 26, 0), Pixel(1, 2, 0, 0, 0), Pixel(1, 3, 0, 0, 0);
  ASSERT_EQ(Run(4), 0);
  EXPECT_FALSE(Detailed(0));
  EXPECT_EQ(Level(0, 0), static_cast<uint32_t>((0 + 25 + 50 + 25) / 4 / 4));
  EXPECT_TRUE(Detailed(1));
  EXPECT_EQ(Level(4, 1), uint32_t{26 / 4} << 16);  // green of the top right pixel only
}

TEST_F(Convert, DetailBitsFillWholeWords) {
  for (int32_t n = 0; n < 40; ++n) {
    Pixel(0, 2 * n, n % 2 == 0 ? 200 : 0, 0, 0);  // even blocks detailed
  }
  ASSERT_EQ(Run(80), 0);
  EXPECT_EQ(f_.state().detailRow[0], 0x55555555u);
  EXPECT_EQ(f_.state().detailRow[1], 0x55u);
}

TEST_F(Convert, DetailBitsOfEveryPlaceInAWord) {
  // Every third block detailed, over 45 blocks and a single last column: each place of a word,
  // the blocks converted four at a time and the ones after them.
  for (int32_t n = 0; n < 46; ++n) Pixel(0, 2 * n, n % 3 == 2 ? 200 : 0, 0, 0);
  ASSERT_EQ(Run(91), 0);
  uint32_t expected[2] = {};
  for (int32_t n = 0; n < 46; ++n) expected[n / 32] |= static_cast<uint32_t>(n % 3 == 2) << (n % 32);
  EXPECT_EQ(f_.state().detailRow[0], expected[0]);
  EXPECT_EQ(f_.state().detailRow[1], expected[1]);
}

TEST_F(Convert, AnEmptyRunWritesNothingButDrawsOnce) {
  f_.state().levelRows[0][0] = 0xDEAD;
  MersenneTwister copy = f_.state().mt;
  Ht1Random(copy);
  ASSERT_EQ(Run(0), 0);
  EXPECT_EQ(f_.state().levelRows[0][0], 0xDEADu);
  EXPECT_EQ(Ht1Random(f_.state().mt), Ht1Random(copy));
}

TEST_F(Convert, ReplicationFeedsOneInputPixelToSeveralBlocks) {
  // Steps of 12 in red keep every block flat and unsmoothed.
  for (int32_t x = 0; x < 8; ++x) Pixel(0, x, 12 * x, 0, 0), Pixel(1, x, 12 * x, 0, 0);
  ASSERT_EQ(Run(16, 3), 0);  // pattern 0, 1, 0, 1: each input pixel serves two blocks
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(Level(0, n), static_cast<uint32_t>(3 * (n / 2))) << n;
  // An odd end with no replication: the last block repeats its left column, pixel 6.
  ASSERT_EQ(Run(7, 0), 0);
  EXPECT_FALSE(Detailed(3));
  EXPECT_EQ(Level(0, 3), 18u);
}

TEST_F(Convert, HalvingKeepsTheDarkerPixel) {
  // Pairs (x, x + 1) halve to one output pixel; the darker one of each pair is kept.
  Pixel(0, 0, 200, 200, 200), Pixel(0, 1, 40, 40, 40);  // second darker
  Pixel(0, 2, 80, 80, 80), Pixel(0, 3, 80, 80, 80);     // equal: the first
  for (int32_t x = 0; x < 4; ++x) Pixel(1, x, 80, 80, 80);
  ASSERT_EQ(Run(2, -1), 0);
  EXPECT_TRUE(Detailed(0));
  EXPECT_EQ(Level(0, 0), uint32_t{10} << 24 | uint32_t{20} << 16 | uint32_t{20} << 8 | 20);
  // One column left: the right column is white.
  ASSERT_EQ(Run(1, -1), 0);
  EXPECT_EQ(Level(0, 0), uint32_t{10} << 24 | uint32_t{63} << 16 | uint32_t{20} << 8 | 63);
  // 1-bit groups do not halve.
  f_.state().startX = 0, f_.state().pixelCount = 4, f_.state().replicationCode = -1;
  EXPECT_EQ((Ht1ConvertBlocks<Ht1Group<1, 2, 8>, false>(f_.state(), 0, 0, cursors_)), 768);
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

// With two colour tables a tag of 85 picks the first: a flat block for all four pixels by its top
// left pixel's tag, a detailed block pixel by pixel.
TEST(ConvertTables, TagsChooseTheColourTable) {
  testing::StateFixture f(16);
  Kind1HalftoneState& s = f.state();
  std::vector<uint32_t> second(2 * 64 * 64 * 64, 0x07000000u);            // plane 0 = 7 everywhere
  for (size_t i = 0; i < second.size(); i += 2) s.lutA[i] = 0x03000000u;  // plane 0 = 3
  s.lutB = second.data();
  std::vector<uint8_t> line(4 * 16, 100), tags(16, 85);
  line[4 * 3 + 1] = 200;      // block 1 detailed: its top right pixel is far off
  tags[0] = 85, tags[1] = 1;  // block 0 flat: its top left says table A
  tags[2] = 1, tags[3] = 85;
  const uint8_t* cursors[4] = {line.data(), line.data(), tags.data(), tags.data()};
  s.startX = 0, s.pixelCount = 4, s.replicationCode = 0;
  ASSERT_EQ((Ht1ConvertBlocks<Ht1Group<2, 0, 8>, false>(s, 0, 0, cursors)), 0);
  EXPECT_EQ(s.levelRows[0][0], 3u);
  EXPECT_EQ(s.levelRows[0][1], 0x07030703u);
}

// CMYK nodes are taken half a node apart and averaged byte by byte: flat blocks always, detailed
// blocks with eight inks and in the 4:1 group; the other 4-ink groups take the first node alone.
TEST(ConvertTables, CmykAveragesTwoNodes) {
  testing::StateFixture f(16, true);
  Kind1HalftoneState& s = f.state();
  // Cyan 4 sits half way between nodes 0 and 1, whose plane-0 inks are 0 and 2: the first offset
  // (below half a node) stays on node 0, the second reaches node 1, and their mean is 1.
  for (int32_t v = 0; v < 256; ++v) s.nodePositions[v] = 32 * v;
  for (uint32_t i = 0; i < 32u * 32 * 32 * 32; ++i) s.lutA[i] = ((i >> 15) * 2) << 24;
  std::vector<uint8_t> line(4 * 16, 0);
  for (int32_t x = 0; x < 4; ++x) line[static_cast<size_t>(4 * x)] = 4;
  line[4 * 3 + 1] = 100;  // block 1 detailed by its magenta
  const uint8_t* cursors[4] = {line.data(), line.data(), line.data(), line.data()};
  s.startX = 0, s.pixelCount = 4, s.replicationCode = 0;
  ASSERT_EQ((Ht1ConvertBlocks<Ht1Group<2, 1, 4>, true>(s, 0, 0, cursors)), 0);
  EXPECT_EQ(s.levelRows[0][0], 1u);
  EXPECT_EQ(s.levelRows[0][1], 0u);
  cursors[0] = cursors[1] = line.data();
  ASSERT_EQ((Ht1ConvertBlocks<Ht1Group<2, 3, 4>, true>(s, 0, 0, cursors)), 0);
  EXPECT_EQ(s.levelRows[0][0], 1u);
  EXPECT_EQ(s.levelRows[0][1], 0x01010101u);
}

}  // namespace
}  // namespace korvane::imaging
