// A whole job as the module frames it, refusals with the offset of the refused command, a job cut
// off at every byte, and the picture.
#include <gtest/gtest.h>

#include <string>

#include "inspect.h"
#include "stream.h"

namespace korvane::inspect {
namespace {

using testing::Stream;

// A job of two pages with the job and page commands around the raster. Answers the enter-remote
// offsets through `remote_starts`.
Stream TwoPageJob(std::vector<size_t>& remote_starts) {
  Stream s;
  for (int i = 0; i < 16; ++i) s.Add({0x11});  // the preamble, shortened
  s.Reset();
  remote_starts.push_back(s.Next());
  s.EnterRemote().Add({'J', 'S', 8, 0, 0, 0, 0, 'T', 'e', 's', 't', 0}).Remote("IR", {0, 3});
  s.Remote("SN", {0, 0x01, 5}).Remote("LD", {}).ExitRemote();
  for (int page = 0; page < 2; ++page) {
    s.Add({0x1B, 0x28, 0x47, 1, 0, 1}).Units(720, 720).Add({0x1B, 0x55, 0x30});
    s.Add(Stream::Join({{0x1B, 0x28, 0x43, 4, 0}, Stream::LE32(8419)}));
    s.Add(Stream::Join({{0x1B, 0x28, 0x63, 8, 0}, Stream::LE32(90), Stream::LE32(7000)}));
    s.Add(Stream::Join({{0x1B, 0x28, 0x53, 8, 0}, Stream::LE32(5950), Stream::LE32(8419)}));
    s.Add({0x1B, 0x28, 0x4B, 2, 0, 0, 2});
    s.Add({0x1B, 0x28, 0x69, 1, 0, 0}).Add({0x1B, 0x28, 0x65, 2, 0, 0, 0x10}).Resolution(80, 20);
    s.Feed(100 + page).X(16).Header(0x12, 1, 2, 4, 2).Row({0xFD, 0xAA}).Row({0xFD, 0x00}).CarriageReturn();
    s.FormFeed();
  }
  s.Reset();
  remote_starts.push_back(s.Next());
  s.EnterRemote().Remote("IR", {0, 2}).Remote("JE", {0}).Remote("LD", {}).ExitRemote();
  return s;
}

TEST(InspectJob, ReadsTheFramingAndEveryPage) {
  std::vector<size_t> remote;
  const Stream s = TwoPageJob(remote);
  const Job job = ReadJob(s.bytes);
  ASSERT_FALSE(job.error) << job.error->message;
  ASSERT_EQ(job.pages.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const Page& page = job.pages[static_cast<size_t>(i)];
    EXPECT_TRUE(page.form_feed);
    EXPECT_EQ(page.page_resolution, 720);
    EXPECT_EQ(page.paper_width, 5950);
    EXPECT_EQ(page.paper_length, 8419);
    EXPECT_EQ(page.top_margin, 90);
    // 0xAA is four medium dots; each page starts from the top of its own sheet.
    EXPECT_EQ(page.dots[kLightCyan].by_code[2], 16);
    EXPECT_EQ(page.inks[kLightCyan].Get(16, 100 + i), 2);
    EXPECT_EQ(page.inks[kLightCyan].Get(31, 100 + i), 2);
    EXPECT_EQ(page.Height(), 101 + i);
  }
  std::string names;
  for (const RemoteCommand& c : job.remote) names += c.name + " ";
  EXPECT_EQ(names, "JS IR SN LD IR JE LD ");
  EXPECT_EQ(job.remote[2].parameters, (std::vector<uint8_t>{0, 1, 5}));
}

TEST(InspectJob, RefusesWithTheOffsetOfTheCommand) {
  struct Case {
    std::vector<uint8_t> bad;
    const char* says;
    bool in_remote;
  };
  const Case cases[] = {
      {{0x99}, "unknown command", false},
      {{0x0A}, "unknown command", false},
      {{0x1B, 0x7A}, "unknown command", false},
      {{0x1B, 0x28, 0x5A, 0, 0}, "unknown command", false},
      {Stream::Join({{0x1B, 0x28, 0x76, 4, 0}, Stream::LE32(-1)}), "backward feed of 1 lines", false},
      {{0x1B, 0x28, 0x76, 2, 0, 0xFE, 0xFF}, "backward feed of 2 lines", false},
      {Stream::Join({{0x1B, 0x28, 0x56, 4, 0}, Stream::LE32(5)}), "backward feed of 5 lines", false},
      {Stream::Join({{0x1B, 0x28, 0x24, 4, 0}, Stream::LE32(-3)}), "left of", false},
      {{0x1B, 0x69, 0x05, 0, 2, 1, 0, 1, 0}, "unknown colour", false},
      {{0x1B, 0x69, 0x00, 0, 3, 1, 0, 1, 0}, "bits per dot", false},
      {{0x1B, 0x69, 0x00, 2, 2, 1, 0, 1, 0}, "compression", false},
      {{0x1B, 0x72, 3}, "unknown colour", false},
      {{0x1B, 0x28, 0x55, 5, 0, 7, 7, 4, 0x40, 0x0B}, "2880", false},
      {{'Z', 'Z', 1, 0, 0}, "unknown remote command ZZ", true},
      {{'I', 'R', 3, 0, 0, 3, 0}, "wrong length", true},
      {{'S', 'N', 3, 0, 1, 2, 3}, "does not begin with 00", true},
  };
  for (const Case& c : cases) {
    Stream s;
    s.Units(720, 720).Resolution(80, 20).Feed(10);
    if (c.in_remote) s.EnterRemote();
    const size_t bad = s.Next();
    s.Add(c.bad);
    if (c.in_remote) s.ExitRemote();
    s.FormFeed();
    const Job job = ReadJob(s.bytes);
    ASSERT_TRUE(job.error) << c.says;
    EXPECT_EQ(job.error->offset, bad) << c.says;
    EXPECT_NE(job.error->message.find(c.says), std::string::npos) << job.error->message;
  }
}

TEST(InspectJob, RefusesRasterWithoutItsResolution) {
  Stream no_units;
  no_units.Resolution(80, 20).Header(0x00, 0, 2, 1, 1).Row({0x40});
  const Job job = ReadJob(no_units.bytes);
  ASSERT_TRUE(job.error);
  EXPECT_EQ(job.error->offset, no_units.commands[1].start);
  // A raster stream without its page framing reads once the caller gives the resolution.
  Options options;
  options.horizontal_resolution = 720;
  options.vertical_resolution = 720;
  EXPECT_FALSE(ReadJob(no_units.bytes, options).error);

  Stream no_steps;
  no_steps.Units(720, 720).Header(0x00, 0, 2, 1, 1).Row({0x40});
  ASSERT_TRUE(ReadJob(no_steps.bytes).error);
  EXPECT_EQ(ReadJob(no_steps.bytes).error->offset, no_steps.commands[1].start);
}

// Cut at every byte: inside a command the refusal names the command's start; between commands
// the job simply ends, unless a raster block is missing rows or remote mode was never left.
TEST(InspectJob, RefusesAJobCutOffAtAnyByte) {
  std::vector<size_t> remote;
  const Stream s = TwoPageJob(remote);
  for (size_t cut = 1; cut < s.bytes.size(); ++cut) {
    const std::span<const uint8_t> part(s.bytes.data(), cut);
    const Job job = ReadJob(part);
    size_t c = 0;
    while (s.commands[c].end < cut) ++c;
    const Stream::Command& command = s.commands[c];
    SCOPED_TRACE(::testing::Message() << "cut at " << cut);
    if (cut < command.end) {
      ASSERT_TRUE(job.error);
      EXPECT_EQ(job.error->offset, command.start);
      EXPECT_NE(job.error->message.find("cut off"), std::string::npos) << job.error->message;
      continue;
    }
    const Stream::Command& next = s.commands[c + 1];
    if (next.row) {
      ASSERT_TRUE(job.error);
      EXPECT_EQ(job.error->offset, cut);
    } else if (next.remote) {
      ASSERT_TRUE(job.error);
      EXPECT_EQ(job.error->offset, next.start > remote[1] ? remote[1] : remote[0]);
      EXPECT_NE(job.error->message.find("never left"), std::string::npos) << job.error->message;
    } else {
      EXPECT_FALSE(job.error) << job.error->message;
    }
  }
}

TEST(InspectPicture, InksMultiplyOnWhitePaper) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20);
  s.Header(0x00, 0, 2, 1, 1).Row({0x30}).CarriageReturn();  // black at column 1
  s.Header(0x02, 0, 2, 1, 1).Row({0x0C}).CarriageReturn();  // cyan at column 2
  s.Header(0x04, 0, 2, 1, 1).Row({0x0C}).CarriageReturn();  // yellow at column 2
  const Job job = ReadJob(s.bytes);
  ASSERT_FALSE(job.error);
  PictureOptions crop;
  crop.crop = true;
  crop.crop_width = 4;
  crop.crop_height = 1;
  crop.zoom = 2;
  const Picture picture = DrawPage(job.pages[0], crop);
  ASSERT_EQ(picture.width, 8);
  ASSERT_EQ(picture.height, 2);
  const auto pixel = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 8 + static_cast<size_t>(x)) * 3;
    return std::array<int, 3>{picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
  };
  EXPECT_EQ(pixel(0, 1), (std::array<int, 3>{255, 255, 255}));
  const std::array<uint8_t, 3> black = InkColour(kBlack), cyan = InkColour(kCyan),
                               yellow = InkColour(kYellow);
  EXPECT_EQ(pixel(3, 1), (std::array<int, 3>{black[0], black[1], black[2]}));
  // Cyan over yellow: each channel passes the product of both shares.
  for (int c = 0; c < 3; ++c) {
    const double product = cyan[static_cast<size_t>(c)] * yellow[static_cast<size_t>(c)] / 255.0;
    EXPECT_NEAR(pixel(4, 0)[static_cast<size_t>(c)], product, 0.5001);
  }
}

TEST(InspectPicture, ABlockOfDotsTakesTheirShare) {
  Stream s;
  s.Units(720, 720).Resolution(80, 20);
  s.Header(0x00, 0, 2, 1, 1).Row({0xC0}).CarriageReturn();  // one large black dot at (0, 0)
  s.Feed(3).Header(0x00, 0, 2, 1, 1).Row({0x03});           // and one at (3, 3), for the size
  const Job job = ReadJob(s.bytes);
  ASSERT_FALSE(job.error);
  PictureOptions half;
  half.dpi = 360;  // a pixel for every 2 x 2 dots
  const Picture picture = DrawPage(job.pages[0], half);
  ASSERT_EQ(picture.width, 2);
  ASSERT_EQ(picture.height, 2);
  const int black = InkColour(kBlack)[0];
  // One dot of four: a quarter of the light that black takes away.
  EXPECT_NEAR(picture.rgb[0], 255 - (255 - black) / 4.0, 0.5001);
  EXPECT_EQ(picture.rgb[3], 255);
}

// Damaged jobs: any byte changed may be refused, but never read outside the stream or crash.
TEST(InspectJob, SurvivesDamagedJobs) {
  std::vector<size_t> remote;
  const Stream s = TwoPageJob(remote);
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  int refused = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<uint8_t> bytes = s.bytes;
    for (int k = 0; k < 1 + trial % 4; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
    const Job job = ReadJob(bytes);
    if (job.error) {
      ++refused;
      EXPECT_LE(job.error->offset, bytes.size());  // a missing row begins at the very end
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace korvane::inspect
