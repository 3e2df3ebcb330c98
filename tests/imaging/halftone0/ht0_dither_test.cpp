// Method 10: colour pixels to four 2-bit planes by ordered dither.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "base/byte_writer.h"
#include "ht0_fixture.h"
#include "imaging/common/engines.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging::test {
namespace {

// A four-channel table that asks for the same inks everywhere.
struct FlatInkTable {
  ColourInfoRecord info{};
  std::vector<uint8_t> grid;
  explicit FlatInkTable(std::array<uint8_t, 4> inks) {
    info.channels = 4;
    for (int a = 0; a < 3; ++a) {
      info.gridCounts[a] = 2;
      info.axisPoints[a][0] = 0;
      info.axisPoints[a][1] = 255;
    }
    info.gridCounts[3] = 1;
    for (int node = 0; node < 8; ++node) grid.insert(grid.end(), inks.begin(), inks.end());
    info.gridData = grid.data();
    info.firstHalftoneBlock = 100;
    info.smbId = 120;
  }
};

// The grid block: LE16 32 and the 32 positions that every input axis shares.
std::vector<uint8_t> GridBlock(const std::array<uint8_t, 32>& positions) {
  ByteWriter out;
  out.LE16(32);
  for (const uint8_t p : positions) out.U8(p);
  return out.Take();
}
// 0, 8, 16, ..., 240 and 255.
std::array<uint8_t, 32> EvenGrid() {
  std::array<uint8_t, 32> p{};
  for (int k = 0; k < 32; ++k) p[k] = static_cast<uint8_t>(k == 31 ? 255 : 8 * k);
  return p;
}
// Steps that widen from 1 to 15: k + 224 k^2 / 961 runs from 0 to 31 + 224 = 255.
std::array<uint8_t, 32> WideningGrid() {
  std::array<uint8_t, 32> p{};
  for (int k = 0; k < 32; ++k) p[k] = static_cast<uint8_t>(k + 224 * k * k / 961);
  return p;
}
std::vector<uint8_t> GridBlock() {
  return GridBlock(EvenGrid());
}

struct DitherJob {
  BandRecord band{};
  FlatInkTable table;
  void* context = nullptr;
  DitherJob(std::array<uint8_t, 4> inks, const std::vector<uint8_t>& levels,
            const std::vector<uint8_t>& grid = GridBlock())
      : table(inks) {
    band.screenMode = 1;
    band.pixelLayout = kLayoutXrgb4;
    band.inkSystem = kInkFourPlaneDither;
    band.resolutionX = band.resolutionY = 720;
    band.outBit = 2;
    band.pixelCount = 256;
    band.version = kBandVersionStage;
    const EngineInfoList engines{&table.info, nullptr};
    int32_t next = 0;
    EXPECT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgOk);
    EXPECT_EQ(Ht0LoadBlock(context, BlockIds({5, 10, 10, 10, 10}), &next), kImgOk);
    EXPECT_EQ(next, 5);
    EXPECT_EQ(Ht0LoadBlock(context, grid, &next), kImgOk);
    EXPECT_EQ(next, 10);
    EXPECT_EQ(Ht0LoadBlock(context, ScatteredMatrix(), &next), kImgOk);
    EXPECT_EQ(next, 120);
    EXPECT_EQ(Ht0LoadBlock(context, levels, &next), kImgOk);
    EXPECT_EQ(next, kNoMoreBlocks);
  }
  ~DitherJob() { EXPECT_EQ(Ht0Destroy(context), kImgOk); }
  Kind0HalftoneContext& Context() { return *static_cast<Kind0HalftoneContext*>(context); }
};

// The grid interpolation table worked from its rule: walking the levels with k the index of the next
// grid position, a level on p[k] takes {k, 255} and moves k on; a level between p[k - 1] and p[k]
// takes {k - 1, (p[k] - i) x 255 / (p[k] - p[k - 1])}, the weight of the lower grid point.
std::vector<std::pair<int, int>> GridWeights(const std::array<uint8_t, 32>& p) {
  std::vector<std::pair<int, int>> pairs;
  int k = 0;
  for (int i = 0; i < 256; ++i) {
    if (k < 32 && i == p[k]) {
      pairs.emplace_back(k, 255);
      ++k;
    } else {
      pairs.emplace_back(k - 1, (p[k] - i) * 255 / (p[k] - p[k - 1]));
    }
  }
  return pairs;
}

TEST(Ht0Dither, GridWeightsFollowThePositionsOfTheGridBlock) {
  // On the even grid, level 4 lies half-way from 0 to 8: {0, 4 x 255 / 8 = 127.5 -> 127}; level 8
  // is grid point 1: {1, 255}; level 248 lies between 240 and 255: {30, 7 x 255 / 15 = 119}.
  const std::vector<std::pair<int, int>> even = GridWeights(EvenGrid());
  ASSERT_EQ(even[4], std::make_pair(0, 127));
  ASSERT_EQ(even[8], std::make_pair(1, 255));
  ASSERT_EQ(even[248], std::make_pair(30, 119));
  // The widening grid starts 0, 1, 2, 5, 7 (3 + 2016 / 961 = 3 + 2, 4 + 3584 / 961 = 4 + 3): level 3
  // lies between 2 and 5, {2, 2 x 255 / 3 = 170}, level 4 {2, 85}; level 5 is grid point 3; level 6
  // lies half-way from 5 to 7, {3, 127}.
  const std::vector<std::pair<int, int>> widening = GridWeights(WideningGrid());
  ASSERT_EQ(widening[3], std::make_pair(2, 170));
  ASSERT_EQ(widening[4], std::make_pair(2, 85));
  ASSERT_EQ(widening[5], std::make_pair(3, 255));
  ASSERT_EQ(widening[6], std::make_pair(3, 127));

  for (const auto& [grid, want] :
       {std::make_pair(EvenGrid(), even), std::make_pair(WideningGrid(), widening)}) {
    DitherJob job({0, 0, 0, 0}, Type3Levels([](int i) {
                    return LevelTriple{i / 4, i / 4, i / 4};
                  }),
                  GridBlock(grid));
    // The weight buffer lies inside the work area; pairs are {grid index, weight}.
    const auto* pairs = static_cast<const uint8_t*>(job.Context().buffers[kHt0BufGridWeights].pointer);
    ASSERT_NE(pairs, nullptr);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(pairs[2 * i], want[i].first) << "level " << i << ", grid ending " << int{grid[30]};
      EXPECT_EQ(pairs[2 * i + 1], want[i].second) << "level " << i << ", grid ending " << int{grid[30]};
    }
  }
}

TEST(Ht0Dither, EachPlaneCoversWhatItsInkAsksForAndWhitePrintsNothing) {
  // Amount a prints a / 4 of each dot size, each threshold a / 4 x 4096 / 255.
  DitherJob job({200, 100, 60, 0}, Type3Levels([](int i) { return LevelTriple{i / 4, i / 4, i / 4}; }));
  for (const bool white : {false, true}) {
    std::vector<uint8_t> input(4 * 256, 0);
    for (int x = 0; x < 256; ++x) input[4 * x + 1] = input[4 * x + 2] = input[4 * x + 3] = white ? 255 : 128;
    std::vector<uint8_t> output(4 * 64);
    std::array<std::array<int, 4>, 4> counts{};
    for (int y = 0; y < 64; ++y) {
      const uint8_t* in[1] = {input.data()};
      uint8_t* out[1] = {output.data()};
      ASSERT_EQ(Ht0ProcessLines(job.context, in, out, 64, 0, 256, 0, 1, y, 0, 0), kImgOk);
      for (int p = 0; p < 4; ++p) {
        for (int x = 0; x < 256; ++x) ++counts[p][(output[64 * p + x / 4] >> (6 - 2 * (x % 4))) & 3];
      }
    }
    const double pixels = 256.0 * 64;
    const int amounts[4] = {200, 100, 60, 0};
    for (int p = 0; p < 4; ++p) {
      // On a matrix holding every value once, each size covers exactly its threshold's share.
      const double share = white ? 0 : (amounts[p] / 4) * 4096 / 255 / 4096.0;
      for (int code = 1; code < 4; ++code)
        EXPECT_DOUBLE_EQ(counts[p][code] / pixels, share) << p << " " << code;
    }
  }
}

TEST(Ht0Dither, PlaneTwoPrintsTheUnionOfALinePairAndTheStartBitIsKept) {
  DitherJob job({200, 100, 60, 30}, Type3Levels([](int i) { return LevelTriple{i / 4, i / 4, i / 4}; }));
  std::vector<uint8_t> input(2 * 4 * 256, 128);
  std::vector<uint8_t> output(2 * 4 * 64, 0xC0);  // pixel 0 of every row holds code 3 beforehand
  const uint8_t* in[2] = {input.data(), input.data() + 4 * 256};
  uint8_t* out[2] = {output.data(), output.data() + 4 * 64};
  ASSERT_EQ(Ht0ProcessLines(job.context, in, out, 64, 1, 255, 0, 2, 0, 0, 0), kImgOk);
  for (int line = 0; line < 2; ++line) {
    for (int p = 0; p < 4; ++p) EXPECT_EQ(out[line][64 * p] & 0xC0, 0xC0) << line << " " << p;
  }
  int dots = 0;
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(out[0][128 + x], out[1][128 + x]) << x;
    dots += out[0][128 + x] != 0;
  }
  EXPECT_GT(dots, 0);
  // The other planes are each line's own.
  EXPECT_NE(std::vector<uint8_t>(out[0], out[0] + 64), std::vector<uint8_t>(out[1], out[1] + 64));
}

TEST(Ht0Dither, OnlyAPositiveShiftMovesTheLevels) {
  // Level 200 asks for 50 of each size (16-bit samples 100 and 200 with shift 1, or 8-bit 50 with
  // a negative shift, which leaves them alone). On 4,096 cells s(50) = 50 x 4096 / 255 = 803, so
  // any dot lies below 3 x 803 = 2409, medium or larger below 1606 and large below 803.
  for (const int16_t shift : {int16_t{-1}, int16_t{1}}) {
    SCOPED_TRACE(shift);
    std::vector<uint8_t> levels = Type3Levels([](int i) { return LevelTriple{i / 4, i / 4, i / 4}; });
    if (shift == 1) {
      ByteWriter out;
      for (int b = 0; b < 32; ++b) out.U8(levels[b]);
      for (int i = 0; i < 3 * 256; ++i) out.LE16(static_cast<uint16_t>(2 * levels[32 + i]));
      out.Fill(0, 10);
      levels = out.Take();
      levels[20] = 16;
    }
    levels[22] = static_cast<uint8_t>(shift & 0xFF);
    levels[23] = static_cast<uint8_t>((shift >> 8) & 0xFF);
    DitherJob job({0, 0, 0, 0}, levels);
    const auto* words = static_cast<const uint32_t*>(job.Context().buffers[kHt0BufDitherWork].pointer);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[200], 803u | 1606u << 16);  // word 1
    EXPECT_EQ(words[256 + 200], 2409u);         // word 2
    EXPECT_EQ(words[512 + 200], 50u | 150u << 16);
  }
}

TEST(Ht0Dither, LevelThresholdsMayNotPassSixteenBits) {
  // A 256 x 256 matrix makes s(255) = 65536, past what a threshold can hold.
  FlatInkTable table({0, 0, 0, 0});
  BandRecord band{};
  band.screenMode = 1;
  band.pixelLayout = kLayoutXrgb4;
  band.inkSystem = kInkFourPlaneDither;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 2;
  band.pixelCount = 64;
  const EngineInfoList engines{&table.info, nullptr};
  void* context = nullptr;
  int32_t next = 0;
  ASSERT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgOk);
  ASSERT_EQ(Ht0LoadBlock(context, BlockIds({5, 10, 10, 10, 10}), &next), kImgOk);
  ASSERT_EQ(Ht0LoadBlock(context, GridBlock(), &next), kImgOk);
  std::vector<uint8_t> matrix(4 + 2 * 65536, 0);
  matrix[0] = matrix[1] = 0xFF;
  ASSERT_EQ(Ht0LoadBlock(context, matrix, &next), kImgOk);
  EXPECT_EQ(Ht0LoadBlock(context, Type3Levels([](int i) {
                           return LevelTriple{0, 0, i};
                         }),
                         &next),
            kImgBadData);
  EXPECT_EQ(Ht0Destroy(context), kImgOk);
}

}  // namespace
}  // namespace korvane::imaging::test
