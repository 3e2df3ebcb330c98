// The default tables as the module reads them: channel order, no ink on white, the ink limit, gray
// balance by the ink model, the gray page's black ramp, the dot sizes and the screens and their tiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "base/byte_reader.h"
#include "imaging/common/colour_info.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/handles.h"
#include "imaging/common/records.h"
#include "imaging/common/result_codes.h"
#include "imgdata_fixture.h"

namespace korvane::imgdata_test {
namespace {

using namespace korvane::imaging;

constexpr int32_t kGamma = 180;
constexpr uint8_t kTableCodes[8] = {1, 4, 2, 5, 3, 0, 7, 11};

// Colour type 0 loaded for a page of 720 x 720 dpi; the record it publishes is what every
// halftone engine takes its table from.
class LoadedTable {
 public:
  LoadedTable(bool matte, Page page) {
    create_.modeNumber = 3;
    create_.mediaCode = MediaCodes().front();
    create_.documentType = kDocumentType4;
    create_.resources = &resources_;
    band_.screenMode = 1;
    band_.modeNumber = 3;
    band_.pixelLayout = page == Page::kGray ? kLayoutGray : page == Page::kRgb ? kLayoutXrgb4 : kLayoutCmyk4;
    band_.inkSystem = page == Page::kGray ? kInkOneBlack : kInkEightInks;
    band_.resolutionX = band_.resolutionY = 720;
    band_.outBit = 2;
    band_.pixelCount = 64;
    band_.version = kBandVersionStage;
    int32_t next = 0;
    EXPECT_EQ(ImgColourCreate(&create_, &band_, 0, &next, &colour_), kImgOk);
    for (int n = 0; n < 2; ++n)
      EXPECT_EQ(ImgColourLoadPacked(colour_, ReadBlock(matte, page, next), &next), kImgOk);
    EXPECT_EQ(next, kNoMoreBlocks);
    record_ = static_cast<const ColourInfoRecord*>(ImgColourGetInfo(colour_)->info);
  }
  ~LoadedTable() { EXPECT_EQ(ImgColourDestroy(colour_), kImgOk); }

  const ColourInfoRecord& record() const { return *record_; }
  int Points() const { return record_->gridCounts[0]; }
  int Nodes() const {
    return record_->gridCounts[0] * record_->gridCounts[1] * record_->gridCounts[2] * record_->gridCounts[3];
  }
  const uint8_t* Node(int index) const {
    return record_->gridData + size_t(index) * size_t(record_->channels);
  }

 private:
  ResourceDirectory resources_{1, {{kResGamma, &kGamma}}};
  EngineCreateRecord create_{};
  BandRecord band_{};
  ColourHandle* colour_ = nullptr;
  const ColourInfoRecord* record_ = nullptr;
};

LevelTable ReadDotSizes(int number) {
  LevelTable levels{};
  CurveHeader header{};
  EXPECT_EQ(CurveReadTagged(levels, ReadUnpacked(false, Page::kCmyk, number), header), kImgOk);
  EXPECT_EQ(header.pointCount, 512);
  return levels;
}

TEST(DefaultTables, EightInksInTableOrderAndNoInkOnWhite) {
  for (const bool matte : {false, true}) {
    for (const Page page : {Page::kRgb, Page::kCmyk}) {
      const LoadedTable table(matte, page);
      ASSERT_EQ(table.record().channels, 8);
      EXPECT_TRUE(std::equal(kTableCodes, kTableCodes + 8, table.record().channelCodes));
      // White: RGB's last node (255, 255, 255), CMYK's first (no ink asked for).
      const uint8_t* white = table.Node(page == Page::kRgb ? table.Nodes() - 1 : 0);
      EXPECT_EQ(std::count(white, white + 8, 0), 8) << "page " << int(page);
    }
  }
}

TEST(DefaultTables, EveryNodeKeepsTheInkLimit) {
  const int limit = ReadInkModelFile().inkLimit;
  ASSERT_GT(limit, 0);
  for (const bool matte : {false, true}) {
    for (const Page page : {Page::kRgb, Page::kCmyk}) {
      const LoadedTable table(matte, page);
      int worst = 0;
      for (int i = 0; i < table.Nodes(); ++i)
        worst = std::max(worst, std::accumulate(table.Node(i), table.Node(i) + 8, 0));
      EXPECT_LE(worst, limit) << "page " << int(page);
      // Solid black asks for more than any black alone could give: the limit is what holds it.
      EXPECT_GT(worst, 255);
    }
  }
}

// The ink model by a second route: the light that eight inks let through, each ink at the cover its
// dot sizes give at a point of the dot-size table (small, medium and large dots weighted by their
// cover). Ink amount a reads point 2a.
std::array<double, 3> PrintedAtPoints(const std::array<size_t, 8>& points, const LevelTable& dots,
                                      const InkModelFile& model, bool matte) {
  std::array<double, 3> light = {1, 1, 1};
  for (size_t i = 0; i < 8; ++i) {
    const LevelTriple& level = dots[points[i]];
    const double cover = (model.dotCover[0] * level.first + model.dotCover[1] * level.second +
                          model.dotCover[2] * level.third) /
                         4080;
    const auto& pass = matte && i == 5 ? model.matteBlack : model.pass[i];
    for (size_t c = 0; c < 3; ++c) light[c] *= 1 - cover * (1 - pass[c]);
  }
  return light;
}

std::array<double, 3> PrintedColour(const uint8_t* inks, const LevelTable& dots, const InkModelFile& model,
                                    bool matte) {
  std::array<size_t, 8> points{};
  for (size_t i = 0; i < 8; ++i) points[i] = 2 * size_t(inks[i]);
  return PrintedAtPoints(points, dots, model, matte);
}

double Mean(const std::array<double, 3>& light) {
  return (light[0] + light[1] + light[2]) / 3;
}

TEST(DefaultTables, RgbGraysPrintNeutralAndFollowTheInput) {
  const InkModelFile model = ReadInkModelFile();
  const LevelTable dots = ReadDotSizes(801);
  for (const bool matte : {false, true}) {
    const LoadedTable table(matte, Page::kRgb);
    const int n = table.Points();
    double previous = -1;
    for (int k = 0; k < n; ++k) {
      const std::array<double, 3> light = PrintedColour(table.Node((k * n + k) * n + k), dots, model, matte);
      const double mean = (light[0] + light[1] + light[2]) / 3;
      SCOPED_TRACE(testing::Message() << "matte " << matte << " gray knot " << k);
      EXPECT_LT(*std::max_element(light.begin(), light.end()) - *std::min_element(light.begin(), light.end()),
                0.02);
      // Input 0 is the model's black point (18 of 255), input 255 paper; between them the print
      // keeps to the input within 3 % of full scale.
      const double input = table.record().axisPoints[0][k] / 255.0;
      EXPECT_NEAR(mean, 18.0 / 255 + (1 - 18.0 / 255) * input, 0.03);
      EXPECT_GT(mean, previous);
      previous = mean;
    }
  }
}

// The primaries, the secondaries and gray along the RGB table's knots, from paper to the full colour
// and on to black: the print darkens at every knot. Halfway between two knots the halftone prints
// the mean of their ink amounts, which must print within a level of the mean of their tones, or a
// band shows wherever a hand-over or the ink limit turns.
TEST(DefaultTables, ColoursDarkenSmoothlyFromPaperToBlack) {
  const InkModelFile model = ReadInkModelFile();
  const LevelTable dots = ReadDotSizes(801);
  static constexpr int kColours[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
  for (const bool matte : {false, true}) {
    const LoadedTable table(matte, Page::kRgb);
    const int n = table.Points();
    for (const auto& colour : kColours) {
      // Knot by knot: the channels the colour lacks close in from paper, then all of them fall.
      std::vector<const uint8_t*> path;
      for (int k = n - 1; k >= 0; --k) {
        const int i = colour[0] ? n - 1 : k, j = colour[1] ? n - 1 : k, l = colour[2] ? n - 1 : k;
        path.push_back(table.Node((i * n + j) * n + l));
      }
      for (int k = n - 2; k >= 0; --k) {
        path.push_back(table.Node(((colour[0] * k) * n + colour[1] * k) * n + colour[2] * k));
      }
      for (size_t s = 1; s < path.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "matte " << matte << " colour " << colour[0] << colour[1]
                                        << colour[2] << " step " << s);
        const double before = Mean(PrintedColour(path[s - 1], dots, model, matte));
        const double after = Mean(PrintedColour(path[s], dots, model, matte));
        EXPECT_LE(after, before + 0.1 / 255);  // whole ink amounts may leave a knot level with the last
        std::array<size_t, 8> halfway{};
        for (size_t i = 0; i < 8; ++i) halfway[i] = size_t(path[s - 1][i]) + path[s][i];
        EXPECT_NEAR(Mean(PrintedAtPoints(halfway, dots, model, matte)), (before + after) / 2, 1.0 / 255);
      }
    }
  }
}

TEST(DefaultTables, CmykBlackAlonePrintsNeutralAndDarkens) {
  const InkModelFile model = ReadInkModelFile();
  const LevelTable dots = ReadDotSizes(801);
  for (const bool matte : {false, true}) {
    const LoadedTable table(matte, Page::kCmyk);
    const int n = table.Points();
    double previous = 2;
    // Nodes (0, 0, 0, k): black is the fastest axis.
    for (int k = 0; k < n; ++k) {
      const std::array<double, 3> light = PrintedColour(table.Node(k), dots, model, matte);
      const double mean = (light[0] + light[1] + light[2]) / 3;
      EXPECT_LT(*std::max_element(light.begin(), light.end()) - *std::min_element(light.begin(), light.end()),
                0.02)
          << "matte " << matte << " knot " << k;
      EXPECT_LT(mean, previous) << "matte " << matte << " knot " << k;
      previous = mean;
    }
  }
}

TEST(DefaultTables, GrayPagesHaveTheirOwnBlackRampWithManyKnots) {
  for (const bool matte : {false, true}) {
    const LoadedTable table(matte, Page::kGray);
    ASSERT_EQ(table.record().channels, 1);
    EXPECT_EQ(table.record().channelCodes[0], 0);
    const int n = table.Points();
    EXPECT_GE(n, 33);
    int previous = 256;
    for (int k = 0; k < n; ++k) {
      const int black = *table.Node((k * n + k) * n + k);
      if (k == 0) {
        EXPECT_EQ(black, 255);
      }
      if (k == n - 1) {
        EXPECT_EQ(black, 0);
      }
      EXPECT_LT(black, previous) << "knot " << k;
      previous = black;
    }
  }
}

TEST(DefaultTables, DotSizesFillTheCellsOnceAndHandLargeDotsOverLate) {
  const LevelTable two = ReadDotSizes(801);
  const LevelTable one = ReadDotSizes(802);
  EXPECT_EQ(two, ReadDotSizes(811));
  EXPECT_EQ(one, ReadDotSizes(812));
  const InkModelFile model = ReadInkModelFile();
  for (const LevelTable* table : {&two, &one}) {
    EXPECT_EQ((*table)[0], (LevelTriple{0, 0, 0}));
    EXPECT_EQ((*table)[510], (LevelTriple{0, 0, 4080}));
    EXPECT_EQ((*table)[511], (LevelTriple{0, 0, 4080}));
    double previous = -1;
    for (int p = 0; p < 510; ++p) {
      const LevelTriple& l = (*table)[size_t(p)];
      EXPECT_LE(l.first + l.second + l.third, 4079) << p;
      const double cover =
          model.dotCover[0] * l.first + model.dotCover[1] * l.second + model.dotCover[2] * l.third;
      // An amount covers its own share of the cell, so that tables may be resampled in amounts.
      EXPECT_NEAR(cover / 4080, p / 510.0, 0.001) << p;
      // Even points are what whole ink amounts read; a 1-bit level may repeat after rounding.
      if (p % 2 == 0) {
        EXPECT_TRUE(table == &two ? cover > previous : cover >= previous) << p;
        previous = cover;
      }
    }
  }
  // 1 bit: one dot size, the ramp in the large column, with the cover of the 2-bit sizes.
  for (int p = 0; p < 512; ++p) {
    const LevelTriple& a = two[size_t(p)];
    const LevelTriple& b = one[size_t(p)];
    EXPECT_EQ(b.first + b.second, 0);
    const double cover =
        model.dotCover[0] * a.first + model.dotCover[1] * a.second + model.dotCover[2] * a.third;
    EXPECT_NEAR(b.third, cover, 1.0) << p;
  }
  const auto firstLarge =
      std::find_if(two.begin(), two.end(), [](const LevelTriple& l) { return l.third > 0; });
  ASSERT_NE(firstLarge, two.end());
  EXPECT_GE(firstLarge->second, 4080 * 3 / 10);
  EXPECT_GE(firstLarge - two.begin(), 200);
}

int32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
int LE16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}

// A quarter of the cells by the lowest thresholds, counted in 16 x 16 windows across the tile: a
// blue-noise screen spreads them evenly, where white noise would vary by about 7 and reach 17 in
// some window.
void ExpectEvenQuarter(const std::vector<int>& values, int width, int height, int quarter) {
  for (int wy = 0; wy < height; wy += 16) {
    for (int wx = 0; wx < width; wx += 16) {
      int count = 0;
      for (int y = wy; y < wy + 16; ++y) {
        for (int x = wx; x < wx + 16; ++x) count += values[size_t(y * width + x)] < quarter;
      }
      EXPECT_NEAR(count, 64, 8) << wx << ", " << wy;
    }
  }
}

TEST(DefaultScreens, ColourMatricesHoldEveryThresholdOnceByRank) {
  for (const int number : {701, 702, 703, 704}) {
    SCOPED_TRACE(number);
    const std::vector<uint8_t> b = ReadUnpacked(false, Page::kRgb, number);
    EXPECT_EQ(ReadBlock(false, Page::kRgb, number), ReadBlock(false, Page::kCmyk, number));
    ASSERT_GE(b.size(), 132u);
    EXPECT_EQ(uint32_t(LE32(b, 4)), 0x472EF9CFu);
    EXPECT_EQ(b[8], 3);
    EXPECT_EQ(b[9], 2);
    EXPECT_EQ(b[22] + b[23], 2);
    EXPECT_EQ(b[25], 0);
    const int header = LE16(b, 10);
    const int width = LE16(b, 12);
    const int height = LE16(b, 14);
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 128);
    ASSERT_EQ(b.size(), size_t(header) + 2 * size_t(width * height));
    std::vector<int> values(size_t(width * height));
    for (size_t i = 0; i < values.size(); ++i) values[i] = LE16(b, size_t(header) + 2 * i);
    // Rank r of the N cells has the threshold r * 4080 / N, so level L fires exactly the first
    // L * N / 4080 cells, rounded up.
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const int64_t cells = int64_t(values.size());
    for (int64_t r = 0; r < cells; ++r) ASSERT_EQ(sorted[size_t(r)], r * 4080 / cells) << r;
    ExpectEvenQuarter(values, width, height, 1020);
  }
}

TEST(DefaultScreens, GrayMatricesArePermutationsOfTheirLevels) {
  for (const int number : {601, 602, 603, 604}) {
    SCOPED_TRACE(number);
    const std::vector<uint8_t> b = ReadUnpacked(false, Page::kGray, number);
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(uint32_t(LE32(b, 4)), 0x472EF9CFu);
    const int levels = LE32(b, 16);
    const int width = LE32(b, 20);
    const int height = LE32(b, 24);
    EXPECT_EQ(levels, width * height);
    EXPECT_LE(levels, 65535);
    EXPECT_TRUE(width > 0 && (width & (width - 1)) == 0);
    ASSERT_EQ(b.size(), 32 + 2 * size_t(width) * size_t(height));
    std::vector<int> values(size_t(width * height));
    for (size_t i = 0; i < values.size(); ++i) values[i] = LE16(b, 32 + 2 * i);
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < levels; ++i) ASSERT_EQ(sorted[size_t(i)], i);
    ExpectEvenQuarter(values, width, height, levels / 4);
  }
}

// The first sixty-fourth of the thresholds, laid out the way the colour halftone tiles its matrix
// (each horizontal repeat two rows lower): no two of its dots come closer across a tile's edge
// than inside it, so no seam shows.
TEST(DefaultScreens, ColourMatricesTileWithoutASeam) {
  const struct {
    int number;
    double across;  // pitch across relative to the pitch down
  } kMatrices[] = {{701, 1.0}, {702, 0.5}, {703, 0.25}, {704, 2.0}};
  for (const auto& m : kMatrices) {
    const std::vector<uint8_t> b = ReadUnpacked(false, Page::kRgb, m.number);
    const int header = LE16(b, 10);
    const int width = LE16(b, 12);
    const int height = LE16(b, 14);
    std::vector<std::pair<int, int>> dots;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 2 * width; ++x) {
        const int row = (y + 2 * (x / width)) % height;
        if (LE16(b, size_t(header) + 2 * size_t(row * width + x % width)) < 4080 / 64)
          dots.emplace_back(x, y);
      }
    }
    double inside = 1e9, across = 1e9;
    for (size_t i = 0; i < dots.size(); ++i) {
      for (size_t j = i + 1; j < dots.size(); ++j) {
        const double dx = (dots[i].first - dots[j].first) * m.across;
        const double dy = dots[i].second - dots[j].second;
        const double d = std::sqrt(dx * dx + dy * dy);
        const bool seam = (dots[i].first < width) != (dots[j].first < width);
        (seam ? across : inside) = std::min(seam ? across : inside, d);
      }
    }
    EXPECT_GE(across, 0.95 * inside) << m.number;
  }
}

}  // namespace
}  // namespace korvane::imgdata_test
