// Raster blocks as the printer places them, worked by hand: nozzle row j prints line y + j * pitch,
// dot i of a row lands at x + i * spacing, pitch and spacing come from the raster resolution.
#include <gtest/gtest.h>

#include "inspect.h"
#include "stream.h"

namespace korvane::inspect {
namespace {

using testing::Stream;

Job Read(const Stream& s, const Options& options = {}) {
  return ReadJob(s.bytes, options);
}

TEST(InspectRaster, PlacesTheDotsOfEachRow) {
  Stream s;
  // 720 x 720 dpi, nozzles 80/14400 inch apart (4 lines), dots 20/14400 apart (1 column).
  s.Units(720, 720).Resolution(80, 20).Feed(10).X(8);
  s.Header(0x00, 0, 2, 2, 2).Row({0xC0, 0x01}).Row({0x20, 0x00}).CarriageReturn().FormFeed();
  const Job job = Read(s);
  ASSERT_FALSE(job.error) << job.error->message;
  ASSERT_EQ(job.pages.size(), 1u);
  const Page& page = job.pages[0];
  EXPECT_TRUE(page.form_feed);
  EXPECT_EQ(page.horizontal_resolution, 720);
  EXPECT_EQ(page.bits_per_pixel, 2);
  const DotPlane& black = page.inks[kBlack];
  EXPECT_EQ(black.Get(8, 10), 3);   // 0xC0: first dot large
  EXPECT_EQ(black.Get(15, 10), 1);  // 0x01: eighth dot small
  EXPECT_EQ(black.Get(9, 14), 2);   // second row, four lines down: 0x20 is the second dot, medium
  EXPECT_EQ(black.CountDots(), 3);
  EXPECT_EQ(page.dots[kBlack].by_code, (std::array<int64_t, 4>{0, 1, 1, 1}));
  EXPECT_EQ(page.Width(), 16);
  EXPECT_EQ(page.Height(), 15);
  ASSERT_EQ(page.passes.size(), 1u);
  EXPECT_EQ(page.passes[0].y, 10);
  EXPECT_EQ(page.passes[0].pitch, 4);
  EXPECT_EQ(page.passes[0].dots, 3);
  EXPECT_EQ(page.StruckTwice(), 0);
}

TEST(InspectRaster, PitchAndSpacingFollowTheResolution) {
  struct Case {
    int h, v, vertical_step, horizontal_step, pitch, spacing;
  };
  // pitch = step * V / 14400, spacing = step * H / 14400.
  const Case cases[] = {
      {2880, 720, 80, 40, 4, 8}, {2880, 720, 80, 20, 4, 4},  {1440, 1440, 80, 10, 8, 1},
      {360, 360, 80, 40, 2, 1},  {2880, 1440, 80, 10, 8, 2}, {720, 360, 80, 40, 2, 2},
  };
  for (const Case& c : cases) {
    Stream s;
    s.Units(c.h, c.v).Resolution(c.vertical_step, c.horizontal_step).Feed(5).X(3);
    s.Header(0x02, 0, 1, 1, 2).Row({0x81}).Row({0x80});  // 1 bit: dots 0 and 7, then dot 0
    const Job job = Read(s);
    ASSERT_FALSE(job.error) << job.error->message;
    const DotPlane& cyan = job.pages[0].inks[kCyan];
    SCOPED_TRACE(::testing::Message() << c.h << "x" << c.v);
    EXPECT_EQ(cyan.Get(3, 5), 1);
    EXPECT_EQ(cyan.Get(3 + 7 * c.spacing, 5), 1);
    EXPECT_EQ(cyan.Get(3, 5 + c.pitch), 1);
    EXPECT_EQ(cyan.CountDots(), 3);
    EXPECT_FALSE(job.pages[0].form_feed);
  }
}

TEST(InspectRaster, ReadsRunLengthRows) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20);
  // 4 bytes: three 0xFF as a run (count 257 - 254), then one byte as it stands.
  s.Header(0x04, 1, 2, 4, 1).Row({0xFE, 0xFF, 0x00, 0x40});
  const Job job = Read(s);
  ASSERT_FALSE(job.error) << job.error->message;
  const Page& page = job.pages[0];
  EXPECT_EQ(page.dots[kYellow].by_code[3], 12);
  EXPECT_EQ(page.dots[kYellow].by_code[1], 1);
  EXPECT_EQ(page.inks[kYellow].Get(11, 0), 3);
  EXPECT_EQ(page.inks[kYellow].Get(12, 0), 1);
  EXPECT_EQ(page.inks[kYellow].Get(13, 0), 0);
}

TEST(InspectRaster, RefusesRunLengthRowsThatDoNotFit) {
  struct Case {
    std::vector<uint8_t> row;
    size_t bad;  // offset of the refused count byte within the row
  };
  const Case cases[] = {
      {{0xFD, 0xFF}, 0},                 // a run of 4 into a row of 3
      {{0x00, 0x01, 0x02, 1, 2, 3}, 2},  // a literal of 3 after 1 byte
      {{0x80, 0x00}, 0},                 // count 128 is no code
  };
  for (const Case& c : cases) {
    Stream s;
    s.Units(720, 720).Resolution(80, 20).Header(0x00, 1, 2, 3, 1);
    const size_t row = s.Next();
    s.Add(c.row, true);
    const Job job = Read(s);
    ASSERT_TRUE(job.error);
    EXPECT_EQ(job.error->offset, row + c.bad) << job.error->message;
  }
}

TEST(InspectRaster, HeaderColourCodesNameTheInks) {
  const std::pair<int, int> codes[] = {{0x00, kBlack},      {0x02, kCyan},       {0x01, kMagenta},
                                       {0x04, kYellow},     {0x12, kLightCyan},  {0x11, kLightMagenta},
                                       {0x10, kLightBlack}, {0x24, kLightBlack}, {0x30, kLightLightBlack}};
  for (const auto& [code, ink] : codes) {
    Stream s;
    s.Units(720, 720).Resolution(80, 20).Header(code, 0, 2, 1, 1).Row({0x40});
    const Job job = Read(s);
    ASSERT_FALSE(job.error) << job.error->message;
    EXPECT_EQ(job.pages[0].inks[static_cast<size_t>(ink)].Get(0, 0), 1) << "code " << code;
    EXPECT_EQ(job.pages[0].dots[static_cast<size_t>(ink)].total(), 1);
  }
}

TEST(InspectRaster, OldHeaderTakesTheLastColourCommand) {
  Stream s;
  s.Units(720, 720);
  // Long colour: density 1 of colour 2 is light cyan. Old header: 1/3600 inch steps, 20 is 4 lines,
  // 5 is one column; 2 rows of 8 dots.
  s.Add({0x1B, 0x28, 0x72, 2, 0, 1, 2}).Add({0x1B, 0x2E, 0, 20, 5, 2, 8, 0}).Row({0xFF}).Row({0x01});
  s.CarriageReturn().Add({0x1B, 0x72, 1}).Add({0x1B, 0x2E, 0, 20, 10, 1, 8, 0}).Row({0x80});
  const Job job = Read(s);
  ASSERT_FALSE(job.error) << job.error->message;
  const Page& page = job.pages[0];
  EXPECT_EQ(page.dots[kLightCyan].total(), 9);
  EXPECT_EQ(page.inks[kLightCyan].Get(7, 0), 1);
  EXPECT_EQ(page.inks[kLightCyan].Get(7, 4), 1);
  EXPECT_EQ(page.inks[kMagenta].Get(0, 0), 1);
  EXPECT_EQ(page.dots[kMagenta].total(), 1);
}

TEST(InspectRaster, CarriageMovesAndTheDotShift) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20);
  // A dot shift of 4/1440 inch is 2 columns at 720 dpi; a carriage return leaves it.
  s.Add({0x1B, 0x28, 0x65, 2, 0, 4, 0x10}).X(10).CarriageReturn();
  s.Header(0x00, 0, 2, 1, 1).Row({0xC0});      // column 2; the carriage ends 4 columns on, at 4
  s.Header(0x02, 0, 2, 1, 1).Row({0xC0});      // no return: cyan at 2 + 4
  s.CarriageReturn().Add({0x1B, 0x5C, 5, 0});  // relative move of 5 columns
  s.Header(0x01, 0, 2, 1, 1).Row({0xC0});      // magenta at 2 + 5
  const Job job = Read(s);
  ASSERT_FALSE(job.error) << job.error->message;
  const Page& page = job.pages[0];
  EXPECT_EQ(page.inks[kBlack].Get(2, 0), 3);
  EXPECT_EQ(page.inks[kCyan].Get(6, 0), 3);
  EXPECT_EQ(page.inks[kMagenta].Get(7, 0), 3);

  Stream fine;  // at 1440 dpi a move in 1/1440 inch is one column per unit; at 2880, two.
  fine.Units(2880, 720).Resolution(80, 5).Add({0x1B, 0x28, 0x5C, 4, 0, 0xA0, 0x05, 3, 0});
  fine.Header(0x00, 0, 1, 1, 1).Row({0x80});
  const Job fine_job = Read(fine);
  ASSERT_FALSE(fine_job.error) << fine_job.error->message;
  EXPECT_EQ(fine_job.pages[0].inks[kBlack].Get(6, 0), 1);
}

TEST(InspectRaster, CountsDotsStruckTwice) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20);
  s.Header(0x00, 0, 2, 1, 1).Row({0xC0}).CarriageReturn();
  s.Header(0x02, 0, 2, 1, 1).Row({0xC0}).CarriageReturn();  // another ink on the same place: fine
  const size_t again = s.Next() + 9;                        // the row after the next header
  s.Header(0x00, 0, 2, 1, 1).Row({0x50}).CarriageReturn();  // black again: dot 0 small, dot 1 small
  const Job job = Read(s);
  ASSERT_FALSE(job.error) << job.error->message;
  const Page& page = job.pages[0];
  EXPECT_EQ(page.struck_twice[kBlack], 1);
  EXPECT_EQ(page.struck_twice[kCyan], 0);
  ASSERT_EQ(page.first_double_strikes.size(), 1u);
  EXPECT_EQ(page.first_double_strikes[0].ink, kBlack);
  EXPECT_EQ(page.first_double_strikes[0].x, 0);
  EXPECT_EQ(page.first_double_strikes[0].y, 0);
  EXPECT_EQ(page.first_double_strikes[0].offset, again);
  EXPECT_EQ(page.inks[kBlack].Get(0, 0), 3);  // the larger dot stays
  EXPECT_EQ(page.dots[kBlack].total(), 3);    // strokes, not places
  // Black, cyan, then black again at the same head position: the repeated ink is a second pass.
  EXPECT_EQ(page.passes.size(), 2u);
}

TEST(InspectRaster, PassesSplitAtFeedsRepeatedInksAndPassMarks) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20);
  s.Header(0x00, 0, 2, 1, 1)
      .Row({0x40})
      .CarriageReturn()
      .Header(0x02, 0, 2, 1, 1)
      .Row({0x40})
      .CarriageReturn();
  s.Feed(1).Header(0x00, 0, 2, 1, 1).Row({0x40}).CarriageReturn();
  s.Add({0x1B, 0x06}).Header(0x02, 0, 2, 1, 1).Row({0x40}).CarriageReturn();
  s.Feed(0).Header(0x02, 0, 2, 1, 1).Row({0x10}).CarriageReturn();
  const Job job = Read(s);
  ASSERT_FALSE(job.error) << job.error->message;
  const std::vector<Pass>& passes = job.pages[0].passes;
  ASSERT_EQ(passes.size(), 4u);
  EXPECT_EQ(passes[0].inks, (1u << kBlack) | (1u << kCyan));
  EXPECT_EQ(passes[1].y, 1);
  EXPECT_EQ(passes[2].inks, 1u << kCyan);
  EXPECT_EQ(passes[3].inks, 1u << kCyan);
}

TEST(InspectRaster, AStaggeredHeadLowersItsInks) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20).Feed(1);
  s.Header(0x00, 0, 2, 1, 2).Row({0xC0}).Row({0xC0}).CarriageReturn();
  s.Header(0x02, 0, 2, 1, 2).Row({0xC0}).Row({0xC0}).CarriageReturn();
  Options options;
  options.line_offsets[kCyan] = 2;
  const Job job = ReadJob(s.bytes, options);
  ASSERT_FALSE(job.error) << job.error->message;
  const Page& page = job.pages[0];
  EXPECT_EQ(page.inks[kBlack].Get(0, 1), 3);
  EXPECT_EQ(page.inks[kBlack].Get(0, 5), 3);
  EXPECT_EQ(page.inks[kCyan].Get(0, 3), 3);  // row 0 two lines lower
  EXPECT_EQ(page.inks[kCyan].Get(0, 7), 3);
  EXPECT_EQ(page.dots[kCyan].total(), 2);

  options.line_offsets[kCyan] = -2;  // above the sheet: row 0 of cyan at line -1
  const Job above = ReadJob(s.bytes, options);
  ASSERT_TRUE(above.error);
  EXPECT_EQ(above.error->offset, s.commands[s.commands.size() - 3].start);  // its first row
}

}  // namespace
}  // namespace korvane::inspect
