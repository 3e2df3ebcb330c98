// Borders and transitions of a kind-2 page, across the line and down the page. The load leaves
// every width 0, so the tests set the widths and bands of a loaded job themselves; the border
// tables are never loaded and print nothing, so a transition fades the body's dots out.
#include <gtest/gtest.h>

#include "imaging/common/zones.h"
#include "job_fixture.h"

namespace korvane::imaging::test {
namespace {

// Point k serves amount 128k: any = 8k, medium or larger = 6k, large = 4k.
LevelTriple Curve(int32_t k) {
  return {2 * k, 2 * k, 4 * k};
}
// Plane p prints amount 128 (100 + 20p) at every gray: point 100 + 20p.
uint16_t Ink(int32_t, int32_t p) {
  return static_cast<uint16_t>(128 * (100 + 20 * p));
}
uint8_t Gray(int32_t, int32_t) {
  return 128;
}

// The threshold of pixel x of line `line` (row 0 or 1 of the pair starting at y) of plane p, found
// the way the matrix is laid out: plane p starts at cell (3p, 2p), each tile to the right is two
// rows further down, and the cells are stored row pair by row pair, column by column.
int32_t Threshold(int32_t p, int32_t x, int32_t y, int32_t row) {
  const int32_t startX = 3 * p;
  const int32_t startRow = 2 * p + 2 * (startX / kSide) + y;
  const int32_t first = kSide * (startRow & (kSide - 2)) + 2 * (startX % kSide);
  const int32_t position = (first + 4 * (x / 2)) & (kSide * kSide - 1);
  const int32_t e = position + 2 * (x & 1) + row;
  const int32_t pair = e / (2 * kSide);
  const int32_t within = e % (2 * kSide);
  return CellThreshold(within / 2, 2 * pair + within % 2);
}

int32_t CodeFor(int32_t threshold, int32_t any, int32_t medium, int32_t large) {
  if (threshold < large) return 3;
  if (threshold < medium) return 2;
  return threshold < any ? 1 : 0;
}

// Every pixel's code of the line pair at y, when the body levels of pixel x are scaled by
// weight(x) / 32 (the blend with a border table of zeros).
void ExpectFaded(Job& job, int32_t y, const std::function<int32_t(int32_t)>& weight) {
  for (int32_t p = 0; p < 8; ++p) {
    const int32_t k = 100 + 20 * p;
    for (int32_t x = 0; x < 64; ++x) {
      const int32_t w = weight(x);
      for (int32_t r = 0; r < 2; ++r) {
        const int32_t want = CodeFor(Threshold(p, x, y, r), 8 * k * w / 32, 6 * k * w / 32, 4 * k * w / 32);
        ASSERT_EQ(job.Code(r, p, x), want) << "plane " << p << " x " << x << " row " << r << " line " << y;
      }
    }
  }
}

TEST(Kind2Zones, ClippingEvensZonesAndKeepsThemInsideTheRun) {
  struct Span {
    int32_t start, end;
  };
  struct Case {
    int32_t lineWidth, borderLeft, transitionLeft, startX, pixels;
    Span kind2[kZones], kind1[kZones];  // left border, left transition, body, right transition, right border
  };
  const Case cases[] = {
      // No borders, an odd line: the body reaches 102; the run's odd end grows its last block,
      // which kind 2 then cuts back to the run's end.
      {101,
       0,
       0,
       0,
       101,
       {{0, 0}, {0, 0}, {0, 101}, {0, 0}, {0, 0}},
       {{0, 0}, {0, 0}, {0, 102}, {0, 0}, {0, 0}}},
      // A border of 3 grows to 4 and pushes the transition (3 to 7) and the body (7 to 20) along.
      {20, 3, 4, 0, 20, {{0, 4}, {4, 8}, {8, 20}, {0, 0}, {0, 0}}, {{0, 4}, {4, 8}, {8, 22}, {0, 0}, {0, 0}}},
      // A run that starts inside the transition keeps the border empty.
      {20, 3, 4, 5, 9, {{0, 0}, {5, 7}, {7, 14}, {0, 0}, {0, 0}}, {{0, 0}, {5, 7}, {7, 15}, {0, 0}, {0, 0}}},
  };
  for (const Case& k : cases) {
    SideWidths border{}, transition{};
    border.left = k.borderLeft;
    transition.left = k.transitionLeft;
    ZoneLayout zones;
    HtBuildZoneLayout(k.lineWidth, border, transition, zones);
    for (const ZoneClipRule rule : {kKind2Clip, kKind1Clip}) {
      ZoneLayout clipped;
      ASSERT_EQ(HtClipZoneLayout(zones, k.lineWidth, k.startX + k.pixels, k.startX, rule, clipped), 0);
      const Span* want = rule.endsCutToRun ? k.kind2 : k.kind1;
      for (int32_t z = 0; z < kZones; ++z) {
        EXPECT_EQ(clipped.zone[z].start, want[z].start) << k.lineWidth << " zone " << z;
        EXPECT_EQ(clipped.zone[z].end, want[z].end) << k.lineWidth << " zone " << z;
        EXPECT_EQ(clipped.zone[z].length, zones.zone[z].length);
      }
    }
  }
  // A run past the line's even width lies in no zone.
  ZoneLayout zones;
  HtBuildZoneLayout(101, SideWidths{}, SideWidths{}, zones);
  ZoneLayout clipped;
  EXPECT_EQ(HtClipZoneLayout(zones, 101, 104, 102, kKind2Clip, clipped), kImgBadData);
  ASSERT_EQ(HtClipZoneLayout(zones, 101, 102, 102, kKind2Clip, clipped), 0);  // no pixels: nothing
  for (const Zone& z : clipped.zone) EXPECT_EQ(z.start, z.end);
}

TEST(Kind2Zones, TheBodyAloneDithersOnTheMatrixAsLaidOut) {
  JobSetup setup;
  Job job(setup);
  job.Load(Ink, Curve);
  for (const int32_t y : {0, 6, 30}) {
    job.ClearRows();
    ASSERT_EQ(job.Run(y, Gray), 0);
    ExpectFaded(job, y, [](int32_t) { return 32; });
  }
}

TEST(Kind2Zones, TransitionsAcrossTheLineBlendFromTheirOwnStart) {
  // Borders of 4 and transitions of 12 on both sides: body 16 to 48, right transition 48 to 60.
  const auto weight = [](int32_t x) {
    const int32_t block = x & ~1;
    if (block < 4 || block >= 60) return 0;
    if (block < 16) return (block - 4) * 32 / 12;
    if (block < 48) return 32;
    return 32 - (block - 48) * 32 / 12;
  };
  JobSetup setup;
  Job job(setup);
  job.Load(Ink, Curve);
  Kind2HalftoneContext& c = job.kind2();
  c.borderWidths.left = c.borderWidths.right = 4;
  c.transitionWidths.left = c.transitionWidths.right = 12;
  job.ClearRows();
  ASSERT_EQ(job.Run(2, Gray), 0);
  ExpectFaded(job, 2, weight);

  // The same line in three runs: a run that starts inside a transition measures from the
  // transition's start, not from its own.
  job.ClearRows(0x5A);
  for (const auto& [from, to] : {std::pair{0, 10}, std::pair{10, 52}, std::pair{52, 64}})
    ASSERT_EQ(job.Run(2, Gray, 2, from, to - from, from % 4), 0) << from;
  ExpectFaded(job, 2, weight);
}

TEST(Kind2Zones, TransitionsDownThePageBlendTowardsTheBody) {
  JobSetup setup;
  Job job(setup);
  job.Load(Ink, Curve);
  Kind2HalftoneContext& c = job.kind2();
  // A top border to line 4, a transition to line 12; a bottom transition from 980, border from
  // 990, page end 1000.
  c.verticalBands = {{0, 4, 12, 980, 990, 1000}};
  c.verticalBandsCopy = c.verticalBands;
  for (const int32_t y : {0, 4, 6, 10, 12, 980, 986, 990}) {
    // Top: the body's share is (32 - u) with u = (12 - y) x 32 / 8; bottom: u = (990 - y) x 32 / 10.
    int32_t w = 32;
    if (y < 4 || y >= 990)
      w = 0;
    else if (y < 12)
      w = 32 - (12 - y) * 32 / 8;
    else if (y >= 980)
      w = (990 - y) * 32 / 10;
    job.ClearRows();
    ASSERT_EQ(job.Run(y, Gray), 0) << y;
    ExpectFaded(job, y, [w](int32_t) { return w; });
  }
  job.ClearRows();
  EXPECT_EQ(job.Run(1000, Gray), kImgUnsupported);  // past the page's end
}

}  // namespace
}  // namespace korvane::imaging::test
