// How korvane-print sizes a raster: each pixel is 1/720 inch or what --dpi says, brought to the
// page's resolution in each axis by a box filter; --fit fills the printable area keeping the shape;
// what runs past the edge is cut and reported. And copies: more than one asks for spool mode 1.
#include "print_fixture.h"

namespace korvane::testing {
namespace {

class Sizing : public PrintToolFixture {
 protected:
  // A gray page: value(x, y) for each pixel.
  template <typename Value>
  std::string Page(const std::string& name, int width, int height, Value value) {
    std::vector<uint8_t> samples;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) samples.push_back(static_cast<uint8_t>(value(x, y)));
    return folder_.Write(name, Pgm(width, height, samples));
  }
  // The job's bytes; the test fails when it does not print.
  std::string Job(std::vector<std::string> args) {
    args.insert(args.end(), {"-o", "job.prn", "--paper", "144x144"});
    const RunResult r = Run(args);
    EXPECT_EQ(r.status, 0) << r.errors;
    return folder_.Read("job.prn");
  }
  inspect::Page OnePage(const std::vector<std::string>& args) {
    Job(args);
    const inspect::Job job = ReadJob("job.prn");
    EXPECT_EQ(job.pages.size(), 1u);
    return job.pages.empty() ? inspect::Page{} : job.pages[0];
  }
};

constexpr auto kBlack = [](int, int) { return 0; };

TEST_F(Sizing, ASquareKeepsItsShapeInEveryMode) {
  // 72 x 72 pixels at 720 dpi: a tenth of an inch each way, so 0.1 x the mode's dots each way.
  Page("square.pgm", 72, 72, kBlack);
  const struct {
    const char* mode;
    int width, height;
  } modes[] = {{"720x720", 72, 72},   {"720x360", 72, 36},   {"360x360", 36, 36},
               {"1440x720", 144, 72}, {"720x1440", 72, 144}, {"2880x1440", 288, 144}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    const inspect::Page page = OnePage({"square.pgm", "--mode", m.mode});
    EXPECT_EQ(page.Width(), m.width);
    EXPECT_EQ(page.Height(), m.height);
  }
  // At 360 dpi the same pixels are twice the size.
  const inspect::Page twice = OnePage({"square.pgm", "--dpi", "360"});
  EXPECT_EQ(twice.Width(), 144);
  EXPECT_EQ(twice.Height(), 144);
}

// A second route to the filter's bytes: a box over pixels that are all alike is that pixel, so a
// page drawn at twice the resolution with each value doubled prints the bytes of the page drawn at
// the page's own resolution, which is not resampled at all.
TEST_F(Sizing, ResamplingAlikePixelsGivesThePageAtItsOwnResolution) {
  auto ramp = [](int x, int y) { return (x * 7 + y * 13) % 256; };
  Page("fine.pgm", 120, 80, [&](int x, int y) { return ramp(x, y / 2); });
  Page("coarse.pgm", 120, 40, ramp);
  EXPECT_EQ(Job({"fine.pgm", "--mode", "720x360"}),
            Job({"coarse.pgm", "--mode", "720x360", "--dpi", "720x360"}));

  Page("fine2.pgm", 120, 80, [&](int x, int y) { return ramp(x / 2, y / 2); });
  Page("coarse2.pgm", 60, 40, ramp);
  EXPECT_EQ(Job({"fine2.pgm", "--mode", "360x360"}),
            Job({"coarse2.pgm", "--mode", "360x360", "--dpi", "360"}));
}

TEST_F(Sizing, TheBoxAveragesWhatItCovers) {
  // In 360 x 360 each page pixel covers 2 x 2 source pixels. Columns 0 and 254 average to 127 across,
  // and the rows, each already 127, stay 127: a flat 127 page at the page's resolution.
  Page("checker.pgm", 80, 60, [](int x, int y) { return (x + y) % 2 ? 254 : 0; });
  Page("flat.pgm", 40, 30, [](int, int) { return 127; });
  EXPECT_EQ(Job({"checker.pgm", "--mode", "360x360"}),
            Job({"flat.pgm", "--mode", "360x360", "--dpi", "360"}));
  // Three pixels into two (1080 dpi to 720): the middle pixel is shared half and half, so 0, 90, 180
  // across become (2 x 0 + 1 x 90) / 3 = 30 and (1 x 90 + 2 x 180) / 3 = 150.
  Page("thirds.pgm", 3, 1, [](int x, int) { return x * 90; });
  Page("halves.pgm", 2, 1, [](int x, int) { return x ? 150 : 30; });
  EXPECT_EQ(Job({"thirds.pgm", "--dpi", "1080x720"}), Job({"halves.pgm"}));
}

TEST_F(Sizing, APictureLargerThanTheAreaIsCutAndSaysSo) {
  // Two inches wide on two-inch paper: the margins take some of it.
  Page("wide.pgm", 1440, 36, kBlack);
  const RunResult r = Run({"wide.pgm", "-o", "job.prn", "--paper", "144x144"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("wide.pgm is 2.00 x 0.05 inches at 720 x 720 dpi, larger than the printable area"),
            std::string::npos)
      << r.errors;
  EXPECT_NE(r.errors.find("its right edge is cut"), std::string::npos) << r.errors;
  const int printable = ReadJob("job.prn").pages.at(0).Width();
  EXPECT_LT(printable, 1440);

  // Fitted, the same picture fills the printable width, and keeps its shape: 40 : 1.
  const RunResult fit = Run({"wide.pgm", "-o", "fit.prn", "--paper", "144x144", "--fit"});
  EXPECT_EQ(fit.status, 0);
  EXPECT_EQ(fit.errors, "") << "nothing is cut";
  const inspect::Page fitted = ReadJob("fit.prn").pages.at(0);
  EXPECT_EQ(fitted.Width(), printable);
  EXPECT_EQ(fitted.Height(), (printable * 36 + 720) / 1440);
}

TEST_F(Sizing, FitKeepsTheShapeInInchesOnANonSquarePage) {
  // A tall picture fitted onto the area: the height fills it; at 720 x 360 its width in dots is the
  // height's (in lines) times 2 x width / height of the picture.
  Page("tall.pgm", 100, 400, kBlack);
  const inspect::Page page = OnePage({"tall.pgm", "--mode", "720x360", "--fit"});
  const int lines = page.Height();
  EXPECT_GT(lines, 300);
  EXPECT_EQ(page.Width(), (lines * 2 * 100 + 200) / 400);
}

TEST_F(Sizing, CopiesWithoutASpoolModeAllPrint) {
  Page("page.pgm", 40, 40, kBlack);
  Job({"page.pgm", "--copies", "3"});
  EXPECT_EQ(ReadJob("job.prn").pages.size(), 3u);
  // Asked for directly, spool mode 0 sends the page once, and the host says the copies go unused.
  const RunResult once = Run({"page.pgm", "-o", "once.prn", "--copies", "3", "--spool", "0"});
  EXPECT_EQ(once.status, 0);
  EXPECT_NE(once.errors.find("--copies goes unused"), std::string::npos) << once.errors;
  EXPECT_EQ(ReadJob("once.prn").pages.size(), 1u);
  Job({"page.pgm", "--copies", "3", "--spool", "2"});
  EXPECT_EQ(ReadJob("job.prn").pages.size(), 3u);
}

}  // namespace
}  // namespace korvane::testing
