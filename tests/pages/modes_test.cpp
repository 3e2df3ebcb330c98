// Every print mode, from the host's page to the dots the printer strikes: nothing refused, no dot
// struck twice, paper left alone, black printed black, and the same bytes whatever the band height.
#include <gtest/gtest.h>

#include <algorithm>

#include "page_job.h"
#include "page_tables.h"

namespace korvane::testing {
namespace {

using inspect::Job;
using inspect::kInkCount;

constexpr int kSide = 200;  // pixels of the test images, at the page resolution

struct Mode {
  const char* name;
  int horizontal, vertical;  // dpi
  // Dots per page pixel: the page resolution is the mode's, capped at 720.
  int across() const { return horizontal / std::min(horizontal, 720); }
  int down() const { return vertical / std::min(vertical, 720); }
};

constexpr Mode kModes[] = {{"360x360", 360, 360},    {"720x360", 720, 360},   {"720x720", 720, 720},
                           {"1440x720", 1440, 720},  {"2880x720", 2880, 720}, {"720x1440", 720, 1440},
                           {"2880x1440", 2880, 1440}};

// Every RGB colour family on one page: red across, green down, blue along the diagonal, so the
// neutral diagonal runs from paper to black.
PageFile RgbSweep() {
  PageFile f;
  f.width = f.height = kSide;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      f.samples.push_back(static_cast<uint8_t>(255 - x * 255 / (kSide - 1)));
      f.samples.push_back(static_cast<uint8_t>(255 - y * 255 / (kSide - 1)));
      f.samples.push_back(static_cast<uint8_t>(255 - (x + y) * 255 / (2 * kSide - 2)));
    }
  }
  return f;
}

// CMYK: cyan across, magenta down, yellow and black along the two diagonals.
PageFile CmykSweep() {
  PageFile f;
  f.width = f.height = kSide;
  f.channels = 4;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      f.samples.push_back(static_cast<uint8_t>(x * 255 / (kSide - 1)));
      f.samples.push_back(static_cast<uint8_t>(y * 255 / (kSide - 1)));
      f.samples.push_back(static_cast<uint8_t>((x + y) * 255 / (2 * kSide - 2)));
      f.samples.push_back(static_cast<uint8_t>(std::max(0, x - y) * 255 / (kSide - 1)));
    }
  }
  return f;
}

class ModeTest : public ::testing::TestWithParam<Mode> {
 protected:
  // The job read back; the reading and the strikes checked on the way.
  Job PrintAndRead(const PageFile& page, const std::string& extra = "") {
    const std::vector<uint8_t> bytes = job_.Print(page, GetParam().name, extra);
    EXPECT_FALSE(bytes.empty()) << job_.error();
    Job job = inspect::ReadJob(bytes);
    EXPECT_FALSE(job.error.has_value()) << job.error->message << " at " << job.error->offset;
    EXPECT_EQ(job.pages.size(), 1u);
    for (const inspect::Page& p : job.pages) EXPECT_EQ(p.StruckTwice(), 0);
    return job;
  }
  PageJob job_;
};

TEST_P(ModeTest, WhitePrintsNothing) {
  for (const PageFile& page :
       {PageFile::Flat(kSide, kSide, {255, 255, 255}), PageFile::Flat(kSide, kSide, {0, 0, 0, 0})}) {
    const Job job = PrintAndRead(page);
    if (job.pages.empty()) continue;
    for (int ink = 0; ink < kInkCount; ++ink)
      EXPECT_EQ(job.pages[0].dots[ink].total(), 0)
          << inspect::InkName(ink) << ", " << page.channels << " channels";
  }
}

TEST_P(ModeTest, SolidBlackRgbPrintsBlack) {
  const Job job = PrintAndRead(PageFile::Flat(kSide, kSide, {0, 0, 0}));
  ASSERT_EQ(job.pages.size(), 1u);
  const inspect::Page& page = job.pages[0];
  const int64_t wide = int64_t{kSide} * GetParam().across(), tall = int64_t{kSide} * GetParam().down();
  // The colour table stops black a little short of every position (94 % with the one dot size of
  // 2880x1440, 98 % elsewhere): RGB black is the table's first gray knot, a node of the engine's
  // grid, so every pixel asks for its black value, and the dot-size table gives the share of cells
  // that value strikes (the large column where one bit holds the one dot size).
  const auto modes = imgdata_test::PrintModes();
  const auto mode = std::find_if(modes.begin(), modes.end(), [](const imgdata_test::PrintMode& m) {
    return m.horizontal == GetParam().horizontal && m.vertical == GetParam().vertical;
  });
  ASSERT_NE(mode, modes.end());
  const RgbTable table(*mode);
  const Shares asked = Shares::Asked(DotSizes(table), table.Gray(0)[5]);  // channel 5 is black
  const double share = mode->bits == 1 ? asked.part[2] : asked.part[0];
  EXPECT_NEAR(static_cast<double>(page.dots[inspect::kBlack].total()) / static_cast<double>(wide * tall),
              share, 0.01)
      << "black covers the patch as the tables ask";
  // And each dot size takes its own share: any dot, medium or larger, large (one bit: the one size).
  const Shares counted = Counted(page, inspect::kBlack, 0, 0, page.Width(), page.Height(), mode->bits, asked);
  constexpr const char* kSizes[3] = {"any dot", "medium or larger", "large"};
  for (int size = 0; size < 3; ++size)
    EXPECT_NEAR(counted.part[size], asked.part[size], 0.01) << kSizes[size];
  // The middle of the patch, drawn dot for dot, is black to the eye.
  inspect::PictureOptions middle;
  middle.crop = true;
  middle.crop_x = page.Width() - static_cast<int32_t>(wide * 3 / 4);
  middle.crop_y = page.Height() - static_cast<int32_t>(tall * 3 / 4);
  middle.crop_width = static_cast<int32_t>(wide / 2);
  middle.crop_height = static_cast<int32_t>(tall / 2);
  const inspect::Picture picture = inspect::DrawPage(page, middle);
  ASSERT_FALSE(picture.rgb.empty());
  int64_t sum = 0;
  for (uint8_t v : picture.rgb) sum += v;
  EXPECT_LT(sum / static_cast<int64_t>(picture.rgb.size()), 48);
}

TEST_P(ModeTest, ColourSweepsPrintCleanlyWithEveryInk) {
  for (const PageFile& page : {RgbSweep(), CmykSweep()}) {
    const Job job = PrintAndRead(page);
    if (job.pages.empty()) continue;
    for (int ink = 0; ink < kInkCount; ++ink)
      EXPECT_GT(job.pages[0].dots[ink].total(), 0)
          << inspect::InkName(ink) << ", " << page.channels << " channels";
  }
}

TEST_P(ModeTest, TheSameJobGivesTheSameBytesWhateverTheBandHeight) {
  const PageFile page = RgbSweep();
  const std::vector<uint8_t> first = job_.Print(page, GetParam().name);
  ASSERT_FALSE(first.empty()) << job_.error();
  EXPECT_EQ(job_.Print(page, GetParam().name), first) << "printed again";
  for (int lines : {2, 6, 32, 130}) {
    EXPECT_EQ(job_.Print(page, GetParam().name, "--band-height " + std::to_string(lines)), first)
        << lines << " lines a band";
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, ModeTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string("dpi") + std::to_string(info.param.horizontal) + "x" +
                                  std::to_string(info.param.vertical);
                         });

}  // namespace
}  // namespace korvane::testing
