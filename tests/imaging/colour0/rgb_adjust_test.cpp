/*
 * Checks the three lookup tables that RgbAdjustCreate makes from a job's words, and what
 * RgbAdjustApply does to pixels with them. Apart from GammaMap, which is tested alone, the tests
 * build an Adjust, look at its code and then read record->tables or pass a short row through the
 * apply call. The Adjust owns the record and destroys it at the end of its scope.
 */
#include "imaging/colour0/rgb_adjust.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

struct Adjust {
  explicit Adjust(EngineCreateRecord words, int32_t tableGamma = kDefaultGamma, int32_t sharpen = 0) {
    code = RgbAdjustCreate(words, sharpen, kRgbLayout3Rgb, record, tableGamma);
  }
  // Runs after a refused create too, so RgbAdjustDestroy must answer kImgOk for whatever a refusal
  // leaves in record.
  ~Adjust() { EXPECT_EQ(RgbAdjustDestroy(record), kImgOk); }
  int code;
  RgbAdjustRecord* record = nullptr;
};

TEST(GammaMap, EndsIdentityAndAWorkedValue) {
  for (int v = 0; v < 256; ++v) ASSERT_EQ(GammaMap(v, 100), v) << v;
  for (const int e : {50, 83, 150, 300}) {
    EXPECT_EQ(GammaMap(0, e), 0);
    EXPECT_EQ(GammaMap(255, e), 255);
  }
  // The exponent is in hundredths: 255 * (128 / 255)^0.83 is 143.9.
  EXPECT_EQ(GammaMap(128, 83), 144);
  // Near the real power curve elsewhere.
  for (int v = 10; v < 250; v += 20) EXPECT_NEAR(GammaMap(v, 150), 255 * std::pow(v / 255.0, 1.5), 1.5) << v;
}

TEST(RgbAdjust, NeutralWordsGiveTheIdentity) {
  Adjust adjust(EngineCreateRecord{});
  ASSERT_EQ(adjust.code, kImgOk);
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 256; ++j) ASSERT_EQ(adjust.record->tables[k][j], j) << k << " " << j;
  }
}

TEST(RgbAdjust, OffsetsBrightnessAndGammaMoveTheTables) {
  EngineCreateRecord words{};
  words.densityOffset[1] = 10;
  Adjust offset(words);
  ASSERT_EQ(offset.code, kImgOk);
  EXPECT_EQ(offset.record->tables[0][100], 100);
  EXPECT_EQ(offset.record->tables[1][100], 110);  // (109 + 110 + 111) / 3 after smoothing
  // 254 + 10 passes the top of the range and is held at 255.
  EXPECT_EQ(offset.record->tables[1][254], 255);

  words = {};
  words.brightness = 20;  // H = 125, n = 256 * 175 / 250 = 179: T[j] = 125 j / 100 below it
  Adjust brighter(words);
  EXPECT_EQ(brighter.record->tables[0][0], 0);
  // T[79..81] = 98, 100, 101; the running smoothing lags them: 98, 99, 100.
  EXPECT_EQ(brighter.record->tables[0][79], 98);
  EXPECT_EQ(brighter.record->tables[0][80], 99);
  // The left neighbour is the already smoothed 99, not the raw 100: (99 + 101 + 102) / 3 = 100,
  // where raw values would give 101.
  EXPECT_EQ(brighter.record->tables[0][81], 100);

  // A table made for gamma 100 printed at the job's 150 darkens the mid tones.
  Adjust gamma(EngineCreateRecord{}, 100);
  EXPECT_EQ(gamma.record->tables[2][0], 0);
  EXPECT_LT(gamma.record->tables[2][128], 100);
}

TEST(RgbAdjust, SaturationLeavesGraysToTheTables) {
  EngineCreateRecord words{};
  words.saturation = 50;
  Adjust adjust(words);
  // The gray pixel has no distance from its smallest channel, so the saturation factor has nothing
  // to stretch.
  const uint8_t in[6] = {90, 90, 90, 100, 150, 200};
  uint8_t out[6];
  ASSERT_EQ(RgbAdjustApply(*adjust.record, 2, in, out), kImgOk);
  EXPECT_EQ(out[0], 90);
  EXPECT_EQ(out[2], 90);
  // R smallest: G = 100 + 50 * 150 / 100 = 175, B = 100 + 100 * 150 / 100 = 250.
  EXPECT_EQ(out[3], 100);
  EXPECT_EQ(out[4], 175);
  EXPECT_EQ(out[5], 250);
}

TEST(RgbAdjust, SharpeningNeedsAnEdgeAwayFromTheRowEnds) {
  Adjust sharp(EngineCreateRecord{}, kDefaultGamma, 1);
  ASSERT_EQ(sharp.code, kImgOk);
  // In a row of two, both pixels are row ends, so the step from 0 to 200 stays as it is.
  const uint8_t two[6] = {0, 0, 0, 200, 200, 200};
  uint8_t out[15];
  ASSERT_EQ(RgbAdjustApply(*sharp.record, 2, two, out), kImgOk);
  EXPECT_EQ(out[3], 200);
  const uint8_t five[15] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 200, 200, 200, 200, 200, 200};
  // d is twice the pixel's own Y less its two neighbours.
  ASSERT_EQ(RgbAdjustApply(*sharp.record, 5, five, out), kImgOk);
  // Pixel 2 (Y 50) has a neighbour of Y 200: d = 100 - 50 - 200 = -150, clamped at 0.
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[3], 50);  // the first two pixels are copied
}

TEST(RgbAdjust, WordsOutOfRangeAreRefused) {
  EngineCreateRecord words{};
  words.contrast = 51;
  EXPECT_EQ(Adjust(words).code, kImgBadParameter);
  words = {};
  words.adjustSwitch = 1;
  EXPECT_EQ(Adjust(words).code, kImgBadParameter);
  EXPECT_EQ(Adjust(EngineCreateRecord{}, kDefaultGamma, 4).code, kImgBadMode);
  // The directory holds only a pointer to the gamma, so both must outlive the create call.
  const int32_t badGamma = 400;
  ResourceDirectory directory{1, {{kResGamma, &badGamma}}};
  words = {};
  words.resources = &directory;
  EXPECT_EQ(Adjust(words).code, kImgBadMode);
  RgbAdjustRecord* record = nullptr;
  EXPECT_EQ(RgbAdjustCreate(EngineCreateRecord{}, 0, 5, record, 150), kImgBadLayout);
  EXPECT_EQ(record, nullptr);
}

}  // namespace
}  // namespace korvane::imaging
