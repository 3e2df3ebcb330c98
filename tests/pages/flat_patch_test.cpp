// Flat patches through whole jobs: where a gray lies both on a knot of the colour table and on a
// node of the grid the halftone engine looks its inks up in, every pixel of a long patch asks for
// the same ink values, and each ink's dots take the shares of the cells the dot-size table gives.
// (A gray between two nodes draws each block's inks from one or the other at random, so its dots
// follow the mix of the two nodes rather than the knot.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "page_job.h"
#include "page_tables.h"

namespace korvane::testing {
namespace {

using imgdata_test::PrintMode;

constexpr int kColumnWidth = 64, kPatchHeight = 512;  // page pixels
constexpr int kInsetX = 16, kInsetTop = 48, kInsetBottom = 16;
constexpr int kFrame = 8;  // black along the right and the foot, where the page's dots end

class FlatPatchTest : public ::testing::TestWithParam<int> {};

TEST_P(FlatPatchTest, EachInkTakesTheSharesOfItsDotSizes) {
  const PrintMode mode = imgdata_test::PrintModes()[static_cast<size_t>(GetParam())];
  const RgbTable table(mode);
  const imaging::LevelTable dots = DotSizes(table);
  const std::vector<int> knots = table.KnotsOnTheEngineGrid();
  ASSERT_GE(knots.size(), 8u);
  PageFile page;
  page.width = kColumnWidth * static_cast<int>(knots.size()) + kFrame;
  page.height = kPatchHeight + kFrame;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const bool frame = x >= page.width - kFrame || y >= kPatchHeight;
      const auto v =
          static_cast<uint8_t>(frame ? 0 : table.Axis(knots[static_cast<size_t>(x / kColumnWidth)]));
      for (int c = 0; c < 3; ++c) page.samples.push_back(v);
    }
  }
  PageJob job;
  job.paper = "288x288";
  const std::string name = std::to_string(mode.horizontal) + "x" + std::to_string(mode.vertical);
  const std::vector<uint8_t> bytes = job.Print(page, name);
  ASSERT_FALSE(bytes.empty()) << job.error();
  const inspect::Job read = inspect::ReadJob(bytes);
  ASSERT_FALSE(read.error.has_value());
  ASSERT_EQ(read.pages.size(), 1u);
  const inspect::Page& p = read.pages[0];
  const int across = mode.horizontal / std::min(mode.horizontal, 720);
  const int down = mode.vertical / std::min(mode.vertical, 720);
  const int32_t left = p.Width() - page.width * across, top = p.Height() - page.height * down;
  for (size_t column = 0; column < knots.size(); ++column) {
    const int k = knots[column];
    const uint8_t* asked = table.Gray(k);
    const int32_t x0 = left + (static_cast<int32_t>(column) * kColumnWidth + kInsetX) * across;
    const int32_t x1 = x0 + (kColumnWidth - 2 * kInsetX) * across;
    for (int channel = 0; channel < 8; ++channel) {
      const int ink = kInkOfChannel[channel];
      const Shares want = Shares::Asked(dots, asked[channel]);
      const Shares got = Counted(p, ink, x0, top + kInsetTop * down, x1,
                                 top + (kPatchHeight - kInsetBottom) * down, mode.bits, want);
      for (size_t s = 0; s < 3; ++s) {
        EXPECT_NEAR(got.part[s], want.part[s], 0.005)
            << name << " gray " << table.Axis(k) << " " << inspect::InkName(ink) << " value "
            << int{asked[channel]} << " size " << s;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, FlatPatchTest, ::testing::Range(0, 7));

}  // namespace
}  // namespace korvane::testing
