// Flat patches at the colour table's knots print what the dot-level tables ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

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

// What a level asks for, worked from the tables: the level's triple (first, second, third) on the
// full-dot scale 65535 gives the matrix thresholds large = n x third / 65535 and medium-and-large
// = n x (second + third) / 65535 (n = 4096 cells; none in the two-table mode), and the small share
// S = 65535 x first / (65535 - second - third). Between two knots of the colour table every field is
// interpolated: (x_prev (g_next - j) + x_next (j - g_prev)) / (g_next - g_prev).
struct Asked {
  int64_t large = 0, mediumAndLarge = 0, share = 0;
};

Asked AskedAtKnot(const std::array<int64_t, 3>& triple, bool twoTables) {
  const auto [first, second, third] = triple;
  Asked a;
  a.large = 4096 * third / 65535;
  a.mediumAndLarge = twoTables ? 0 : 4096 * (second + third) / 65535;
  a.share = first == 0 || second + third >= 65535
                ? 0
                : std::min<int64_t>(65535, 65535 * first / (65535 - second - third));
  return a;
}

// The knots of the gray table: 0, 16, ..., 240, 255, each holding its own position.
std::vector<Asked> AskedForEveryLevel(const std::function<std::array<int64_t, 3>(int)>& triple,
                                      bool twoTables) {
  std::vector<int> knots;
  for (int k = 0; k < 16; ++k) knots.push_back(16 * k);
  knots.push_back(255);
  std::vector<Asked> asked(256);
  for (size_t k = 0; k + 1 < knots.size(); ++k) {
    const int lo = knots[k], hi = knots[k + 1];
    const Asked a = AskedAtKnot(triple(lo), twoTables), b = AskedAtKnot(triple(hi), twoTables);
    for (int j = lo; j <= hi; ++j) {
      const auto mix = [&](int64_t x, int64_t y) { return (x * (hi - j) + y * (j - lo)) / (hi - lo); };
      asked[j] = {mix(a.large, b.large), mix(a.mediumAndLarge, b.mediumAndLarge), mix(a.share, b.share)};
    }
  }
  return asked;
}

// The matrix of the fixture, value at line y and column x.
int32_t MatrixValue(int y, int x) {
  return static_cast<int32_t>(((64 * (y % 64) + (x % 64)) * 1013 + 77) % 4096);
}

// A staircase ramp across the line, each level 8 pixels wide, 192 lines deep (three heights of the
// matrix), through every engine. Every pixel whose matrix value lies below the level's large or
// medium-and-large threshold must print that dot, and no other pixel a matrix dot. The diffused dots
// of the other pixels must make the share that S / 65535 asks for over each stretch of 16 levels
// between two knots (128 x 192 pixels, about 24,500 dots at full share): the diffusion only moves
// error about, so a stretch can be off only by what crosses its two edges. A line carries at most
// about one dot across each edge, 2 / 128 of the stretch at worst, but most of a line's error goes
// down to the next line in the same columns and the carries of successive lines cancel; each stretch
// may be off by 0.002, an eighth of that bound and half the step of 1 / 255 from one level to the
// next. Over the whole ramp only the line ends lose error: 0.0005, a quarter of one dot a line at
// each end (2 / 2048).
TEST(Ht0Coverage, ARampPrintsWhatEachLevelAndTheTablesAskFor) {
  struct Case {
    const char* name;
    int32_t h, v, bits;
    bool twoTables;
  };
  const Case cases[] = {
      {"Line1", 720, 720, 1, false},      {"Line1H2", 1440, 720, 1, false},
      {"Line2M3H2", 1440, 720, 2, true},  {"Line2M3H4", 2880, 720, 2, true},
      {"Line2M3X", 2880, 1440, 2, true},  {"Line2M1", 720, 720, 2, false},
      {"Line2M1V2", 720, 1440, 2, false},
  };
  constexpr int kStep = 8, kRampWidth = 256 * kStep, kRampLines = 192;
  GrayTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> levels;
    std::function<std::array<int64_t, 3>(int)> triple;
    int diffusedCode = 1;
    if (c.twoTables) {
      levels = Type2Levels([](int i) { return LevelTriple{128 * i, 0, 85 * i}; }, 2);
      triple = [](int i) { return std::array<int64_t, 3>{128 * i, 0, 85 * i}; };
      diffusedCode = 2;
    } else if (c.bits == 1) {
      // One bit keeps the large column as the only value, 8-bit samples scaled by 257.
      levels = Type3Levels([](int i) { return LevelTriple{0, 0, i}; });
      triple = [](int i) { return std::array<int64_t, 3>{257 * i, 0, 0}; };
    } else {
      levels = Type3Levels([](int i) { return LevelTriple{i / 2, i / 4, i / 8}; });
      triple = [](int i) { return std::array<int64_t, 3>{257 * (i / 2), 257 * (i / 4), 257 * (i / 8)}; };
    }
    const std::vector<Asked> asked = AskedForEveryLevel(triple, c.twoTables);
    Ht0Job job(GrayBand(c.h, c.v, c.bits, kRampWidth), table.info, levels);
    std::vector<uint8_t> input(2 * kRampWidth);
    for (int x = 0; x < kRampWidth; ++x) input[x] = input[kRampWidth + x] = static_cast<uint8_t>(x / kStep);
    const int bytes = (kRampWidth * c.bits + 7) / 8;
    std::vector<uint8_t> output(2 * bytes);
    // Per stretch between knots: the diffused dots and the dots their shares ask for; and the pixels
    // whose dot is not the one the matrix gives, or a matrix dot where the matrix gives none.
    std::array<double, 16> dots{}, want{};
    int64_t wrongMatrixDots = 0;
    for (int y = 0; y < kRampLines; y += 2) {
      const uint8_t* in[2] = {input.data(), input.data() + kRampWidth};
      uint8_t* out[2] = {output.data(), output.data() + bytes};
      ASSERT_EQ(Ht0ProcessLines(job.context, in, out, bytes, 0, kRampWidth, 0, 2, y, 0, 0), kImgOk);
      for (int line = 0; line < 2; ++line) {
        for (int x = 0; x < kRampWidth; ++x) {
          const int bit = x * c.bits;
          const int code = (out[line][bit / 8] >> (8 - c.bits - bit % 8)) & ((1 << c.bits) - 1);
          const int level = x / kStep;
          const Asked& a = asked[level];
          const int32_t o = MatrixValue(y + line, x);
          const int matrixCode = c.bits == 1 ? 0 : o < a.large ? 3 : o < a.mediumAndLarge ? 2 : 0;
          const int stretch = std::min(level / 16, 15);
          if (matrixCode != 0) {
            wrongMatrixDots += code != matrixCode;
            continue;
          }
          wrongMatrixDots += code != 0 && code != diffusedCode;
          dots[stretch] += code == diffusedCode;
          want[stretch] += static_cast<double>(a.share) / 65535;
        }
      }
    }
    EXPECT_EQ(wrongMatrixDots, 0);
    double allDots = 0, allWant = 0;
    for (int k = 0; k < 16; ++k) {
      const double pixels = 16.0 * kStep * kRampLines;
      EXPECT_NEAR(dots[k] / pixels, want[k] / pixels, 0.002) << "levels " << 16 * k << " to " << 16 * k + 15;
      allDots += dots[k];
      allWant += want[k];
    }
    const double pixels = static_cast<double>(kRampWidth) * kRampLines;
    EXPECT_NEAR(allDots / pixels, allWant / pixels, 0.0005) << "the whole ramp";
  }
}

}  // namespace
}  // namespace korvane::imaging::test
