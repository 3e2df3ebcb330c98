// Whole runs through the drivers: coverage of a flat patch, runs that start inside a byte, and the
// bytes a run may write.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fixture.h"
#include "imaging/halftone1/groups.h"
#include "imaging/halftone1/run_driver.h"

namespace korvane::imaging {
namespace {

using testing::Code1;
using testing::Code2;
using testing::StateFixture;

constexpr int32_t kWidth = 256;
constexpr uint8_t kInks[8] = {40, 100, 160, 255, 10, 200, 130, 70};  // q0..q7
// Plane p holds colour-table byte kByteOfPlane[p].
constexpr int32_t kByteOfPlane[8] = {0, 2, 4, 5, 1, 3, 6, 7};

struct Page {
  std::vector<uint8_t> pixels0, pixels1;
  std::vector<uint8_t> out0, out1;
  const uint8_t* lines[4];
  uint8_t* rows[2];
  int32_t bytesPerPlaneRow;
  Page(int32_t width, int32_t bpr, uint8_t fill) : bytesPerPlaneRow(bpr) {
    pixels0.assign(static_cast<size_t>(4 * width), 128);
    pixels1.assign(static_cast<size_t>(4 * width), 128);
    out0.assign(static_cast<size_t>(8 * bpr), fill);
    out1.assign(static_cast<size_t>(8 * bpr), fill);
    lines[0] = lines[2] = pixels0.data();
    lines[1] = lines[3] = pixels1.data();
    rows[0] = out0.data();
    rows[1] = out1.data();
  }
};

// With a flat patch every pixel of a plane gets the level of its ink value; over whole matrix
// tiles the share of each dot size is the share of thresholds below its cumulative amount.
TEST(ScreenRun, FlatPatchCoversWhatTheTablesAsk) {
  StateFixture f(kWidth);
  f.SetInks(kInks);
  Page page(kWidth, kWidth / 4, 0);
  std::array<std::array<int64_t, 4>, 8> counts{};
  const int32_t kLines = 2 * StateFixture::kMatrixSide;
  for (int32_t y = 0; y < kLines; y += 2) {
    f.SetRun(page.lines, page.rows, page.bytesPerPlaneRow, 0, 0, kWidth, y);
    ASSERT_EQ((Ht1ScreenRun<Ht1Group<2, 0, 8>, false>(f.state())), 0);
    for (int32_t p = 0; p < 8; ++p) {
      for (int32_t x = 0; x < kWidth; ++x) {
        ++counts[p][Code2(page.rows[0] + p * page.bytesPerPlaneRow, x)];
        ++counts[p][Code2(page.rows[1] + p * page.bytesPerPlaneRow, x)];
      }
    }
  }
  const double total = double{kWidth} * kLines;
  for (int32_t p = 0; p < 8; ++p) {
    const int32_t v = kInks[kByteOfPlane[p]];
    const double any = std::min(8 * 2 * v, kFullDot) / double{kFullDot};
    const double medium = std::min(4 * 2 * v, kFullDot) / double{kFullDot};
    const double large = std::min(2 * 2 * v, kFullDot) / double{kFullDot};
    EXPECT_NEAR((counts[p][1] + counts[p][2] + counts[p][3]) / total, any, 0.005) << "plane " << p;
    EXPECT_NEAR((counts[p][2] + counts[p][3]) / total, medium, 0.005) << "plane " << p;
    EXPECT_NEAR(counts[p][3] / total, large, 0.005) << "plane " << p;
  }
}

TEST(ScreenRun, WhitePrintsNothing) {
  StateFixture f(kWidth);
  f.SetInks({0, 0, 0, 0, 0, 0, 0, 0});
  Page page(kWidth, kWidth / 4, 0xA5);
  f.SetRun(page.lines, page.rows, page.bytesPerPlaneRow, 0, 0, kWidth, 0);
  ASSERT_EQ((Ht1ScreenRun<Ht1Group<2, 0, 8>, false>(f.state())), 0);
  for (uint8_t b : page.out0) EXPECT_EQ(b, 0);
  for (uint8_t b : page.out1) EXPECT_EQ(b, 0);
}

struct StartCase {
  int32_t outBit;
  int32_t ratioMethod;
  int32_t inks;
  bool cmyk;
  int32_t replicationCode;
  int32_t startBit;
  int32_t count;
};

// Test names carry the case's fields; printed as raw bytes they would show the padding after
// cmyk, which differs from build to build.
void PrintTo(const StartCase& c, std::ostream* out) {
  *out << c.outBit << "bit_ratio" << c.ratioMethod << "_" << c.inks << (c.cmyk ? "cmyk" : "inks") << "_rep"
       << c.replicationCode << "_start" << c.startBit << "_count" << c.count;
}

// A run that starts inside a byte keeps the pixels before it, and writes exactly the bytes that
// hold its pixels: ceil((startBit + count) / pixels per byte) bytes of each plane row it owns.
class RunBytes : public ::testing::TestWithParam<StartCase> {};

TEST_P(RunBytes, WritesOnlyTheRunsBytes) {
  const StartCase c = GetParam();
  constexpr int32_t kBpr = 64;
  constexpr uint8_t kFill = 0x5A;
  StateFixture f(kWidth, c.cmyk);
  f.SetInks({255, 255, 255, 255, 255, 255, 255, 255});
  f.SetLevels([](int32_t) {
    return SmbLevel{kFullDot, kFullDot, kFullDot};
  });  // every code differs from the fill
  Kind1HalftoneState& s = f.state();
  s.outBit = c.outBit;
  s.inkCount = c.inks;
  s.replicationCode = c.replicationCode;
  Page page(kWidth, kBpr, kFill);
  const int32_t startX = 16 + c.startBit;
  f.SetRun(page.lines, page.rows, kBpr, c.startBit, startX, c.count, 0);
  const Ht1RunDriver driver = Ht1SelectDriver(c.outBit, c.ratioMethod, c.inks, c.cmyk);
  ASSERT_NE(driver, nullptr);
  ASSERT_EQ(driver(s), 0);
  const int32_t perByte = 8 / c.outBit;
  const int32_t bytes = (c.startBit + c.count + perByte - 1) / perByte;
  for (int32_t p = 0; p < 8; ++p) {
    for (const std::vector<uint8_t>* out : {&page.out0, &page.out1}) {
      const uint8_t* row = out->data() + p * kBpr;
      const int32_t owned = p < c.inks ? bytes : 0;  // a 4-ink run writes planes 0 to 3 only
      for (int32_t i = owned; i < kBpr; ++i) ASSERT_EQ(row[i], kFill) << "plane " << p << " byte " << i;
      if (p >= c.inks) continue;
      for (int32_t i = 0; i < c.startBit; ++i) {
        const int32_t old = c.outBit == 2 ? Code2(&kFill, i) : Code1(&kFill, i);
        const int32_t now = c.outBit == 2 ? Code2(row, i) : Code1(row, i);
        EXPECT_EQ(now, old) << "plane " << p << " kept pixel " << i;
      }
      // Full dots: the run's own pixels all carry the largest code.
      for (int32_t i = c.startBit; i < c.startBit + c.count; ++i) {
        EXPECT_EQ(c.outBit == 2 ? Code2(row, i) : Code1(row, i), c.outBit == 2 ? 3 : 1)
            << "plane " << p << " " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartBits, RunBytes,
    ::testing::Values(StartCase{2, 1, 8, false, 0, 0, 20}, StartCase{2, 1, 8, false, 0, 1, 20},
                      StartCase{2, 1, 8, false, 0, 2, 21}, StartCase{2, 1, 8, false, 0, 3, 17},
                      StartCase{2, 1, 8, false, 0, 1, 1}, StartCase{2, 3, 8, true, 0, 3, 13},
                      StartCase{2, 2, 4, true, 0, 1, 30}, StartCase{2, 0, 4, false, 0, 3, 9},
                      StartCase{2, 0, 8, false, -1, 1, 19}, StartCase{2, 3, 4, true, -1, 3, 6},
                      StartCase{2, 1, 8, false, 1, 2, 24}, StartCase{2, 0, 8, true, 3, 0, 33},
                      StartCase{1, 2, 8, false, 0, 0, 40}, StartCase{1, 2, 8, false, 0, 3, 9},
                      StartCase{1, 2, 8, true, 0, 4, 33}, StartCase{1, 2, 4, false, 0, 7, 26},
                      StartCase{1, 0, 4, true, 0, 5, 3}, StartCase{1, 2, 8, false, 3, 4, 12}));

TEST(ScreenRun, LineBeyondThePageEndWritesNothing) {
  StateFixture f(kWidth);
  f.SetInks(kInks);
  for (int32_t b = 3; b < 6; ++b) f.state().verticalBandsCopy.bound[b] = 100;
  Page page(kWidth, kWidth / 4, 0x11);
  f.SetRun(page.lines, page.rows, page.bytesPerPlaneRow, 0, 0, kWidth, 100);
  EXPECT_EQ((Ht1ScreenRun<Ht1Group<2, 0, 8>, false>(f.state())), 512);
  for (uint8_t b : page.out0) ASSERT_EQ(b, 0x11);
}

// A left border of full dots handing over to a body of none across a transition: the border is
// solid, the body empty, and the transition fades by the blend weight (x - 16) x 32 / 32, so that
// over the transition's blocks half of the dots are left, give or take the matrix.
TEST(ScreenRun, BorderFadesIntoTheBodyAcrossItsTransition) {
  StateFixture f(kWidth);
  f.SetInks({128, 128, 128, 128, 128, 128, 128, 128});
  Kind1HalftoneState& s = f.state();
  for (SmbTable& table : s.smbTables) {
    for (int32_t i = 0; i < kSmbLevels; ++i) {
      table.zone[kZoneTableBorder][i] = {kFullDot, kFullDot, kFullDot};
      table.zone[kZoneTableBody][i] = {0, 0, 0};
    }
  }
  s.borderWidths.left = 16;
  s.transitionWidths.left = 32;
  Page page(kWidth, kWidth / 4, 0);
  int64_t border = 0, transition = 0, body = 0;
  for (int32_t y = 0; y < 16; y += 2) {
    f.SetRun(page.lines, page.rows, page.bytesPerPlaneRow, 0, 0, kWidth, y);
    ASSERT_EQ((Ht1ScreenRun<Ht1Group<2, 0, 8>, false>(s)), 0);
    for (const uint8_t* row : {page.rows[0], page.rows[1]}) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t large = Code2(row, x) == 3;
        (x < 16 ? border : x < 48 ? transition : body) += large;
      }
    }
  }
  EXPECT_EQ(border, 16 * 16);
  EXPECT_EQ(body, 0);
  // Blocks at w = 0, 2, ..., 30 keep (32 - w) / 32 of the dots: 17/32 on average.
  EXPECT_NEAR(transition / (32.0 * 16), 17.0 / 32, 0.06);
}

// A line in the top transition is screened with the blend of border and body built for it: with
// full border dots and an empty body, line 12 at w = (20 - 12) x 32 / (20 - 4) = 16 keeps half.
TEST(ScreenRun, TopTransitionLinesBlendBorderAndBody) {
  StateFixture f(kWidth);
  f.SetInks({128, 128, 128, 128, 128, 128, 128, 128});
  Kind1HalftoneState& s = f.state();
  for (SmbTable& table : s.smbTables) {
    for (int32_t i = 0; i < kSmbLevels; ++i) {
      table.zone[kZoneTableBorder][i] = {kFullDot, kFullDot, kFullDot};
      table.zone[kZoneTableBody][i] = {0, 0, 0};
      table.zone[kZoneTableBlend][i] = {7, 7, 7};  // stale: must be rebuilt for the line
    }
  }
  s.verticalBands = s.verticalBandsCopy = {{0, 4, 20, 1000, 1000, 1000}};
  Page page(kWidth, kWidth / 4, 0);
  f.SetRun(page.lines, page.rows, page.bytesPerPlaneRow, 0, 0, kWidth, 12);
  ASSERT_EQ((Ht1ScreenRun<Ht1Group<2, 0, 8>, false>(s)), 0);
  EXPECT_EQ(s.smbTables[4].zone[kZoneTableBlend][256].large, kFullDot / 2);
  int64_t large = 0;
  for (const uint8_t* row : {page.rows[0], page.rows[1]}) {
    for (int32_t x = 0; x < kWidth; ++x) large += Code2(row, x) == 3;
  }
  EXPECT_NEAR(large / (2.0 * kWidth), 0.5, 0.05);
}

}  // namespace
}  // namespace korvane::imaging
