// Kind 0's choices and readers, and the calibration of its dot levels.
#include <gtest/gtest.h>

#include <memory>

#include "base/byte_writer.h"
#include "ht0_fixture.h"
#include "imaging/common/engines.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging::test {
namespace {

TEST(Ht0Load, BlockIdEntryFollowsTheResolutionRatio) {
  struct Case {
    int32_t h, v, entry;
  };
  const Case cases[] = {{1440, 720, 3}, {2880, 720, 3}, {1440, 360, 3}, {720, 360, 2},
                        {1080, 720, 2}, {720, 720, 1},  {360, 720, 4},  {720, 1000, 1}};
  for (const Case& c : cases) EXPECT_EQ(Ht0PickByRatio(c.h, c.v), c.entry) << c.h << " x " << c.v;
}

TEST(Ht0Load, MethodFollowsBitsAndInkSystem) {
  int32_t method = -1;
  EXPECT_EQ(Ht0ChooseMethod(2, kInkOneBlack, method), kImgOk);
  EXPECT_EQ(method, kHt0Diffuse);
  EXPECT_EQ(Ht0ChooseMethod(1, kInkOneBlack, method), kImgOk);
  EXPECT_EQ(method, kHt0Diffuse);
  EXPECT_EQ(Ht0ChooseMethod(2, kInkFourPlaneDither, method), kImgOk);
  EXPECT_EQ(method, kHt0Dither);
  EXPECT_EQ(Ht0ChooseMethod(1, kInkFourPlaneDither, method), kImgUnsupported);
  EXPECT_EQ(Ht0ChooseMethod(4, kInkOneBlack, method), kImgOk);
  EXPECT_EQ(method, kHt0MethodNone);
}

TEST(Ht0Load, MatrixBlocksOfBothFormsAndTheirLimits) {
  auto context = std::make_unique<Kind0HalftoneContext>();
  std::vector<uint8_t> plain(4 + 2 * 256 * 16, 0);
  plain[0] = 0xFF;  // 255 stands for 256
  plain[1] = 0x10;
  ASSERT_EQ(Ht0ReadDitherMatrix(*context, plain), kImgOk);
  EXPECT_EQ(context->matrixWidth, 256);
  EXPECT_EQ(context->matrixHeight, 16);
  EXPECT_EQ(context->matrixLevels, 4096);
  plain.pop_back();
  EXPECT_EQ(Ht0ReadDitherMatrix(*context, plain), kImgBadData);  // one value short
  for (const std::array<uint8_t, 2> side : {std::array<uint8_t, 2>{0, 4}, {3, 4}, {4, 0}}) {
    std::vector<uint8_t> block(4 + 2 * 16, 0);
    block[0] = side[0];
    block[1] = side[1];
    EXPECT_EQ(Ht0ReadDitherMatrix(*context, block), kImgBadData) << int{side[0]} << " x " << int{side[1]};
  }
  ByteWriter tagged;
  tagged.LE32(0);
  tagged.LE32(0x472EF9CF);
  tagged.Fill(0, 8);
  for (uint32_t field : {100u, 2u, 1u}) tagged.LE32(field);  // levels, width, height
  tagged.Fill(0, 4);
  tagged.LE16(7);
  tagged.LE16(99);
  ASSERT_EQ(Ht0ReadDitherMatrix(*context, tagged.bytes()), kImgOk);
  EXPECT_EQ(context->matrixLevels, 100);
  EXPECT_EQ(static_cast<const int32_t*>(context->buffers[kHt0BufMatrix].pointer)[1], 99);
  ImgReleaseBufferQuietly(context->buffers[kHt0BufMatrix]);
}

TEST(Ht0Load, DotLevelsOnTheFullDotScale) {
  auto context = std::make_unique<Kind0HalftoneContext>();
  context->band.outBit = 1;
  // One bit: only the large column of each point is kept, as the first value, scaled by 65535 / 255.
  ASSERT_EQ(Ht0ReadDotLevels(*context, Type3Levels([](int i) { return LevelTriple{9, 9, i}; })), kImgOk);
  EXPECT_EQ(context->dotMode, kHt0DotMode1);
  EXPECT_EQ(context->dotLevels1[3], (LevelTriple{3 * 257, 0, 0}));
  context->band.outBit = 2;
  ASSERT_EQ(Ht0ReadDotLevels(*context, Type3Levels([](int i) { return LevelTriple{1, 2, i}; })), kImgOk);
  EXPECT_EQ(context->dotLevels1[200], (LevelTriple{257, 514, 200 * 257}));

  // 512 points keep the even ones.
  ByteWriter wide;
  wide.LE32(0);
  wide.LE32(kCurveTag);
  wide.LE32(kCurveTypeShared);
  wide.LE32(0);
  for (uint16_t field : {3, 512, 16, 8, 1}) wide.LE16(field);  // 16 bits with 8 fraction bits: 65535 full
  wide.Fill(0, 6);
  for (int i = 0; i < 512; ++i) {
    for (int k = 0; k < 3; ++k) wide.LE16(static_cast<uint16_t>(100 * i + k));
  }
  ASSERT_EQ(Ht0ReadDotLevels(*context, wide.bytes()), kImgOk);
  EXPECT_EQ(context->dotLevels1[7], (LevelTriple{1400, 1401, 1402}));
  const std::vector<uint8_t> cut(wide.bytes().begin(), wide.bytes().end() - 1);
  EXPECT_EQ(Ht0ReadDotLevels(*context, cut), kImgBadData);

  // A black table of single values means medium dots only; of pairs, medium and large.
  ASSERT_EQ(Ht0ReadDotLevels(*context, Type2Levels([](int i) { return LevelTriple{i, 0, 0}; }, 1)), kImgOk);
  EXPECT_EQ(context->dotMode, kHt0DotMode2);
  ASSERT_EQ(Ht0ReadDotLevels(*context, Type2Levels([](int i) { return LevelTriple{0, 0, i}; }, 2)), kImgOk);
  EXPECT_EQ(context->dotMode, kHt0DotMode2);  // no medium amounts at all: large moves down a size
  EXPECT_EQ(context->dotLevels2[9], (LevelTriple{9, 0, 0}));
  ASSERT_EQ(Ht0ReadDotLevels(*context, Type2Levels([](int i) { return LevelTriple{i, 0, i}; }, 3)), kImgOk);
  EXPECT_EQ(context->dotMode, kHt0DotMode1);
}

// A gray page at 720 dpi, 1 bit, the dot share equal to the level.
Coverage CalibratedPatch(const CalibCurveSet* curves, uint8_t v) {
  GrayTable table;
  table.info.calibrationFlag = curves != nullptr ? 1 : 0;
  table.info.calibCurves = const_cast<CalibCurveSet*>(curves);
  Ht0Job job(GrayBand(720, 720, 1, 512), table.info, Type3Levels([](int i) { return LevelTriple{0, 0, i}; }));
  return job.Flat(v, 64);
}

TEST(Ht0Calibration, TheBlackCurveMovesEveryLevelToItsPrintPosition) {
  // Print each level where half of it would print: level n at input n / 2, four fraction bits.
  auto curves = std::make_unique<CalibCurveSet>();
  curves->count = 2;
  curves->fractionBits = 4;
  curves->codes[0] = 3;  // another ink's curve is not ours
  curves->codes[1] = 0;
  for (int n = 0; n < 256; ++n) {
    curves->curves[0][n] = 0;
    curves->curves[1][n] = n * 8;  // n / 2 with four fraction bits
  }
  EXPECT_NEAR(CalibratedPatch(nullptr, 192).share[1], 192.0 / 255, 0.005);
  EXPECT_NEAR(CalibratedPatch(curves.get(), 192).share[1], 96.0 / 255, 0.005);
  // Level 128 prints as level 64.
  EXPECT_NEAR(CalibratedPatch(curves.get(), 128).share[1], 64.0 / 255, 0.005);
  curves->codes[1] = 4;
  EXPECT_NEAR(CalibratedPatch(curves.get(), 192).share[1], 192.0 / 255, 0.005);
  // The printer's own calibration gives positions with eight fraction bits.
  curves->codes[1] = 0;
  curves->fractionBits = 8;
  for (int n = 0; n < 256; ++n) curves->curves[1][n] = 128 * n;
  EXPECT_NEAR(CalibratedPatch(curves.get(), 192).share[1], 96.0 / 255, 0.005);
}

TEST(Ht0Diffuse, SegmentsKeepTheBitsBeforeTheStartAndDoNotWriteBeyondTheRow) {
  GrayTable table;
  Ht0Job job(GrayBand(720, 720, 1, 64), table.info, Type3Levels([](int i) { return LevelTriple{0, 0, i}; }));
  std::vector<uint8_t> input(64, 255);
  std::vector<uint8_t> row(10, 0x5A);
  const uint8_t* in[1] = {input.data()};
  uint8_t* out[1] = {row.data()};
  // Start bit 3: the first three bits of the first byte stay; full black fills the rest of 13 pixels.
  ASSERT_EQ(Ht0ProcessLines(job.context, in, out, 2, 3, 13, 0, 1, 0, 0, 0), kImgOk);
  EXPECT_EQ(row[0], (0x5A & 0xE0) | 0x1F);
  EXPECT_EQ(row[1], 0xFF);
  EXPECT_EQ(row[2], 0x5A);
  // The same segment no longer fits two bytes from bit 4, nor past the raised width.
  EXPECT_EQ(Ht0ProcessLines(job.context, in, out, 2, 4, 13, 0, 1, 0, 0, 0), kImgOutsideLine);
  EXPECT_EQ(Ht0ProcessLines(job.context, in, out, 10, 0, 60, 6, 1, 0, 0, 0), kImgOutsideLine);
  EXPECT_EQ(Ht0ProcessLines(job.context, in, out, 10, 0, 8, 0, 1, 0, 1, 0), kImgBadLineFlag);
}

TEST(Ht0Diffuse, FullBlackOnAMatrixOf65536LevelsPrintsLargeDots) {
  GrayTable table;
  const BandRecord band = GrayBand(720, 720, 2, 256);
  const EngineInfoList engines{&table.info, nullptr};
  void* context = nullptr;
  int32_t next = 0;
  ASSERT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgOk);
  ASSERT_EQ(Ht0LoadBlock(context, BlockIds({5, 10, 10, 10, 10}), &next), kImgOk);
  std::vector<uint8_t> matrix(4 + 2 * 65536);
  matrix[0] = matrix[1] = 0xFF;
  for (int i = 0; i < 65536; ++i) {
    matrix[4 + 2 * i] = static_cast<uint8_t>(i);
    matrix[5 + 2 * i] = static_cast<uint8_t>(i >> 8);
  }
  ASSERT_EQ(Ht0LoadBlock(context, matrix, &next), kImgOk);
  ASSERT_EQ(Ht0LoadBlock(context, Type3Levels([](int i) { return LevelTriple{0, 0, i}; }), &next), kImgOk);
  std::vector<uint8_t> input(256, 255), output(64);
  const uint8_t* in[1] = {input.data()};
  uint8_t* out[1] = {output.data()};
  ASSERT_EQ(Ht0ProcessLines(context, in, out, 64, 0, 256, 0, 1, 0, 0, 0), kImgOk);
  // Only the one matrix cell of value 65535 can miss the saturated threshold; row 0 holds 0 to 255.
  EXPECT_EQ(output, std::vector<uint8_t>(64, 0xFF));
  EXPECT_EQ(Ht0Destroy(context), kImgOk);
}

TEST(Ht0Create, RefusesWhatItCannotScreen) {
  GrayTable table;
  const EngineInfoList engines{&table.info, nullptr};
  const EngineInfoList none{nullptr, nullptr};
  void* context = nullptr;
  int32_t next = 0;
  BandRecord band = GrayBand(720, 720, 2, 64);
  EXPECT_EQ(Ht0Create(&band, &engines, 1, &next, &context), kImgBadLayout);
  EXPECT_EQ(Ht0Create(nullptr, &engines, 0, &next, &context), kImgBadParameter);
  EXPECT_EQ(Ht0Create(&band, &none, 0, &next, &context), kImgBadMode);
  band.pixelLayout = kLayoutXrgb4;  // a colour layout with the one black plane
  EXPECT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgBadParameter);
  band = GrayBand(720, 720, 2, 64);
  band.replicationCode = -1;
  EXPECT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgUnsupported);
  EXPECT_EQ(context, nullptr);
  band.screenMode = 2;
  EXPECT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgBadParameter);
  EXPECT_EQ(Ht0Destroy(nullptr), kImgOk);
}

}  // namespace
}  // namespace korvane::imaging::test

#include "imaging/halftone0/ht0_kernels.h"

namespace korvane::imaging::test {
namespace {

TEST(Ht0Diffuse, KernelsSplitTheErrorIntoPartsAndARemainder) {
  // 16 parts: -33 is 16 x -3 + 15; a 64-part kernel keeps only five bits of remainder.
  std::array<int32_t, 64> row{};
  EXPECT_EQ((ht0::DiffuseEither<2, 2>(row.data() + 30, -33, false)), 3 * -3 + 15);
  EXPECT_EQ(row[30 + 1], 1 * -3);  // K2's next-line weight at +1
  EXPECT_EQ(row[30 - 4], 1 * -3);  // and at -4
  EXPECT_EQ(row[30 + 4], 1 * -3);  // same line, four pixels on
  row = {};
  EXPECT_EQ((ht0::DiffuseEither<18, 5>(row.data() + 30, 100, true)), 4 * 1 + 4);  // 100 = 64 + 36: 32 dropped
  EXPECT_EQ(row[30 + 14], 1);
  EXPECT_EQ(row[30 - 12], 1);
}

TEST(Ht0Diffuse, ReplicationFillsOutputPixelsFromOneInputByte) {
  GrayTable table;
  const auto levels = Type3Levels([](int i) { return LevelTriple{i / 2, i / 4, i / 8}; });
  BandRecord wide = GrayBand(720, 720, 2, 200);
  wide.replicationCode = 1;
  Ht0Job doubled(wide, table.info, levels);
  Ht0Job plain(GrayBand(720, 720, 2, 200), table.info, levels);
  std::vector<uint8_t> half(200), full(400);
  for (int x = 0; x < 100; ++x) {
    half[x] = half[100 + x] = static_cast<uint8_t>(40 + x);
    full[2 * x] = full[2 * x + 1] = full[200 + 2 * x] = full[200 + 2 * x + 1] = static_cast<uint8_t>(40 + x);
  }
  for (int y = 0; y < 20; y += 2) {
    std::vector<uint8_t> a(100), b(100);
    const uint8_t* inA[2] = {half.data(), half.data() + 100};
    const uint8_t* inB[2] = {full.data(), full.data() + 200};
    uint8_t* outA[2] = {a.data(), a.data() + 50};
    uint8_t* outB[2] = {b.data(), b.data() + 50};
    ASSERT_EQ(Ht0ProcessLines(doubled.context, inA, outA, 50, 0, 200, 0, 2, y, 0, 0), kImgOk);
    ASSERT_EQ(Ht0ProcessLines(plain.context, inB, outB, 50, 0, 200, 0, 2, y, 0, 0), kImgOk);
    EXPECT_EQ(a, b) << y;
  }
}

}  // namespace
}  // namespace korvane::imaging::test
