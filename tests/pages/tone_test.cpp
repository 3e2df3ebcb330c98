// Tone from end to end: a neutral ramp, printed by the reference host with the default data and
// read back by the inspector, covers each ink as the colour table asks, in every print mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "page_job.h"
#include "page_tables.h"

namespace korvane::testing {
namespace {

using imgdata_test::PrintMode;

constexpr int kStripWidth = 320, kStripHeight = 96;  // page pixels
constexpr int kInset = 12;                           // rows and columns where the diffusion settles

class ToneTest : public ::testing::TestWithParam<int> {};

TEST_P(ToneTest, NeutralRampCoversEachInkAsTheColourTableAsks) {
  const PrintMode mode = imgdata_test::PrintModes()[static_cast<size_t>(GetParam())];
  const RgbTable table(mode);
  const imaging::LevelTable dots = DotSizes(table);
  const imgdata_test::InkModelFile model = imgdata_test::ReadInkModelFile();
  const int n = table.Points();
  ASSERT_GT(n, 1);
  // One strip per gray knot of the table, paper on top to black at the foot, so that the page's
  // dots end where the image does.
  PageFile page;
  page.width = kStripWidth;
  page.height = kStripHeight * n;
  for (int k = n - 1; k >= 0; --k) {
    const auto v = static_cast<uint8_t>(table.Axis(k));
    for (int i = 0; i < kStripWidth * kStripHeight * 3; ++i) page.samples.push_back(v);
  }
  PageJob job;
  job.paper = "288x792";  // four by eleven inches
  const std::string name = std::to_string(mode.horizontal) + "x" + std::to_string(mode.vertical);
  const std::vector<uint8_t> bytes = job.Print(page, name);
  ASSERT_FALSE(bytes.empty()) << job.error();
  const inspect::Job read = inspect::ReadJob(bytes);
  ASSERT_FALSE(read.error.has_value());
  ASSERT_EQ(read.pages.size(), 1u);
  const inspect::Page& p = read.pages[0];
  const int across = mode.horizontal / std::min(mode.horizontal, 720);
  const int down = mode.vertical / std::min(mode.vertical, 720);
  const int32_t left = p.Width() - kStripWidth * across, top = p.Height() - page.height * down;
  for (int strip = 0; strip < n; ++strip) {
    const int k = n - 1 - strip;
    const uint8_t* asked = table.Gray(k);
    for (int channel = 0; channel < 8; ++channel) {
      const int ink = kInkOfChannel[channel];
      const Shares want = Shares::Asked(dots, asked[channel]);
      const Shares got = Counted(p, ink, left + kInset * across, top + (strip * kStripHeight + kInset) * down,
                                 left + (kStripWidth - kInset) * across,
                                 top + ((strip + 1) * kStripHeight - kInset) * down, mode.bits, want);
      // The cover of a cell: each size adds what its dot covers beyond the next smaller one.
      double coverWant = 0, coverGot = 0;
      for (size_t s = 0; s < 3; ++s) {
        const double step = model.dotCover[s] - (s > 0 ? model.dotCover[s - 1] : 0);
        coverWant += step * want.part[s];
        coverGot += step * got.part[s];
      }
      EXPECT_NEAR(coverGot, coverWant, 0.03)
          << name << " gray " << table.Axis(k) << " " << inspect::InkName(ink);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, ToneTest, ::testing::Range(0, 7));

}  // namespace
}  // namespace korvane::testing
