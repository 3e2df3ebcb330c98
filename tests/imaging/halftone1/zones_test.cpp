// Zones across the line, bands down the page, and the small helpers of a run.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/common/run_setup.h"
#include "imaging/halftone1/kind1_run_setup.h"
#include "imaging/halftone1/kind1_zones.h"

namespace korvane::imaging {
namespace {

struct Span {
  int32_t start, end;
};

std::unique_ptr<Kind1HalftoneState> LineState(int32_t width, int32_t border, int32_t transition) {
  auto s = std::make_unique<Kind1HalftoneState>();
  s->lineWidth = width;
  s->borderWidths = {0, 0, border, border};
  s->transitionWidths = {0, 0, transition, transition};
  Ht1BuildZones(*s);
  return s;
}

void ExpectSpans(const ZoneLayout& zones, const std::vector<Span>& spans) {
  for (int32_t z = 0; z < kZones; ++z) {
    EXPECT_EQ(zones.zone[z].start, spans[z].start) << "zone " << z;
    EXPECT_EQ(zones.zone[z].end, spans[z].end) << "zone " << z;
  }
}

TEST(Zones, LayoutOfAnOddLineWithBordersAndTransitions) {
  auto s = LineState(101, 10, 20);
  ExpectSpans(s->zones, {{0, 10}, {10, 30}, {30, 72}, {72, 92}, {92, 102}});
  EXPECT_EQ(s->zones.zone[kLeftTransition].uniform, 0);
  EXPECT_EQ(s->zones.zone[kBody].length, 42);
}

TEST(Zones, ClippingCutsTheRunAndEvensItsZones) {
  auto s = LineState(101, 10, 20);
  ZoneLayout clipped;
  s->startX = 20, s->pixelCount = 30;
  ASSERT_EQ(Ht1ClipZones(*s, 20, clipped), 0);
  ExpectSpans(clipped, {{0, 0}, {20, 30}, {30, 50}, {0, 0}, {0, 0}});
  EXPECT_EQ(clipped.zone[kLeftTransition].length, 20);  // weights stay relative to the whole zone

  // A run that starts and ends inside odd stretches pushes the later zones along, once per odd
  // zone.
  s->startX = 5, s->pixelCount = 40;
  ASSERT_EQ(Ht1ClipZones(*s, 5, clipped), 0);
  ExpectSpans(clipped, {{5, 11}, {11, 31}, {31, 47}, {0, 0}, {0, 0}});

  // At the even width with nothing left: every zone empty.
  s->startX = 102, s->pixelCount = 0, s->lineWidth = 102;
  Ht1BuildZones(*s);
  ASSERT_EQ(Ht1ClipZones(*s, 102, clipped), 0);
  for (const Zone& z : clipped.zone) EXPECT_EQ(z.start, z.end);
  // Outside the line: refused.
  s->startX = 103;
  EXPECT_EQ(Ht1ClipZones(*s, 103, clipped), 768);
}

TEST(Zones, OverlappingTransitionsMeetMidway) {
  auto s = LineState(100, 0, 60);
  s->startX = 0, s->pixelCount = 100;
  ZoneLayout clipped;
  ASSERT_EQ(Ht1ClipZones(*s, 0, clipped), 0);
  EXPECT_EQ(clipped.zone[kLeftTransition].end, 50);
  EXPECT_EQ(clipped.zone[kRightTransition].start, 50);
  EXPECT_EQ(clipped.zone[kRightTransition].end, 100);
}

// A run of no pixels that starts where a zone starts must not reopen the zone before it.
TEST(Zones, AnEmptyRunAtAZoneEdgeClipsToNothing) {
  auto s = LineState(101, 10, 20);
  s->startX = 10, s->pixelCount = 0;
  ZoneLayout clipped;
  ASSERT_EQ(Ht1ClipZones(*s, 10, clipped), 0);
  for (const Zone& z : clipped.zone) EXPECT_EQ(z.start, z.end);
}

TEST(Zones, EveningPushesLaterZones) {
  ZoneLayout z{};
  z.zone[0] = {0, 3, 3, 1};
  z.zone[1] = {3, 7, 4, 0};
  z.zone[2] = {7, 10, 3, 1};
  Ht1EvenZones(z);
  ExpectSpans(z, {{0, 4}, {4, 8}, {8, 12}, {0, 0}, {0, 0}});
}

TEST(Zones, BordersThatReachIntoEachOtherAreUnsound) {
  EXPECT_TRUE(Ht1ZonesAreSound(*LineState(100, 10, 20)));
  EXPECT_TRUE(Ht1ZonesAreSound(*LineState(100, 10, 40)));   // transitions overlap: allowed
  EXPECT_TRUE(Ht1ZonesAreSound(*LineState(100, 30, 40)));   // touching is not reaching in
  EXPECT_FALSE(Ht1ZonesAreSound(*LineState(100, 32, 40)));  // a transition runs into the far border
  EXPECT_FALSE(Ht1ZonesAreSound(*LineState(100, 60, 0)));
}

TEST(VerticalBands, ClassifiesLinesAndBlendsTowardsTheBody) {
  const VerticalBands b{{0, 10, 30, 970, 990, 1000}};
  const struct {
    int32_t line, band;
  } cases[] = {{-5, 0},  {0, 0},   {9, 0},   {10, 2},  {29, 2},  {30, 1},
               {969, 1}, {970, 2}, {989, 2}, {990, 0}, {999, 0}, {1000, -1}};
  for (const auto& c : cases) EXPECT_EQ(HtVerticalBand(c.line, b), c.band) << c.line;

  auto tables = std::make_unique<SmbTable[]>(kSmbSlots);
  for (int32_t s = 0; s < kSmbSlots; ++s) {
    for (int32_t i = 0; i < kSmbLevels; ++i) {
      tables[s].zone[kZoneTableBorder][i] = {3200, 1600, 320};
      tables[s].zone[kZoneTableBody][i] = {0, 0, 0};
    }
  }
  // Line 10: w = (30 - 10) x 32 / 20 = 32, all border; line 29: w = 1.
  Ht1BlendVertical<2>(10, tables.get(), b, b);
  EXPECT_EQ(tables[4].zone[kZoneTableBlend][7].any, 3200);
  Ht1BlendVertical<2>(29, tables.get(), b, b);
  EXPECT_EQ(tables[4].zone[kZoneTableBlend][7].any, 100);
  EXPECT_EQ(tables[8].zone[kZoneTableBlend][7].large, 10);
  // Bottom: line 985, w = (990 - 985) x 32 / 20 = 8 on the body: 3200 x 24 / 32 = 2400.
  Ht1BlendVertical<1>(985, tables.get(), b, b);
  EXPECT_EQ(tables[0].zone[kZoneTableBlend][0].large, 240);
  EXPECT_EQ(tables[0].zone[kZoneTableBlend][0].any, 100);  // 1-bit: only large is rewritten
}

TEST(VerticalBands, OverlappingTransitionsMeetAtAnEvenMidpoint) {
  auto s = std::make_unique<Kind1HalftoneState>();
  s->pageLength = 100;
  s->borderWidths = {10, 10, 0, 0};
  s->transitionWidths = {50, 44, 0, 0};
  Ht1BuildVerticalBands(*s);
  // b2 = 60, b3 = 90 - 44 = 46: (60 + 46) / 2 = 53, even 54.
  EXPECT_EQ(s->verticalBands.bound[2], 60);
  EXPECT_EQ(s->verticalBands.bound[3], 46);
  EXPECT_EQ(s->verticalBandsCopy.bound[2], 54);
  EXPECT_EQ(s->verticalBandsCopy.bound[3], 54);
}

TEST(RunSetup, MatrixStartsWrapAcrossRepeats) {
  ThresholdMatrix m{};
  m.width = m.height = 256;
  int32_t out[kMaxInks];
  Ht1MatrixStarts(out, m, 300, 10);
  EXPECT_EQ(out[0], 256 * 12 + 88 - 4);  // a = 300: one repeat to the right, two rows down
  m.offsets[1] = {-301, 7};
  Ht1MatrixStarts(out, m, 300, 10);
  // a = -1 becomes 511, two rows up, one repeat: f = 7 + 2 + 8 = 17, row pair 16, column 255.
  EXPECT_EQ(out[1], 256 * 16 + 2 * 255 - 4);
  int32_t positions[kMaxInks] = {65532 - 4, 65532};
  Ht1AdvanceMatrix(positions, 65535);
  EXPECT_EQ(positions[0], 65532);
  EXPECT_EQ(positions[1], 0);
}

TEST(RunSetup, OneLineRowsRepeatRowZero) {
  uint8_t base0[64], base1[64];
  uint8_t* bases[2] = {base0, base1};
  uint8_t* out[16];
  Ht1SetOutputRows(out, bases, 8, 1, 4);
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(out[2 * k], base0 + 8 * k);
    EXPECT_EQ(out[2 * k + 1], base0 + 8 * k);
  }
  for (int32_t i = 8; i < 16; ++i) EXPECT_EQ(out[i], nullptr);
}

TEST(RunSetup, ReplicationPatterns) {
  int32_t p[kPatternLength];
  Ht1ReplicationPattern(3, p);
  EXPECT_EQ((std::vector<int32_t>(p, p + 5)), (std::vector<int32_t>{0, 1, 0, 1, -1}));
  Ht1ReplicationPattern(15, p);
  EXPECT_EQ(p[7], 1);
  EXPECT_EQ(p[8], -1);
  Ht1ReplicationPattern(-1, p);
  for (int32_t v : p) EXPECT_EQ(v, -1);
}

// Error rows carry from pair to pair; a jump clears them all, the 16th line of a strip the part
// past the previous run.
TEST(RunSetup, ErrorRowReset) {
  auto s = std::make_unique<Kind1HalftoneState>();
  const int32_t width = 40;
  const int32_t n = (width + 64) & ~3;
  std::vector<int32_t> area(static_cast<size_t>(16 * n));
  s->errorArea = area.data();
  s->errorAreaSize = static_cast<int32_t>(area.size() * 4);
  for (int32_t k = 0; k < 8; ++k) {
    s->errorRowsB[k] = area.data() + 30 + 2 * k * n;
    s->errorRowsA[k] = area.data() + 30 + (2 * k + 1) * n;
  }
  s->lineWidth = width;
  auto fill = [&] { std::fill(area.begin(), area.end(), 7); };
  auto zeros = [&] { return std::count(area.begin(), area.end(), 0); };

  fill();
  s->previousLine = 20, s->lineNumber = 21, s->startX = 0, s->endX = 40;
  Ht1ResetErrorRows(*s, 16);
  EXPECT_EQ(zeros(), 0);

  s->previousLine = 30, s->lineNumber = 31, s->startX = 0, s->endX = 30;
  Ht1ResetErrorRows(*s, 16);
  EXPECT_EQ(zeros(), 16 * 10);  // columns 30 to 39 of all 16 rows
  EXPECT_EQ(s->errorRowsA[7][35], 0);
  EXPECT_EQ(s->errorRowsA[7][29], 7);

  fill();
  Ht1ResetErrorRows(*s, 8);
  EXPECT_EQ(zeros(), 8 * 10);  // the 4-ink form: rows 0 to 7
  EXPECT_EQ(s->errorRowsB[4][35], 7);

  fill();
  s->previousLine = 10, s->lineNumber = 14;
  Ht1ResetErrorRows(*s, 8);
  EXPECT_EQ(zeros(), static_cast<ptrdiff_t>(area.size()));
}

}  // namespace
}  // namespace korvane::imaging
