// Both sources of calibration curves: the printer's reply and the calibration file.
#include "imaging/colour0/calibration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "imaging/common/result_codes.h"
#include "support/blocks.h"

namespace korvane::imaging {
namespace {

// The length field counts itself, the type byte and the data: four data bytes give 7.
void Record(ByteWriter& out, uint8_t type, std::initializer_list<uint8_t> data) {
  out.LE16(static_cast<uint16_t>(3 + data.size()));
  out.U8(type);
  for (uint8_t b : data) out.U8(b);
}

// Two reported inks, two groups, three samples; channel 0 (black, code 0 or 12) averages both inks,
// channel 1 (code 3) takes ink 1 twice. The mode "Fine" picks `selector`.
std::vector<uint8_t> InkCombination(uint8_t selector, uint8_t blackCode = 0) {
  ByteWriter out;
  out.LE32(0);
  out.Text("HL<c");
  out.LE16(1);
  out.LE16(5);
  // Two inks, two groups and three samples make the block expect 2 * 2 * 3 = 12 reported values.
  Record(out, 0, {1, 2, 2, 3});
  Record(out, 3, {9, 0, 2, 2, 1, 1, 1, 1});  // another ink system: skipped
  // The first byte is the ink system, 0 as in Setup. Each channel then gives its code and the two
  // inks to average: black takes 0 and 1, code 3 takes 1 and 1.
  Record(out, 3, {0, 0, 2, 2, blackCode, 0, 1, 3, 1, 1});
  // After the count, each mode is its name, a zero byte and one selector byte.
  std::vector<uint8_t> modes = {2, 0};
  for (const std::string name : {"Draft", "Fine"}) {
    modes.insert(modes.end(), name.begin(), name.end());
    modes.push_back(0);
    modes.push_back(name == "Fine" ? selector : 0x00);
  }
  out.LE16(static_cast<uint16_t>(3 + modes.size()));
  out.U8(4);
  out.Bytes(modes);
  Record(out, 255, {});
  return out.Take();
}

// Level n of every dot kind is n; the kinds weigh 1, 2 and 3.
std::vector<uint8_t> LinearLevels() {
  return test_support::SharedLevels([](int n) { return LevelTriple{n, n, n}; }, {1, 2, 3});
}

// One table per sample whose factor is raw / 256 + 0.5 for every ID value.
std::vector<uint8_t> IcTableOf(std::initializer_list<uint16_t> codes, uint16_t raw) {
  ByteWriter out;
  for (uint8_t b : {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A}) out.U8(b);
  out.LE16(1);
  out.LE32(0);
  out.LE16(1);
  out.LE16(2);
  out.U8(static_cast<uint8_t>(codes.size()));
  out.U8(3);
  out.U8(0);
  // Pads the header to 32 bytes, the base of the offset computed next.
  out.Fill(0, 11);
  // Each code takes 8 bytes, two for itself and two for each of three offsets, so with two codes
  // the table starts at 32 + 16 = 48. All offsets point to this one table, which gives every
  // sample the same factor.
  const uint16_t table = static_cast<uint16_t>(32 + codes.size() * 8);
  for (uint16_t code : codes) {
    out.LE16(code);
    for (int j = 0; j < 3; ++j) out.LE16(table);
  }
  for (int e = 0; e < 256; ++e) out.LE16(raw);
  return out.Take();
}

// Owns what a calibration run works on. Setup hands out raw pointers to curves and flag, so this
// object has to outlive any use of the state started with them.
struct Calibration {
  std::unique_ptr<CalibCurveSet> curves = std::make_unique<CalibCurveSet>();
  int32_t flag = 0;
  CalibState state{};
  CalibSetup Setup(int32_t outBits) {
    CalibSetup setup{};
    setup.curves = curves.get();
    setup.flag = &flag;
    setup.correctionBlock = 1077;
    setup.smbId = 801;
    std::snprintf(setup.microName, sizeof setup.microName, "Fine");
    setup.inkSystem = 0;
    setup.outBits = outBits;
    return setup;
  }
  // Releasing here also covers a test that an ASSERT ends early.
  ~Calibration() { CalibRelease(state); }
};

// The second byte counts the values plus the zero byte that follows it, so twelve values give 13.
std::vector<uint8_t> Reported(const std::vector<uint8_t>& values) {
  std::vector<uint8_t> bytes = {0x20, static_cast<uint8_t>(values.size() + 1), 0};
  bytes.insert(bytes.end(), values.begin(), values.end());
  return bytes;
}

// Value (d3 * 2 + d2) * 2 + i of ink i, group d2, sample d3.
const std::vector<uint8_t> kTwelveValues = {10, 13, 20, 21, 30, 31, 40, 41, 50, 51, 60, 61};

// Each call reports in next which block it wants, and the test feeds them in that order: ink
// combination, then smbId 801, then correctionBlock 1077. The flag and the curves are checked once
// no block is wanted any more.
TEST(PrinterCalibration, UnchangedFactorsGiveTheIdentityAndHalfFactorsHalveTheInk) {
  for (const uint16_t raw : {uint16_t{128}, uint16_t{0}}) {  // factor 1.0, then 0.5
    Calibration cal;
    int32_t next = 0;
    ASSERT_EQ(CalibStart(cal.state, cal.Setup(2), Reported(kTwelveValues), next), kImgOk);
    EXPECT_EQ(next, kInkCombinationBlock);
    ASSERT_EQ(CalibLoadStep(cal.state, InkCombination(0x21), next), kImgOk);
    EXPECT_EQ(next, 801);
    // Group 1, sample column 2 are values (2 * 2 + 1) * 2 + i: black averages (60 + 61 + 1) / 2.
    EXPECT_EQ(cal.state.averaged[1][0][2], 61);
    EXPECT_EQ(cal.state.averaged[0][0][0], 12);  // (10 + 13 + 1) / 2
    ASSERT_EQ(CalibLoadStep(cal.state, LinearLevels(), next), kImgOk);
    EXPECT_EQ(next, 1077);
    ASSERT_EQ(CalibLoadStep(cal.state, IcTableOf({0, 3, 7}, raw), next), kImgOk);
    EXPECT_EQ(next, kNoMoreBlocks);
    EXPECT_EQ(cal.flag, 1);
    ASSERT_EQ(cal.curves->count, 2);  // code 7 is not mapped
    EXPECT_EQ(cal.curves->fractionBits, 8);
    const int32_t* black = CurveFindInkCurve(cal.curves.get(), 0);
    ASSERT_NE(black, nullptr);
    // With weights 1, 2 and 3 the ink at level n is 6n. For n = 100 a factor of 1.0 gives 25600,
    // which is 100 at eight fraction bits, and 0.5 gives 12800, which is 50.
    for (int n : {0, 1, 100, 201, 254}) {
      // Ink 6n scaled by the factor sits at position n (or n / 2) of the reference 6n.
      EXPECT_EQ(black[n], raw == 128 ? 256 * n : 128 * n) << n;
    }
    EXPECT_EQ(black[255], raw == 128 ? 65280 : 128 * 255);
  }
}

TEST(PrinterCalibration, SelectorOffOrNoMappingClearsTheFlag) {
  Calibration cal;
  // Set beforehand so that clearing it can be seen. Both cases are a normal end and not an error:
  // the result is kImgOk, with no further block wanted.
  cal.flag = 1;
  int32_t next = 0;
  ASSERT_EQ(CalibStart(cal.state, cal.Setup(2), Reported(kTwelveValues), next), kImgOk);
  ASSERT_EQ(CalibLoadStep(cal.state, InkCombination(0xFF), next), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);
  EXPECT_EQ(cal.flag, 0);

  Calibration other;
  CalibSetup setup = other.Setup(2);
  // The block has mapping records for systems 9 and 0 only.
  setup.inkSystem = 5;  // no mapping record for it
  other.flag = 1;
  ASSERT_EQ(CalibStart(other.state, setup, Reported(kTwelveValues), next), kImgOk);
  ASSERT_EQ(CalibLoadStep(other.state, InkCombination(0x21), next), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);
  EXPECT_EQ(other.flag, 0);
}

TEST(PrinterCalibration, OneBitTakesTheSampleColumnAndBlackCodeTwelveServesCodeZero) {
  Calibration cal;
  int32_t next = 0;
  ASSERT_EQ(CalibStart(cal.state, cal.Setup(1), Reported(kTwelveValues), next), kImgOk);
  ASSERT_EQ(CalibLoadStep(cal.state, InkCombination(0x21, 12), next), kImgOk);
  // With one output bit, the column picked by the selector fills all three samples, so each holds
  // the 61 that only column 2 has with two bits.
  for (int d3 = 0; d3 < 3; ++d3) EXPECT_EQ(cal.state.averaged[1][0][d3], 61);
  ASSERT_EQ(CalibLoadStep(cal.state, LinearLevels(), next), kImgOk);
  ASSERT_EQ(CalibLoadStep(cal.state, IcTableOf({12, 3}, 0), next), kImgOk);
  // Two curves come from codes 12 and 3; the third is a copy of the black one under code 0, so a
  // lookup by 0 still finds it.
  ASSERT_EQ(cal.curves->count, 3);
  EXPECT_EQ(cal.curves->codes[2], 0);
  EXPECT_EQ(cal.curves->curves[2][100], cal.curves->curves[0][100]);
}

TEST(PrinterCalibration, RefusesWhatItCannotUse) {
  Calibration cal;
  int32_t next = 0;
  CalibSetup setup = cal.Setup(2);
  // A count byte of 1 covers only the zero byte and leaves no values. In the next case 5 promises
  // four values and one is there.
  EXPECT_EQ(CalibStart(cal.state, setup, std::vector<uint8_t>{0, 1, 0}, next), kImgUnsupported);  // N = 0
  EXPECT_EQ(CalibStart(cal.state, setup, std::vector<uint8_t>{0, 5, 0, 1}, next),
            kImgUnsupported);  // cut short
  setup.microName[0] = 0;
  EXPECT_EQ(CalibStart(cal.state, setup, Reported(kTwelveValues), next), kImgUnsupported);
  // Every value 0: nothing to correct.
  ASSERT_EQ(CalibStart(cal.state, cal.Setup(2), Reported(std::vector<uint8_t>(12, 0)), next), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);
  // A mode the block does not list, or a block cut short, is unusable.
  ASSERT_EQ(CalibStart(cal.state, cal.Setup(2), Reported(kTwelveValues), next), kImgOk);
  std::vector<uint8_t> block = InkCombination(0x21);
  // Takes off the three-byte end record and the selector of "Fine", the last byte before it.
  block.resize(block.size() - 4);
  EXPECT_EQ(CalibLoadStep(cal.state, block, next), kImgUnsupported);
  // Eleven values where the block promises twelve.
  ASSERT_EQ(CalibStart(cal.state, cal.Setup(2), Reported(std::vector<uint8_t>(11, 1)), next), kImgOk);
  // The start accepts eleven values because it cannot know the expected number yet; the mismatch
  // shows only when the block arrives, and with a different code.
  EXPECT_EQ(CalibLoadStep(cal.state, InkCombination(0x21), next), kImgStepFailed);
}

// Builds a 32-byte header, twelve directory entries of 8 bytes and then the curves from byte 128.
// The directory is always full, whatever the count, and the first field is the total size: 1152
// for two curves.
std::vector<uint8_t> CalibrationFile(uint32_t count, uint32_t magic = 400) {
  ByteWriter out;
  out.LE32(512 * count + 128);
  out.LE32(0);
  out.LE32(magic);
  out.LE32(0);
  out.LE32(256);
  out.LE32(12);
  out.LE32(count);
  out.LE32(0);
  for (uint32_t i = 0; i < 12; ++i) {
    out.LE32(128 + 512 * i);
    // The codes run 0, 4, 5 and so on, so the second curve has code 4.
    out.LE32(i == 0 ? 0 : 3 + i);
  }
  out.Fill(0, 128 - out.size());
  for (uint32_t i = 0; i < count; ++i) {
    // Adding i tells the curves apart: curve 0 ends at 8 * 255 = 2040, and curve 1 holds 8 * 3 + 1
    // = 25 at position 3.
    for (int n = 0; n < 256; ++n) out.LE16(static_cast<uint16_t>(8 * n + i));
  }
  return out.Take();
}

TEST(CalibrationFile, CopiesItsCurvesWithFourFractionBits) {
  auto set = std::make_unique<CalibCurveSet>();
  ASSERT_EQ(CalibLoadCurves(set.get(), CalibrationFile(2)), kImgOk);
  EXPECT_EQ(set->count, 2);
  EXPECT_EQ(set->fractionBits, 4);
  EXPECT_EQ(set->codes[1], 4);
  EXPECT_EQ(set->curves[0][255], 2040);
  EXPECT_EQ(set->curves[1][3], 25);
  // A file without curves is valid and empties the set filled before.
  ASSERT_EQ(CalibLoadCurves(set.get(), CalibrationFile(0)), kImgOk);
  EXPECT_EQ(set->count, 0);

  EXPECT_EQ(CalibLoadCurves(set.get(), CalibrationFile(1, 401)), 1);
  // Thirteen curves exceed the twelve directory entries, which has its own code; a wrong magic and
  // a file one byte short share the other.
  EXPECT_EQ(CalibLoadCurves(set.get(), CalibrationFile(13)), 2);
  std::vector<uint8_t> cut = CalibrationFile(2);
  cut.pop_back();
  EXPECT_EQ(CalibLoadCurves(set.get(), cut), 1);
}

}  // namespace
}  // namespace korvane::imaging
