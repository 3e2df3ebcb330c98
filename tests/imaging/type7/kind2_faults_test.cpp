// What halftone kind 2 refuses, and the amounts and tables it must not read past.
#include <gtest/gtest.h>

#include "job_fixture.h"

namespace korvane::imaging::test {
namespace {

LevelTriple Curve(int32_t k) {
  return {2 * k, 2 * k, 4 * k};
}
uint16_t Flat(int32_t g, int32_t) {
  return static_cast<uint16_t>(128 * g);
}
uint8_t Gray(int32_t, int32_t) {
  return 100;
}

TEST(Kind2, RatioCodesPickTheMatrixAndTheDriver) {
  struct Case {
    int32_t h, v, block;
    bool runs;
  };
  for (const Case c : {Case{720, 720, 701, true}, Case{720, 360, 702, true}, Case{1440, 360, 703, true},
                       Case{360, 720, 704, false}}) {
    JobSetup setup;
    setup.resolutionX = c.h;
    setup.resolutionY = c.v;
    Job job(setup);
    int32_t next = 0;
    ASSERT_EQ(job.CreateColour(next), 0);
    const std::string text = SelectionText(3, 2, c.h, c.v);
    ASSERT_EQ(job.LoadColour(ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()), next), 0);
    ASSERT_EQ(job.LoadColour(Profile(Flat).span(), next), 0);
    ASSERT_EQ(job.CreateHalftone(next), 0);
    ASSERT_EQ(job.LoadHalftone(SharedCurve(Curve).span(), next), 0);
    EXPECT_EQ(next, c.block);
    // The run before its matrix has been loaded is refused as unusable state.
    job.ClearRows();
    EXPECT_EQ(job.Run(0, Gray), kImgBadData);
    ASSERT_EQ(job.LoadHalftone(Matrix().span(), next), 0);
    EXPECT_EQ(next, -1);
    EXPECT_EQ(job.Run(0, Gray), c.runs ? 0 : kImgUnsupported) << c.h << "x" << c.v;
  }
}

TEST(Kind2, RunsOutsideTheirLineOrLayoutAreRefused) {
  JobSetup setup;
  Job job(setup);
  job.Load(Flat, Curve);
  job.ClearRows();
  EXPECT_EQ(job.Run(0, Gray, 2, 0, 64), 0);                // ends exactly at the line width
  EXPECT_EQ(job.Run(0, Gray, 2, 2, 63), kImgUnsupported);  // one pixel past it
  EXPECT_EQ(job.Run(0, Gray, 2, 0, -4), kImgUnsupported);
  EXPECT_EQ(job.Run(0, Gray, 3), kImgUnsupported);            // three lines
  EXPECT_EQ(job.Run(0, Gray, 2, 0, 64, 4), kImgUnsupported);  // start bit past a 2-bit byte

  JobSetup cmyk;
  cmyk.pixelLayout = 4;
  Job other(cmyk);
  other.Load(Flat, Curve);
  other.ClearRows();
  EXPECT_EQ(other.Run(0, Gray), kImgUnsupported);
}

TEST(Kind2, AmountsAtTheTopPrintAsTheLastCurvePoint) {
  // Point 511 is a full large dot: every amount from 65408 up must print large everywhere.
  for (const uint16_t top : {uint16_t{65408}, uint16_t{65534}, uint16_t{65535}}) {
    JobSetup setup;
    Job job(setup);
    job.Load([&](int32_t, int32_t) { return top; },
             [](int32_t k) {
               return LevelTriple{0, 0, k == 511 ? 4080 : 0};
             });
    job.ClearRows();
    ASSERT_EQ(job.Run(0, Gray), 0);
    for (int32_t p = 0; p < 8; ++p)
      for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(job.Code(0, p, x), 3) << top << " " << p << " " << x;
  }
}

TEST(Kind2, MatricesMustTileByPowersOfTwo) {
  for (const auto& [w, h] : {std::pair{12, 16}, std::pair{16, 1}, std::pair{16, 12}}) {
    JobSetup setup;
    Job job(setup);
    int32_t next = 0;
    ASSERT_EQ(job.CreateColour(next), 0);
    const std::string text = SelectionText(3, 2, 720, 720);
    ASSERT_EQ(job.LoadColour(ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()), next), 0);
    ASSERT_EQ(job.LoadColour(Profile(Flat).span(), next), 0);
    ASSERT_EQ(job.CreateHalftone(next), 0);
    ASSERT_EQ(job.LoadHalftone(SharedCurve(Curve).span(), next), 0);
    EXPECT_EQ(job.LoadHalftone(Matrix(w, h).span(), next), kImgBadData) << w << "x" << h;
  }
}

TEST(Kind2, ARunInTheMiddleOfAByteKeepsTheBitsBeforeIt) {
  JobSetup setup;
  setup.outBit = 1;
  Job job(setup);
  job.Load(Flat, Curve);
  job.ClearRows(0xFF);
  // Pixels 3 on: the first byte keeps its three leading bits set whatever the run prints.
  ASSERT_EQ(job.Run(
                0, [](int32_t, int32_t) { return uint8_t{0}; }, 2, 3, 61, 3),
            0);
  for (int32_t p = 0; p < 8; ++p) {
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(job.row(r)[static_cast<size_t>(p * job.bytesPerPlane())], 0xE0) << p << " " << r;
      for (int32_t x = 3; x < 64; ++x) ASSERT_EQ(job.Code(r, p, x), 0) << p << " " << x;
    }
  }
}

TEST(Kind2, ARunWithoutBlocksStillDrawsAndFlushesEveryDiffusedPlane) {
  for (const auto& [outBit, v] : {std::pair{2, 720}, std::pair{2, 360}, std::pair{1, 360}}) {
    JobSetup setup;
    setup.screenMode = 1;
    setup.outBit = outBit;
    setup.resolutionY = v;
    Job job(setup);
    job.Load(Flat, Curve);
    Kind2HalftoneContext& c = job.kind2();
    for (int32_t k = 5; k <= 7; ++k) c.errorRowsA[k][0] = c.errorRowsA[k][1] = c.errorRowsB[k][0] = 9;
    MersenneTwister before = c.mt;
    job.ClearRows();
    ASSERT_EQ(job.Run(0, Gray, 2, 0, 0), 0);
    // Planes 4 to 6 each take one number and leave their pending cells, still 0, at columns 0 and 1
    // of the rows they diffuse into (2-bit: both rows; 1-bit: errorRowsA alone).
    for (int32_t k = 5; k <= 7; ++k) {
      EXPECT_EQ(c.errorRowsA[k][0], 0) << outBit << " " << k;
      EXPECT_EQ(c.errorRowsA[k][1], 0) << outBit << " " << k;
      EXPECT_EQ(c.errorRowsB[k][0], outBit == 2 ? 0 : 9) << outBit << " " << k;
    }
    for (int i = 0; i < 3; ++i) Ht1Random(before);
    EXPECT_EQ(Ht2Random(c), Ht1Random(before)) << outBit;
  }
}

}  // namespace
}  // namespace korvane::imaging::test
