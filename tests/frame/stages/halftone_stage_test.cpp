/*
 * Checks the halftone stage's static pixel helpers against known bytes, then drives a stage object
 * on which HBZ_Start was never called, to pin down what its calls answer in that state.
 */
#include <gtest/gtest.h>

#include "frame/stages/backend_hbz.h"
#include "imaging/common/result_codes.h"

namespace korvane {
namespace {

TEST(HalftoneStage, HostPixelsAreReorderedAndGrayInverted) {
  const uint8_t rgb[8] = {10, 20, 30, 40, 1, 2, 3, 4};
  uint8_t reordered[8];
  CBackEnd_HBZ::ReorderPixels(rgb, reordered, 2);
  // In the first pixel 10, 20, 30, 40 becomes 0, 30, 20, 10: the fourth byte is dropped, a zero
  // leads and the other three are reversed.
  const uint8_t expected[8] = {0, 30, 20, 10, 0, 3, 2, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(reordered[i], expected[i]) << i;
  // A long line, long enough for the loop to go several pixels at a time.
  uint8_t line[4 * 37];
  // Neighbouring bytes differ by 7 modulo 256, so a shifted pixel shows; 37 is odd, so groups of
  // 2, 4 or 8 leave one over.
  for (int i = 0; i < 4 * 37; ++i) line[i] = static_cast<uint8_t>(7 * i + 3);
  uint8_t longReordered[4 * 37];
  CBackEnd_HBZ::ReorderPixels(line, longReordered, 37);
  for (int p = 0; p < 37; ++p) {
    const uint8_t* in = line + 4 * p;
    const uint8_t* out = longReordered + 4 * p;
    EXPECT_EQ(out[0], 0) << p;
    EXPECT_EQ(out[1], in[2]) << p;
    EXPECT_EQ(out[2], in[1]) << p;
    EXPECT_EQ(out[3], in[0]) << p;
  }

  const uint8_t gray[3] = {0, 100, 255};
  uint8_t inverted[3];
  CBackEnd_HBZ::InvertLine(gray, inverted, 3);
  EXPECT_EQ(inverted[0], 255);
  // 255 - 100 = 155.
  EXPECT_EQ(inverted[1], 155);
  EXPECT_EQ(inverted[2], 0);
}

TEST(HalftoneStage, WithoutEnginesThereIsNothingToEndAndNothingToScreen) {
  CBackEnd_HBZ stage;
  EXPECT_EQ(stage.AllocLineBuffers(0), 0);
  EXPECT_EQ(stage.AllocLineBuffers(16), 0);
  EXPECT_EQ(stage.HBZ_End(nullptr), 0);
  PageParams page{};
  page.byteWidth = 4;
  page.colorModel = 2;
  const uint8_t line[4] = {};
  const uint8_t* const lines[2] = {line, line};
  uint8_t row[8] = {};
  uint8_t* const rows[2] = {row, row};
  // Line buffers alone are not enough: without a started engine the call reports unsupported.
  EXPECT_EQ(stage.HalftoneLines(page, line, rows, 0, 4, 2, lines), imaging::kImgUnsupported);
  stage.FreeLineBuffers();
}

}  // namespace
}  // namespace korvane
