// Every screen with the default data: each diffusion body, four inks and eight, and the ordered
// dither of every matrix put a flat patch within half a percent of full scale of what the
// dot-size table asks for. The halftone engine is driven as the halftone stage drives it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "imaging/common/handles.h"
#include "imaging/common/records.h"
#include "imaging/common/result_codes.h"
#include "page_tables.h"

namespace korvane::testing {
namespace {

using namespace korvane::imaging;

constexpr int32_t kInkFourInks = 1;  // cyan, magenta, yellow and black alone

struct Screen {
  int mode;  // index among the print modes: its resolution picks the body and the matrix
  int32_t inkSystem;
  int32_t screenMode;  // 1 diffuses the light planes, 3 dithers every plane
};

// The colour table channel of each plane: eight inks from two node words, four from one.
constexpr int kChannelOfPlane8[8] = {0, 2, 4, 5, 1, 3, 6, 7};
constexpr int kChannelOfPlane4[4] = {0, 1, 2, 3};

constexpr int kColumnWidth = 64, kInsetX = 16;  // pixels
constexpr int32_t kLines = 384, kSettle = 32;   // the first lines fill the error rows

class ScreenPatch : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenPatch, FlatPatchesTakeTheSharesOfTheirDotSizes) {
  const Screen screen = GetParam();
  const imgdata_test::PrintMode mode = imgdata_test::PrintModes()[static_cast<size_t>(screen.mode)];
  const RgbTable table(mode);
  const LevelTable dots = DotSizes(table);
  const std::vector<int> knots = table.KnotsOnTheEngineGrid();
  ASSERT_GE(knots.size(), 8u);
  const int32_t width = kColumnWidth * static_cast<int32_t>(knots.size());
  const int inks = screen.inkSystem == kInkEightInks ? 8 : 4;
  const int perByte = 8 / mode.bits;
  const int32_t bytesPerPlaneRow = (width + perByte - 1) / perByte;

  BandRecord band{};
  band.screenMode = screen.screenMode;
  band.modeNumber = mode.number;
  band.pixelLayout = kLayoutXrgb4;
  band.inkSystem = screen.inkSystem;
  band.resolutionX = mode.horizontal;
  band.resolutionY = mode.vertical;
  band.outBit = mode.bits;
  band.pixelCount = width;
  band.version = kBandVersionStage;
  const ColourList colours{table.result(), nullptr};
  HalftoneHandle* halftone = nullptr;
  int32_t next = 0;
  ASSERT_EQ(ImgHalftoneCreate(&band, &colours, 0, &next, &halftone), kImgOk);
  while (next != kNoMoreBlocks) {
    const std::vector<uint8_t> block =
        next == 0 ? std::vector<uint8_t>{} : imgdata_test::ReadBlock(false, imgdata_test::Page::kRgb, next);
    ASSERT_EQ(ImgHalftoneLoadPacked(halftone, block, &next), kImgOk);
  }

  std::vector<uint8_t> pixels(static_cast<size_t>(4 * width));
  for (int32_t x = 0; x < width; ++x)
    for (int c = 1; c < 4; ++c)
      pixels[static_cast<size_t>(4 * x + c)] =
          static_cast<uint8_t>(table.Axis(knots[static_cast<size_t>(x / kColumnWidth)]));
  std::vector<std::vector<uint8_t>> rows(2, std::vector<uint8_t>(static_cast<size_t>(8 * bytesPerPlaneRow)));
  // count[plane][column][code]
  std::vector<std::array<std::array<int64_t, 4>, 64>> count(static_cast<size_t>(inks));
  for (int32_t y = 0; y < kLines; y += 2) {
    const uint8_t* lines[2] = {pixels.data(), pixels.data()};
    uint8_t* out[2] = {rows[0].data(), rows[1].data()};
    ASSERT_EQ(ImgHalftoneProcessLines(halftone, lines, out, bytesPerPlaneRow, 0, width, 0, 2, y, 0, 0),
              kImgOk);
    if (y < kSettle) continue;
    for (int p = 0; p < inks; ++p) {
      for (const std::vector<uint8_t>& row : rows) {
        for (int32_t x = 0; x < width; ++x) {
          if (x % kColumnWidth < kInsetX || x % kColumnWidth >= kColumnWidth - kInsetX) continue;
          const uint8_t byte = row[static_cast<size_t>(p * bytesPerPlaneRow + x / perByte)];
          const int shift = 8 - mode.bits * (x % perByte + 1);
          ++count[static_cast<size_t>(p)][static_cast<size_t>(x / kColumnWidth)]
                 [static_cast<size_t>((byte >> shift) & ((1 << mode.bits) - 1))];
        }
      }
    }
  }
  EXPECT_EQ(ImgHalftoneDestroy(halftone), kImgOk);

  const double cells = double{kLines - kSettle} * (kColumnWidth - 2 * kInsetX);
  for (size_t column = 0; column < knots.size(); ++column) {
    const uint8_t* asked = table.Gray(knots[column]);
    for (int p = 0; p < inks; ++p) {
      const int channel = inks == 8 ? kChannelOfPlane8[p] : kChannelOfPlane4[p];
      const Shares want = Shares::Asked(dots, asked[channel]);
      const std::array<int64_t, 4>& c = count[static_cast<size_t>(p)][column];
      // One bit a dot: the one size carries the large column.
      const Shares got = mode.bits == 1 ? Shares{{want.part[0], want.part[1], double(c[1]) / cells}}
                                        : Shares{{double(c[1] + c[2] + c[3]) / cells,
                                                  double(c[2] + c[3]) / cells, double(c[3]) / cells}};
      for (size_t s = 0; s < 3; ++s) {
        EXPECT_NEAR(got.part[s], want.part[s], 0.005)
            << "gray " << table.Axis(knots[column]) << " plane " << p << " value " << int{asked[channel]}
            << " size " << s;
      }
    }
  }
}

// Modes 360x360 .. 2880x1440 by index: 2 (1:1), 5 (1:2), 3 (2:1), 4 (4:1), 6 (2:1, one bit).
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenPatch,
    ::testing::Values(Screen{2, kInkEightInks, 1}, Screen{2, kInkFourInks, 1}, Screen{5, kInkEightInks, 1},
                      Screen{5, kInkFourInks, 1}, Screen{3, kInkEightInks, 1}, Screen{3, kInkFourInks, 1},
                      Screen{4, kInkEightInks, 1}, Screen{4, kInkFourInks, 1}, Screen{6, kInkEightInks, 1},
                      Screen{6, kInkFourInks, 1}, Screen{2, kInkEightInks, 3}, Screen{5, kInkEightInks, 3},
                      Screen{3, kInkEightInks, 3}, Screen{4, kInkEightInks, 3}, Screen{6, kInkEightInks, 3}),
    [](const ::testing::TestParamInfo<Screen>& info) {
      const imgdata_test::PrintMode m = imgdata_test::PrintModes()[static_cast<size_t>(info.param.mode)];
      return "dpi" + std::to_string(m.horizontal) + "x" + std::to_string(m.vertical) + "_inks" +
             std::to_string(info.param.inkSystem == kInkEightInks ? 8 : 4) +
             (info.param.screenMode == 1 ? "_diffused" : "_dithered");
    });

}  // namespace
}  // namespace korvane::testing
