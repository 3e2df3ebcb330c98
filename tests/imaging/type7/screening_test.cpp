// Flat grays through both engines: the dots a patch gets follow from the ink table, the dot-size
// curve and the matrix, plane by plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job_fixture.h"

namespace korvane::imaging::test {
namespace {

// Point k of the curve serves amount 128k: any = 8k, medium or larger = 6k, large = 4k.
LevelTriple Curve(int32_t k) {
  return {2 * k, 2 * k, 4 * k};
}

// Plane p's amount at gray g: 128 x (g / 2 + 10p), so every plane has a level of its own.
uint16_t Ink(int32_t g, int32_t p) {
  return static_cast<uint16_t>(128 * (g / 2 + 10 * p));
}

// Cells of the 16 x 16 matrix whose threshold lies below level.
int32_t CellsBelow(int32_t level) {
  int32_t n = 0;
  for (int32_t c = 0; c < 256; ++c) n += c * 4079 / 255 < level ? 1 : 0;
  return n;
}

// Dot sizes as a printer's would run: small dots first, medium from a quarter up, large from 150.
SmbLevel Realistic(int32_t v) {
  const int32_t any = 16 * v;
  const int32_t medium = std::clamp((v - 64) * 16 * 4 / 3, 0, any);
  const int32_t large = std::clamp((v - 150) * 16 * 255 / 105, 0, medium);
  return {any, medium, large};
}

struct Tally {
  int32_t any = 0, medium = 0, large = 0, pixels = 0;
};

Tally Count(Job& job, int32_t plane, int32_t outBit, int32_t width) {
  Tally t;
  for (int r = 0; r < 2; ++r) {
    for (int32_t x = 0; x < width; ++x) {
      const int32_t code = job.Code(r, plane, x);
      ++t.pixels;
      if (outBit == 1) {
        t.large += code;
      } else {
        t.any += code != 0;
        t.medium += code >= 2;
        t.large += code == 3;
      }
    }
  }
  return t;
}

struct Screen {
  int32_t outBit, h, v;
};

TEST(Screening, FlatGraysDitherToTheCoverageTheTablesAskFor) {
  // 64 pixels by 16 lines meet every matrix cell four times in every plane.
  constexpr Screen kScreens[] = {{2, 720, 720}, {2, 720, 360}, {2, 1440, 360}, {1, 720, 720}, {1, 720, 360}};
  for (const Screen& s : kScreens) {
    for (const int32_t gray : {0, 37, 128, 255}) {
      SCOPED_TRACE("outBit " + std::to_string(s.outBit) + " " + std::to_string(s.h) + "x" +
                   std::to_string(s.v) + " gray " + std::to_string(gray));
      JobSetup setup;
      setup.outBit = s.outBit;
      setup.resolutionX = s.h;
      setup.resolutionY = s.v;
      Job job(setup);
      job.Load(Ink, Curve);
      Tally t[8];
      for (int32_t y = 0; y < 16; y += 2) {
        job.ClearRows();
        ASSERT_EQ(job.Run(y, [&](int32_t, int32_t) { return static_cast<uint8_t>(gray); }), 0);
        for (int32_t p = 0; p < 8; ++p) {
          const Tally c = Count(job, p, s.outBit, 64);
          t[p].any += c.any, t[p].medium += c.medium, t[p].large += c.large;
        }
      }
      for (int32_t p = 0; p < 8; ++p) {
        const int32_t k = gray / 2 + 10 * p;
        EXPECT_EQ(t[p].large, 4 * CellsBelow(4 * k)) << "plane " << p;
        if (s.outBit == 2) {
          EXPECT_EQ(t[p].medium, 4 * CellsBelow(6 * k)) << "plane " << p;
          EXPECT_EQ(t[p].any, 4 * CellsBelow(8 * k)) << "plane " << p;
        }
      }
    }
  }
}

TEST(Screening, AnInkMarksOnlyItsOwnPlaneAndAmountZeroNothing) {
  for (const int32_t outBit : {1, 2}) {
    for (int32_t ink = 0; ink < 8; ++ink) {
      JobSetup setup;
      setup.outBit = outBit;
      setup.screenMode = outBit == 2 ? 1 : 3;
      setup.resolutionY = outBit == 2 ? 720 : 360;
      Job job(setup);
      job.Load([&](int32_t g, int32_t p) { return static_cast<uint16_t>(p == ink ? 160 * g : 0); }, Curve);
      job.ClearRows();
      ASSERT_EQ(job.Run(0, [](int32_t x, int32_t) { return static_cast<uint8_t>(4 * x); }), 0);
      for (int32_t p = 0; p < 8; ++p) {
        const Tally c = Count(job, p, outBit, 64);
        if (p == ink) {
          EXPECT_GT(c.large, 0) << outBit << " " << ink;
        } else {
          EXPECT_EQ(c.large + c.any, 0) << outBit << " " << ink << " plane " << p;
        }
      }
    }
  }
}

TEST(Screening, DiffusedPlanesMatchTheirLevelInEveryBody) {
  constexpr Screen kScreens[] = {{2, 720, 720}, {2, 720, 360}, {2, 1440, 360}, {1, 720, 360}};
  constexpr int32_t kWidth = 400;
  for (const Screen& s : kScreens) {
    for (const int32_t gray : {6, 40, 100, 180, 250}) {
      SCOPED_TRACE("outBit " + std::to_string(s.outBit) + " " + std::to_string(s.h) + "x" +
                   std::to_string(s.v) + " gray " + std::to_string(gray));
      JobSetup setup;
      setup.screenMode = 1;
      setup.outBit = s.outBit;
      setup.resolutionX = s.h;
      setup.resolutionY = s.v;
      setup.width = kWidth;
      Job job(setup);
      // Amount 256 x gray meets point 2 x gray of a curve that starts with small dots alone.
      job.Load([](int32_t g, int32_t) { return static_cast<uint16_t>(256 * g); },
               [](int32_t k) {
                 const SmbLevel l = Realistic(k / 2);
                 return LevelTriple{l.any - l.medium, l.medium - l.large, l.large};
               });
      const SmbLevel want = Realistic(gray);
      Tally t[8];
      for (int32_t y = 0; y < 240; y += 2) {
        job.ClearRows();
        ASSERT_EQ(job.Run(y, [&](int32_t, int32_t) { return static_cast<uint8_t>(gray); }), 0);
        if (y < 32) continue;  // the first pairs fill the error rows
        for (int32_t p = 4; p < 7; ++p) {
          const Tally c = Count(job, p, s.outBit, kWidth);
          t[p].any += c.any, t[p].medium += c.medium, t[p].large += c.large, t[p].pixels += c.pixels;
        }
      }
      for (int32_t p = 4; p < 7; ++p) {
        const double n = t[p].pixels;
        EXPECT_NEAR(t[p].large / n, want.large / 4080.0, 0.006) << "plane " << p;
        if (s.outBit == 2) {
          EXPECT_NEAR(t[p].medium / n, want.medium / 4080.0, 0.006) << "plane " << p;
          EXPECT_NEAR(t[p].any / n, want.any / 4080.0, 0.006) << "plane " << p;
        }
      }
    }
  }
}

TEST(Screening, ALineScreenedInRunsEqualsTheLineScreenedWhole) {
  // Cuts at even pixels start a run inside a byte, never inside a block: a run that starts inside
  // a block takes its matrix columns from its own first pixel, one column on from the whole line's.
  const std::vector<int32_t> cutSets[] = {{0, 14, 30, 52, 64}, {0, 2, 4, 40, 62, 64}};
  for (const int32_t outBit : {1, 2}) {
    for (const std::vector<int32_t>& cuts : cutSets) {
      SCOPED_TRACE("outBit " + std::to_string(outBit) + " cuts from " + std::to_string(cuts[1]));
      JobSetup setup;
      setup.outBit = outBit;
      Job whole(setup);
      whole.Load(Ink, Curve);
      Job pieces(setup);
      pieces.Load(Ink, Curve);
      const auto picture = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 37 + y * 11) & 255); };
      whole.ClearRows();
      ASSERT_EQ(whole.Run(4, picture), 0);
      pieces.ClearRows(0xA5);
      for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int32_t from = cuts[i];
        ASSERT_EQ(pieces.Run(4, picture, 2, from, cuts[i + 1] - from, from % (8 / outBit)), 0) << from;
      }
      for (int r = 0; r < 2; ++r)
        for (int32_t p = 0; p < 8; ++p)
          for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(pieces.Code(r, p, x), whole.Code(r, p, x)) << r << " " << p << " " << x;
    }
  }
}

TEST(Screening, OneLineRunsKeepRowZero) {
  JobSetup setup;
  Job job(setup);
  job.Load(Ink, Curve);
  job.ClearRows();
  ASSERT_EQ(job.Run(
                0, [](int32_t x, int32_t) { return static_cast<uint8_t>(3 * x); }, 1),
            0);
  // Both rows of a one-line run are line 0 screened on the matrix's rows 0 and 1; what stays in the
  // first row base is row 0.
  JobSetup two = setup;
  Job reference(two);
  reference.Load(Ink, Curve);
  reference.ClearRows();
  ASSERT_EQ(reference.Run(0, [](int32_t x, int32_t) { return static_cast<uint8_t>(3 * x); }), 0);
  for (int32_t p = 0; p < 8; ++p)
    for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(job.Code(0, p, x), reference.Code(0, p, x)) << p << " " << x;
}

}  // namespace
}  // namespace korvane::imaging::test
