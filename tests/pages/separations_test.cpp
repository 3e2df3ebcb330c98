// Pages sent as separations: bands that carry a colour name, the page ending with the band that
// reaches its foot in the separation marked last.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_print.h"

namespace korvane::testing {
namespace {

using test_support::EntryList;

// A gray page with paper, black and the tones between: a ramp across, a solid block and a frame.
HostImage Figure() {
  HostImage image(160, 120, 1, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint8_t v = static_cast<uint8_t>(x * 255 / (image.width - 1));
      if (y >= 80) v = x < 60 ? 255 : 0;
      if (x == 0 || y == 0) v = 255;
      *image.At(x, y) = v;
    }
  }
  return image;
}

HostPage SeparatedPage() {
  HostPage page;
  page.entries = [](EntryList& list) { list.Bool("Separations", true); };
  return page;
}

bool SameDots(const inspect::Page& a, const inspect::Page& b) {
  for (int ink = 0; ink < inspect::kInkCount; ++ink) {
    const inspect::DotPlane &p = a.inks[static_cast<size_t>(ink)], &q = b.inks[static_cast<size_t>(ink)];
    if (p.width() != q.width() || p.height() != q.height()) return false;
    for (int32_t y = 0; y < p.height(); ++y)
      if (p.Line(y) != q.Line(y)) return false;
  }
  return true;
}

// The abort sequence's remote command: AC with 0x41.
bool Aborted(const inspect::Job& job) {
  return std::any_of(job.remote.begin(), job.remote.end(), [](const inspect::RemoteCommand& c) {
    return c.name == "AC" && c.parameters.size() == 2 && c.parameters[1] == 0x41;
  });
}

// A gray page is one separation: sent so, as the reference host sends every gray page, it prints
// the dots of the same page sent composite, and the command stream is the same to the byte.
TEST(Separations, AGrayPageSentAsItsOneSeparationPrintsAsTheCompositePage) {
  HostPrinter host;
  ASSERT_TRUE(host.ok()) << host.error();
  HostPage composite;
  composite.image = Figure();
  const HostResult plain = host.Print(composite);
  ASSERT_TRUE(plain.printed()) << plain.answer;
  ASSERT_GT(plain.job.pages[0].dots[inspect::kBlack].total(), 0);

  HostPage separated = SeparatedPage();
  separated.separations = {{"Gray", Figure()}};
  const HostResult one = host.Print(separated);
  ASSERT_TRUE(one.printed()) << one.answer;
  EXPECT_EQ(one.engine.packing, 2) << "the page device asked for separations";
  EXPECT_TRUE(SameDots(one.job.pages[0], plain.job.pages[0]));
  EXPECT_EQ(one.port, plain.port);
}

// The page stays open while separations that are not the last arrive: nothing after the first
// separation's foot ends it. The next separation starts from the page's top again, on paper the
// printer has already fed past; the module refuses its lines and tells the host so, and the job
// ends with the abort sequence, keeping the first separation's dots, each struck once.
TEST(Separations, APageStaysOpenUntilItsLastSeparation) {
  HostPrinter host;
  ASSERT_TRUE(host.ok()) << host.error();
  HostPage first;
  first.image = Figure();
  const HostResult alone = host.Print(first);
  ASSERT_TRUE(alone.printed()) << alone.answer;

  HostPage separated = SeparatedPage();
  separated.separations = {{"Gray", Figure()}, {"Gold", Figure()}};
  const HostResult two = host.Print(separated);
  ASSERT_FALSE(two.afterSeparation.empty());
  const inspect::Job sofar = inspect::ReadJob(two.afterSeparation[0]);
  ASSERT_FALSE(sofar.error.has_value()) << sofar.error->message;
  ASSERT_EQ(sofar.pages.size(), 1u);
  EXPECT_FALSE(sofar.pages[0].form_feed) << "the page ended before its last separation";
  EXPECT_FALSE(Aborted(sofar));

  EXPECT_EQ(two.answer, KORVANE_ERR_WEAVE_LINES);
  ASSERT_FALSE(two.job.error.has_value()) << two.job.error->message;
  ASSERT_EQ(two.job.pages.size(), 1u);
  EXPECT_TRUE(Aborted(two.job));
  EXPECT_EQ(two.job.pages[0].StruckTwice(), 0);
  EXPECT_TRUE(SameDots(two.job.pages[0], alone.job.pages[0]));
}

}  // namespace
}  // namespace korvane::testing
