// RGB and CMYK jobs through both handles: colour type 0 from packed blocks, then halftone kind 1, which
// resamples the colour table onto its own grid. White must print nothing and a flat colour what its
// table asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/common/handles.h"
#include "pack_encoder.h"
#include "support/blocks.h"

namespace korvane::imaging {
namespace {

using test_support::ChunkedLut;
using test_support::PutLE16;
using test_support::Text;

constexpr int32_t kWidth = 128;
constexpr int32_t kBpr = kWidth / 4;

// Screen mode 3 (ordered dither on every plane) is the third name of the halftone list.
const char kColourSelection[] =
    "//510\n// colour\n"
    "lut c1 c2 cg corr cSMB-ID mSMB-ID ht screen media h v doc mode OUT_BIT\n"
    "1000 -1 -1 -1 0 801 801 100 OD Plain 720 720 D4 0 2 0 0 0 0 0 0 0 0 0 0 0\n"
    "//\nNone ED S2 OD\nPlain\nD0 D1 D2 D3 D4 D5 D6\nD0\n0\n";

// Eight inks; every node asks for 96 of each but the white one (RGB 255, 255, 255 or CMYK all 0),
// which asks for none.
std::vector<uint8_t> ColourTable(bool cmyk) {
  ChunkedLut lut;
  lut.AddPair("cdbg", 100, 100);
  lut.AddGamma(180);
  const int white = cmyk ? 0 : 7;
  lut.AddClut(cmyk ? 4 : 3, 8, 3, {0, 255}, {1, 4, 2, 5, 3, 0, 7, 11},
              [white](int p, int) { return uint8_t(p == white ? 0 : 96); });
  return lut.Bytes();
}

std::vector<uint8_t> MatrixBlock() {
  const int32_t side = 16;
  const int32_t header = 132;
  std::vector<uint8_t> b(static_cast<size_t>(header + 2 * side * side));
  PutLE16(b, 4, 0xf9cf);
  PutLE16(b, 6, 0x472e);
  b[8] = 3, b[9] = 2, b[22] = 2;
  PutLE16(b, 10, header);
  PutLE16(b, 12, side);
  PutLE16(b, 14, side);
  for (int32_t i = 0; i < side * side; ++i)
    PutLE16(b, size_t(header + 2 * i), ((i * 167) & 255) * 4079 / 255);
  return b;
}

// Level i asks for 8 i of 4080 of any dot.
std::vector<uint8_t> DotSizeBlock() {
  std::vector<uint8_t> b(32 + 512 * 6);
  b[8] = 3;
  PutLE16(b, 16, 3);
  PutLE16(b, 18, 512);
  PutLE16(b, 20, 16);
  PutLE16(b, 22, 4);
  for (int32_t i = 0; i < 512; ++i) {
    const int32_t any = std::min(8 * i, 4080);
    PutLE16(b, size_t(32 + 6 * i), uint32_t(any / 2));
    PutLE16(b, size_t(32 + 6 * i + 2), uint32_t(any / 4));
    PutLE16(b, size_t(32 + 6 * i + 4), uint32_t(any - any / 2 - any / 4));
  }
  return b;
}

void RunChain(bool cmyk) {
  const int32_t gamma = 180;
  const ResourceDirectory resources{1, {{kResGamma, &gamma}}};
  EngineCreateRecord create{};
  create.documentType = kDocumentType4;
  create.resources = &resources;
  BandRecord band{};
  band.screenMode = 3;
  band.pixelLayout = cmyk ? kLayoutCmyk4 : kLayoutXrgb4;
  band.inkSystem = kInkEightInks;
  band.resolutionX = band.resolutionY = 720;
  band.outBit = 2;
  band.pixelCount = kWidth;
  band.version = kBandVersionStage;

  ColourHandle* colour = nullptr;
  int32_t next = 0;
  ASSERT_EQ(ImgColourCreate(&create, &band, 0, &next, &colour), kImgOk);
  ASSERT_EQ(ImgColourLoadPacked(colour, PackBlock(Text(kColourSelection)), &next), kImgOk);
  ASSERT_EQ(next, 1000);
  ASSERT_EQ(ImgColourLoadPacked(colour, PackBlock(ColourTable(cmyk)), &next), kImgOk);
  ASSERT_EQ(next, kNoMoreBlocks);
  const ColourList colours{ImgColourGetInfo(colour), nullptr};

  HalftoneHandle* halftone = nullptr;
  ASSERT_EQ(ImgHalftoneCreate(&band, &colours, 0, &next, &halftone), kImgOk);
  ASSERT_EQ(halftone->kind, kHalftoneKind1);
  ASSERT_EQ(next, 100);
  ASSERT_EQ(ImgHalftoneLoadBlock(halftone, {}, &next), kImgOk);
  ASSERT_EQ(next, 701);
  ASSERT_EQ(ImgHalftoneLoadPacked(halftone, PackBlock(MatrixBlock()), &next), kImgOk);
  ASSERT_EQ(next, 801);
  ASSERT_EQ(ImgHalftoneLoadPacked(halftone, PackBlock(DotSizeBlock()), &next), kImgOk);
  ASSERT_EQ(next, kNoMoreBlocks);

  const uint8_t paper = cmyk ? 0 : 255;
  for (const uint8_t value : {paper, uint8_t(255 - paper)}) {
    std::vector<uint8_t> pixels(4 * kWidth, value);
    if (!cmyk) {
      for (int32_t x = 0; x < kWidth; ++x) pixels[size_t(4 * x)] = 0;
    }
    std::vector<uint8_t> row0(8 * kBpr), row1(8 * kBpr);
    int64_t dots[8] = {};
    for (int32_t y = 0; y < 16; y += 2) {
      const uint8_t* lines[2] = {pixels.data(), pixels.data()};
      uint8_t* rows[2] = {row0.data(), row1.data()};
      ASSERT_EQ(ImgHalftoneProcessLines(halftone, lines, rows, kBpr, 0, kWidth, 0, 2, y, 0, 0), kImgOk);
      for (int32_t p = 0; p < 8; ++p) {
        for (int32_t i = 0; i < kBpr; ++i) {
          for (const auto* row : {&row0, &row1}) {
            const uint8_t b = (*row)[size_t(p * kBpr + i)];
            for (int32_t s = 0; s < 8; s += 2) dots[p] += ((b >> s) & 3) != 0;
          }
        }
      }
    }
    for (int32_t p = 0; p < 8; ++p) {
      if (value == paper) {
        EXPECT_EQ(dots[p], 0) << p;
      } else {
        // Ink 96 is level 192 of 512, which asks for 1536 of 4080 of any dot.
        EXPECT_NEAR(dots[p] / (16.0 * kWidth), 1536.0 / 4080, 0.005) << p;
      }
    }
  }
  EXPECT_EQ(ImgHalftoneDestroy(halftone), kImgOk);
  EXPECT_EQ(ImgColourDestroy(colour), kImgOk);
}

TEST(ColourChain, RgbWhitePrintsNothingAndAFlatColourWhatItsTableAsks) {
  RunChain(false);
}
TEST(ColourChain, CmykWhitePrintsNothingAndAFlatColourWhatItsTableAsks) {
  RunChain(true);
}

}  // namespace
}  // namespace korvane::imaging
