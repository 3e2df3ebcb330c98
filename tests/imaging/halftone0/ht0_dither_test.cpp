// Method 10: colour pixels to four 2-bit planes by ordered dither.
#include <gtest/gtest.h>

#include <memory>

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

std::vector<uint8_t> GridBlock() {
  ByteWriter out;
  out.LE16(32);
  for (int i = 0; i < 32; ++i) out.U8(static_cast<uint8_t>(i == 31 ? 255 : 8 * i));
  return out.Take();
}

struct DitherJob {
  BandRecord band{};
  FlatInkTable table;
  void* context = nullptr;
  explicit DitherJob(std::array<uint8_t, 4> inks, const std::vector<uint8_t>& levels) : table(inks) {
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
    EXPECT_EQ(Ht0LoadBlock(context, GridBlock(), &next), kImgOk);
    EXPECT_EQ(next, 10);
    EXPECT_EQ(Ht0LoadBlock(context, ScatteredMatrix(), &next), kImgOk);
    EXPECT_EQ(next, 120);
    EXPECT_EQ(Ht0LoadBlock(context, levels, &next), kImgOk);
    EXPECT_EQ(next, kNoMoreBlocks);
  }
  ~DitherJob() { EXPECT_EQ(Ht0Destroy(context), kImgOk); }
  Kind0HalftoneContext& Context() { return *static_cast<Kind0HalftoneContext*>(context); }
};

TEST(Ht0Dither, GridWeightsFollowThePositionsOfTheGridBlock) {
  DitherJob job({0, 0, 0, 0}, Type3Levels([](int i) { return LevelTriple{i / 4, i / 4, i / 4}; }));
  // The weight buffer lies inside the work area; pairs are {grid index, weight}.
  const auto* pairs = static_cast<const uint8_t*>(job.Context().buffers[kHt0BufGridWeights].pointer);
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(pairs[2 * 4], 0);
  EXPECT_EQ(pairs[2 * 4 + 1], 127);
  EXPECT_EQ(pairs[2 * 8], 1);
  EXPECT_EQ(pairs[2 * 8 + 1], 255);
  EXPECT_EQ(pairs[2 * 248], 30);
  EXPECT_EQ(pairs[2 * 248 + 1], 119);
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
