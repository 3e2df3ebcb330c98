// Flat patches at the colour table's knots print what the dot-level tables ask for.
#include <gtest/gtest.h>

#include "ht0_fixture.h"
#include "imaging/common/engines.h"

namespace korvane::imaging::test {
namespace {

constexpr int kWidth = 1024;
constexpr int kLines = 128;
constexpr double kTolerance = 0.005;  // of full scale
const uint8_t kKnotLevels[] = {0, 16, 64, 128, 192, 255};

struct EngineCase {
  const char* name;
  int32_t h, v, bits;
  bool twoTables;  // the black-only second table: medium dots diffused, large dots dithered
};

// Expected share of each dot code at gray level v, from the table's values on the 65535 scale.
using Expect = std::array<double, 4>;

Expect OneBit(int v) {
  return {0, 257.0 * v / 65535, 0, 0};
}
// Three sizes: small diffused, medium and large from the matrix.
Expect ThreeSizes(int v) {
  return {0, 257.0 * (v / 2) / 65535, 257.0 * (v / 4) / 65535, 257.0 * (v / 8) / 65535};
}
// Two sizes: medium diffused, large from the matrix.
Expect TwoSizes(int v) {
  return {0, 0, 128.0 * v / 65535, 85.0 * v / 65535};
}

TEST(Ht0Coverage, EveryDiffusionEngineMatchesItsTablesAndWhiteStaysBlank) {
  const EngineCase cases[] = {
      {"Line1", 720, 720, 1, false},      {"Line1H2", 1440, 720, 1, false},
      {"Line2M3H2", 1440, 720, 2, true},  {"Line2M3H4", 2880, 720, 2, true},
      {"Line2M3X", 2880, 1440, 2, true},  {"Line2M1", 720, 720, 2, false},
      {"Line2M1V2", 720, 1440, 2, false},
  };
  GrayTable table;
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> levels;
    if (c.twoTables) {
      levels = Type2Levels([](int i) { return LevelTriple{128 * i, 0, 85 * i}; }, 2);
    } else if (c.bits == 1) {
      levels = Type3Levels([](int i) { return LevelTriple{0, 0, i}; });  // 1 bit: the large column
    } else {
      levels = Type3Levels([](int i) { return LevelTriple{i / 2, i / 4, i / 8}; });
    }
    Ht0Job job(GrayBand(c.h, c.v, c.bits, kWidth), table.info, levels);
    for (const uint8_t v : kKnotLevels) {
      SCOPED_TRACE(static_cast<int>(v));
      const Coverage got = job.Flat(v, kLines);
      const Expect want = c.twoTables ? TwoSizes(v) : c.bits == 1 ? OneBit(v) : ThreeSizes(v);
      for (int code = 1; code < 4; ++code)
        EXPECT_NEAR(got.share[code], want[code], kTolerance) << "code " << code;
      if (v == 0) {
        EXPECT_EQ(got.share[0], 1.0);
      }
    }
  }
}

TEST(Ht0Coverage, DotModeAndResolutionWithoutAnEngineLeaveTheLineAlone) {
  GrayTable table;
  // Two sizes at 720 x 720: no engine diffuses medium dots at equal resolutions.
  Ht0Job job(GrayBand(720, 720, 2, 64), table.info,
             Type2Levels(
                 [](int i) {
                   return LevelTriple{128 * i, 0, 85 * i};
                 },
                 2));
  std::vector<uint8_t> input(128, 200), output(32, 0xA5);
  const uint8_t* in[2] = {input.data(), input.data() + 64};
  uint8_t* out[2] = {output.data(), output.data() + 16};
  EXPECT_EQ(Ht0ProcessLines(job.context, in, out, 16, 0, 64, 0, 2, 0, 0, 0), kImgNoLineEngine);
  EXPECT_EQ(output, std::vector<uint8_t>(32, 0xA5));
}

}  // namespace
}  // namespace korvane::imaging::test

namespace korvane::imaging::test {
namespace {

// A ramp across the line, one pass through every engine: a checksum of the dots guards against any
// change of the screens' arithmetic.
TEST(Ht0Coverage, RampChecksumsStayPut) {
  struct Case {
    int32_t h, v, bits;
    bool twoTables;
    uint64_t checksum;
  };
  const Case cases[] = {
      {720, 720, 1, false, 0xe79369b5e885d5d8u},  {1440, 720, 1, false, 0x08bdfc7326525455u},
      {1440, 720, 2, true, 0xe73387df50cb2b80u},  {2880, 720, 2, true, 0x08e221ae8c24c83eu},
      {2880, 1440, 2, true, 0x2c84314d411fea58u}, {720, 720, 2, false, 0x78f7e29bcae6c293u},
      {720, 1440, 2, false, 0x81b8245d28562af4u},
  };
  GrayTable table;
  for (const Case& c : cases) {
    std::vector<uint8_t> levels;
    if (c.twoTables) {
      levels = Type2Levels([](int i) { return LevelTriple{128 * i, 0, 85 * i}; }, 2);
    } else if (c.bits == 1) {
      levels = Type3Levels([](int i) { return LevelTriple{0, 0, i}; });
    } else {
      levels = Type3Levels([](int i) { return LevelTriple{i / 2, i / 4, i / 8}; });
    }
    constexpr int kRampWidth = 700;
    Ht0Job job(GrayBand(c.h, c.v, c.bits, kRampWidth), table.info, levels);
    std::vector<uint8_t> input(2 * kRampWidth);
    for (int x = 0; x < kRampWidth; ++x)
      input[x] = input[kRampWidth + x] = static_cast<uint8_t>(x * 256 / kRampWidth);
    const int bytes = (kRampWidth * c.bits + 7) / 8;
    std::vector<uint8_t> output(2 * bytes);
    uint64_t hash = 1469598103934665603u;
    for (int y = 0; y < 200; y += 2) {
      const uint8_t* in[2] = {input.data(), input.data() + kRampWidth};
      uint8_t* out[2] = {output.data(), output.data() + bytes};
      ASSERT_EQ(Ht0ProcessLines(job.context, in, out, bytes, 0, kRampWidth, 0, 2, y, 0, 0), kImgOk);
      for (const uint8_t b : output) hash = (hash ^ b) * 1099511628211u;
    }
    EXPECT_EQ(hash, c.checksum) << c.h << " x " << c.v << ", " << c.bits << " bits";
  }
}

}  // namespace
}  // namespace korvane::imaging::test
