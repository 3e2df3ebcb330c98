// A gray job through both handles: colour type 0 from packed blocks, then halftone kind 0 with the
// colour result, screening flat patches. Paper (engine input 255) must stay blank and the dots
// must follow the table's black channel.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/handles.h"
#include "pack_encoder.h"
#include "support/blocks.h"

namespace korvane::imaging {
namespace {

using test_support::ChunkedLut;
using test_support::Text;

constexpr int kWidth = 1024;
constexpr int kLines = 64;

const char kGraySelection[] =
    "//510\n// gray\n"
    "lut c1 c2 cg corr cSMB-ID mSMB-ID ht screen media h v doc mode OUT_BIT\n"
    "2000 -1 -1 -1 0 120 120 100 ED Plain 720 720 D0 0 1 0 0 0 0 0 0 0 0 0 0 0\n"
    "//\nNone ED\nPlain\nD0 D1 D2 D3 D4 D5 D6\nD0\n0\n";

// One ink, black; its amount falls from 255 to 0 along the gray diagonal.
std::vector<uint8_t> GrayTable() {
  const std::vector<uint8_t> points = {0, 64, 128, 192, 255};
  ChunkedLut lut;
  lut.AddPair("mdbg", 100, 100);
  lut.AddGamma(180);
  lut.AddClut(3, 1, 3, points, {0}, [&](int p, int) {
    const int sum = points[p / 25] + points[p / 5 % 5] + points[p % 5];
    return static_cast<uint8_t>(255 - sum / 3);
  });
  return lut.Bytes();
}

// One bit per dot: the ramp sits in the large column.
std::vector<uint8_t> Levels() {
  return test_support::SharedLevels([](int i) { return LevelTriple{0, 0, i}; });
}

TEST(GrayChain, PaperStaysBlankAndDotsFollowTheTable) {
  // The stage hands the job's gamma 1.8, which a table made for 1.8 leaves as it is.
  const int32_t gamma = 180;
  const ResourceDirectory resources{1, {{kResGamma, &gamma}}};
  EngineCreateRecord create{};
  create.documentType = kDocumentType4;
  create.resources = &resources;
  BandRecord band{};
  band.screenMode = 1;
  band.pixelLayout = kLayoutGray;
  band.inkSystem = kInkOneBlack;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 1;
  band.pixelCount = kWidth;
  band.extendedParam = 1;
  band.version = kBandVersionStage;

  ColourHandle* colour = nullptr;
  int32_t next = 0;
  ASSERT_EQ(ImgColourCreate(&create, &band, 0, &next, &colour), kImgOk);
  ASSERT_EQ(ImgColourLoadPacked(colour, PackBlock(Text(kGraySelection)), &next), kImgOk);
  ASSERT_EQ(next, 2000);
  ASSERT_EQ(ImgColourLoadPacked(colour, PackBlock(GrayTable()), &next), kImgOk);
  ASSERT_EQ(next, kNoMoreBlocks);
  const ColourList colours{ImgColourGetInfo(colour), nullptr};

  HalftoneHandle* halftone = nullptr;
  ASSERT_EQ(ImgHalftoneCreate(&band, &colours, 0, &next, &halftone), kImgOk);
  ASSERT_EQ(halftone->kind, kHalftoneKind0);
  EXPECT_EQ(next, 100);
  for (const std::vector<uint8_t>& block :
       {test_support::BlockIds({5, 10, 10, 10, 10}), test_support::ScatteredMatrix(), Levels()}) {
    ASSERT_NE(next, kNoMoreBlocks);
    ASSERT_EQ(ImgHalftoneLoadPacked(halftone, PackBlock(block), &next), kImgOk);
  }
  EXPECT_EQ(next, kNoMoreBlocks);

  const int bytes = (kWidth + 7) / 8;
  for (const int v : {0, 64, 128, 192, 255}) {
    std::vector<uint8_t> input(2 * kWidth, static_cast<uint8_t>(v));
    std::vector<uint8_t> output(2 * bytes);
    int64_t dots = 0;
    for (int y = 0; y < kLines; y += 2) {
      const uint8_t* in[2] = {input.data(), input.data() + kWidth};
      uint8_t* out[2] = {output.data(), output.data() + bytes};
      ASSERT_EQ(ImgHalftoneProcessLines(halftone, in, out, bytes, 0, kWidth, 0, 2, y, 0, 0), kImgOk);
      for (const uint8_t b : output) dots += __builtin_popcount(b);
    }
    const double share = static_cast<double>(dots) / (double(kWidth) * kLines);
    if (v == 255) {
      EXPECT_EQ(dots, 0);
    } else {
      EXPECT_NEAR(share, (255 - v) / 255.0, 0.005) << v;
    }
  }
  EXPECT_EQ(ImgHalftoneDestroy(halftone), kImgOk);
  EXPECT_EQ(ImgColourDestroy(colour), kImgOk);
}

}  // namespace
}  // namespace korvane::imaging
