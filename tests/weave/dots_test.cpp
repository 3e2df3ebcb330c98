// Random dots through the engine and back through the printer model: every dot once, no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "inspect.h"
#include "platform/file.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

constexpr uint32_t kStageFlags = kWeaveStyle2 | kWeaveThreshold253 | kWeaveEdgeAndReset;

// The modes of the test data: band printing, one sub-pass, and two or four with one, two or four
// horizontal passes.
std::vector<TestMode> AllModes() {
  return {
      {180, 180, 1, 0, 1},  // band printing
      {180, 180, 2, 1, 1},  // one pass per line, nozzles one line apart
      {360, 360, 1, 1, 1},  {360, 360, 2, 1, 1},  {720, 720, 1, 2, 1},  {720, 720, 2, 2, 2},
      {1440, 720, 1, 4, 2}, {1440, 720, 2, 4, 4}, {720, 1440, 2, 4, 1},
  };
}

struct Job {
  TestMode mode;
  int planes = 1;  // 1 or 8
  int lines = 300;
  int pages = 1;
  int bytesPerLine = 24;
  bool staggered = false;
  bool bottomEdge = false;
  uint64_t memory = uint64_t{1} << 32;
  std::vector<std::pair<int, int>> blank;
  bool blankSkip = false;
  bool modeTableStyle1 = false;
  bool mirror = false;
  int extraWindow = 0;  // window lines past the page (edges are then not handled)
  int bandMode = -1;
  int runThreshold = -1;         // the run parameters' threshold in place of the engine's own 253, when given
  std::vector<int> inkedPlanes;  // source planes with dots; all when empty
  std::vector<uint8_t>* stream = nullptr;  // receives the command stream
};

std::vector<int> SourceOfStored(int planes) {
  if (planes == 1) return {0};
  return {3, 0, 1, 2, 4, 5, 6, 7};
}

struct Outcome {
  std::string problem;
  std::vector<std::pair<int, int>> bandModes;
  WeaveInfo info;
  std::string spillPath;
};

// A mirrored page is the page turned over side to side about some column: put it back.
PrintedDots Unmirror(const PrintedDots& printed) {
  if (!printed.ok || printed.dots.empty()) return printed;
  int right = 0;
  for (const auto& [key, code] : printed.dots) right = std::max(right, std::get<2>(key));
  // Every page here has dots in column 0, so the rightmost dot printed marks the turning column.
  PrintedDots out = printed;
  out.dots.clear();
  for (const auto& [key, code] : printed.dots) {
    const auto [plane, line, x] = key;
    out.dots.emplace(std::make_tuple(plane, line, right - x), code);
  }
  return out;
}

Outcome RunJob(const Job& job) {
  Outcome result;
  DataOptions options;
  options.modes = AllModes();
  options.staggered = job.staggered;
  options.bottomEdge = job.bottomEdge;
  options.blankSkip = job.blankSkip;
  options.modeTableStyle1 = job.modeTableStyle1;
  options.bandMode = job.bandMode;
  TestEnvironment env(MakeWeaveData(options));
  env.memory = job.memory;
  if (job.runThreshold >= 0) env.files()[1001][2] = static_cast<uint8_t>(job.runThreshold);
  const int bits = job.mode.bits;
  WeavePageWindow window{job.lines + job.extraWindow, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  args.kind = job.planes == 8 ? 8 : 0;
  args.horizontalResolution = job.mode.h;
  args.verticalResolution = job.mode.v;
  args.flags = kStageFlags | (bits == 2 ? uint32_t{kWeaveTwoBits} : 0u);
  if (job.extraWindow > 0) args.flags = (args.flags & ~uint32_t{kWeaveEdgeAndReset}) | kWeaveResetOnly;
  if (job.mirror) args.flags |= kWeaveMirror;
  if (job.runThreshold >= 0) args.flags &= ~uint32_t{kWeaveThreshold253};
  args.bytesPerLine = job.bytesPerLine;
  args.pageLines = job.lines;
  args.sink.environment = &env;
  args.page = &page;
  WeaveContext* context = nullptr;
  if (!WeaveOpen(&context, args)) {
    result.problem = "open failed";
    return result;
  }
  result.info = WeaveDescribe(context);
  std::vector<Page> pages;
  for (int n = 0; n < job.pages; ++n) {
    pages.push_back(
        RandomPage(job.planes, bits, job.bytesPerLine, job.lines, 1234u + n * 77u, 0.3, job.blank));
    Page& p = pages.back();
    for (int s = 0; s < job.planes && !job.inkedPlanes.empty(); ++s) {
      if (std::find(job.inkedPlanes.begin(), job.inkedPlanes.end(), s) != job.inkedPlanes.end()) continue;
      for (auto& row : p.data[s]) std::fill(row.begin(), row.end(), 0);
    }
    for (int line = 0; line < job.lines; ++line) {
      RasterLineDesc desc;
      desc.bytesPerLine = job.bytesPerLine;
      desc.firstLine = line;
      desc.lineCount = 1;
      bool empty = true;
      for (int s = 0; s < job.planes; ++s) {
        desc.planes[s] = p.data[s][line].data();
        for (uint8_t b : p.data[s][line]) empty = empty && b == 0;
      }
      LineSource source{1, &desc};
      if (!WeaveWriteLines(context, &source, false, true, empty)) {
        std::ostringstream why;
        why << "line " << line << " of page " << n << " refused, error " << WeaveGetError(context);
        result.problem = why.str();
        WeaveClose(context);
        return result;
      }
    }
    if (!WeaveWriteLines(context, nullptr, true, true, false)) {
      std::ostringstream why;
      why << "flush of page " << n << " failed, error " << WeaveGetError(context);
      result.problem = why.str();
      WeaveClose(context);
      return result;
    }
    env.out.push_back(0x0C);  // the frame's form feed ends the page
  }
  result.spillPath = result.info.spillPath;
  WeaveClose(context);
  if (job.stream != nullptr) *job.stream = env.out;

  PrinterSetup setup;
  setup.v = job.mode.v;
  setup.h = job.mode.h;
  setup.bits = bits;
  const bool band = job.mode.subPasses == 0;
  if (job.staggered && !band) {
    // Row 0 of the colour offsets: 1/360 inch on every odd plane, two lines at these resolutions.
    const int offset = job.mode.v < 360 ? 360 * 1 / job.mode.v : job.mode.v / 360;
    setup.colourOffsets = {0, offset, 0, offset, 0, offset, 0, offset};
    setup.topOffset = job.planes > 1 ? offset : 0;
  }
  std::vector<PrintedDots> printed = ReadStream(env.out, setup);
  if (static_cast<int>(printed.size()) != job.pages) {
    std::ostringstream why;
    why << "printed " << printed.size() << " pages";
    if (!printed.empty() && !printed.back().ok) why << ": " << printed.back().problem;
    result.problem = why.str();
    return result;
  }
  result.bandModes = printed[0].bandModes;
  for (int n = 0; n < job.pages; ++n) {
    if (job.mirror) printed[n] = Unmirror(printed[n]);
    const std::string problem = CompareDots(pages[n], printed[n], SourceOfStored(job.planes));
    if (!problem.empty()) {
      result.problem = "page " + std::to_string(n) + ": " + problem;
      return result;
    }
  }
  return result;
}

std::string Describe(const Job& job) {
  std::ostringstream text;
  text << job.mode.h << "x" << job.mode.v << " bits " << job.mode.bits << " sub " << job.mode.subPasses
       << " passes " << job.mode.horizontalPasses << " planes " << job.planes << " lines " << job.lines;
  if (job.staggered) text << " staggered";
  if (job.bottomEdge) text << " bottom-edge";
  return text.str();
}

TEST(WeaveDots, EveryModeOneAndEightInks) {
  for (const TestMode& mode : AllModes()) {
    for (int planes : {1, 8}) {
      Job job;
      job.mode = mode;
      job.planes = planes;
      job.lines = 900;
      EXPECT_EQ(RunJob(job).problem, "") << Describe(job);
    }
  }
}

TEST(WeaveDots, PageHeightsFromOneLineToPastTheHeadSpan) {
  for (const TestMode& mode : AllModes()) {
    const int span = 180 * (mode.v / 180);
    for (int lines : {1, 2, 7, span - 1, span, span + 1, span + 20, span + 200, 2 * span + 3}) {
      for (bool bottom : {false, true}) {
        Job job;
        job.mode = mode;
        job.lines = lines;
        job.bottomEdge = bottom;
        EXPECT_EQ(RunJob(job).problem, "") << Describe(job);
      }
    }
  }
}

// A threshold of 0, 1 or -1 codes every byte of a noisy row as a repeat block of two bytes, and
// -2 or 2 nearly as many: a pass whose other rows are blank is still compressed, so its noisy rows
// must find room for twice their length.
TEST(WeaveDots, EveryRunThresholdPrintsWideNoisyRows) {
  for (const TestMode mode : {TestMode{180, 180, 2, 1, 1}, TestMode{720, 720, 1, 2, 1}}) {
    for (const int threshold : {0, 1, 255, 2, 254, 3, 253, 128}) {
      Job job;
      job.mode = mode;
      job.bytesPerLine = 600;
      job.blank = {{6, 300}};
      job.runThreshold = threshold;
      EXPECT_EQ(RunJob(job).problem, "") << mode.h << "x" << mode.v << ", threshold " << threshold;
    }
  }
}

TEST(WeaveDots, StaggeredHeadAndBottomEdge) {
  for (const TestMode& mode : AllModes()) {
    for (bool bottom : {false, true}) {
      Job job;
      job.mode = mode;
      job.planes = 8;
      job.lines = 900;  // past the head's span and a feed: the end phase meets lines waiting for a plane
      job.staggered = true;
      job.bottomEdge = bottom;
      EXPECT_EQ(RunJob(job).problem, "") << Describe(job);
    }
  }
}

// With bottom edge handling a short page's end phase starts at or above phase 2, and its own rule
// (one line every sub-passes passes, feed code -6; one line a pass, -1, with one sub-pass) prints some such
// pages and fails others: on those it would feed the paper backwards or leave lines unprinted, and only there
// does it feed as phase 2 does (feed code -4). Which page is which was found by printing each through the end
// phase's own rule alone: at 720x720 the pages of 750 and 804 lines print, those of 300 and 802 lines would
// feed backwards; at 1440x720 the page of 768 lines prints and that of 730 lines would leave lines
// unprinted. Every page here comes out with each dot struck once.
TEST(WeaveDots, TheEndPhaseKeepsItsOwnRuleWhereThatPrintsThePage) {
  constexpr int kOwnRule = -6, kOneLine = -1, kAsPhase2 = -4;
  struct Case {
    TestMode mode;
    int lines;
    int feedCode;
  };
  const Case cases[] = {
      {{720, 720, 2, 2, 2}, 750, kOwnRule},  {{720, 720, 2, 2, 2}, 804, kOwnRule},
      {{720, 720, 2, 2, 2}, 300, kAsPhase2}, {{720, 720, 2, 2, 2}, 802, kAsPhase2},
      {{1440, 720, 2, 4, 4}, 768, kOwnRule}, {{1440, 720, 2, 4, 4}, 730, kAsPhase2},
      {{180, 180, 2, 1, 1}, 200, kOneLine},  {{180, 180, 2, 1, 1}, 100, kAsPhase2},
  };
  for (const Case& c : cases) {
    for (int planes : {1, 8}) {
      Job job;
      job.mode = c.mode;
      job.lines = c.lines;
      job.planes = planes;
      job.bottomEdge = true;
      const Outcome outcome = RunJob(job);
      EXPECT_EQ(outcome.problem, "") << Describe(job);
      EXPECT_EQ(outcome.info.endPhaseFeedCode, c.feedCode) << Describe(job);
    }
  }
}

TEST(WeaveDots, BlankStretchesAndASecondPage) {
  for (const TestMode& mode : AllModes()) {
    Job job;
    job.mode = mode;
    job.planes = 8;
    job.lines = 1000;
    job.pages = 2;
    job.blank = {{0, 40}, {300, 700}, {990, 1000}};
    EXPECT_EQ(RunJob(job).problem, "") << Describe(job);
  }
}

TEST(WeaveDots, ForcedToSpillPrintsTheSameAndLeavesNoFile) {
  for (const TestMode& mode : AllModes()) {
    Job job;
    job.mode = mode;
    job.planes = 8;
    job.lines = 700;
    job.pages = 2;
    job.staggered = true;
    job.memory = 16 * 1024;  // a few dozen slots fit; the rest spill
    const Outcome outcome = RunJob(job);
    EXPECT_EQ(outcome.problem, "") << Describe(job);
    EXPECT_TRUE(outcome.info.spilling) << Describe(job);
    EXPECT_GT(outcome.info.slotsInMemory, 0) << Describe(job);
    EXPECT_FALSE(outcome.spillPath.empty());
    EXPECT_FALSE(platform::FileExists(outcome.spillPath)) << outcome.spillPath;
  }
}

TEST(WeaveDots, TheSecondModeTableStyleGivesTheSameStream) {
  for (const TestMode& mode : AllModes()) {
    std::vector<uint8_t> first, second;
    Job job;
    job.mode = mode;
    job.planes = 8;
    job.lines = 400;
    job.stream = &first;
    ASSERT_EQ(RunJob(job).problem, "") << Describe(job);
    job.modeTableStyle1 = true;
    job.stream = &second;
    EXPECT_EQ(RunJob(job).problem, "") << Describe(job);
    EXPECT_EQ(first, second) << Describe(job);
  }
}

// The base line of each pass, as the printer in software reads the stream.
std::vector<int> PassLines(const std::vector<uint8_t>& stream, const TestMode& mode) {
  inspect::Options options;
  options.horizontal_resolution = mode.h;
  options.vertical_resolution = mode.v;
  const inspect::Job job = inspect::ReadJob(stream, options);
  std::vector<int> lines;
  if (job.error || job.pages.empty()) return {-1};
  for (const inspect::Pass& pass : job.pages[0].passes) lines.push_back(pass.y);
  return lines;
}

// Band printing may skip blank bands: at each pass the head goes on to the next line with ink
// instead of the next band. Worked for a page of 1000 lines with ink everywhere but lines 0-39,
// 300-699 and 990-999, and a head of 180 rows one line apart (180 dpi):
// - without skipping the bands lie at 0, 180, 360, ...; the band at 360 (lines 360-539) has no
//   ink and is not printed, so the passes are at 0, 180, 540, 720 and 900;
// - with skipping the first pass begins at the first line with ink, 40, and covers 40-219; the
//   next at 220 (a line with ink) covers 220-399; the next line with ink after that is 700, so
//   the paper feeds past the whole blank band to 700 (700-879), and the last pass is at 880;
// - with skipping and lines spilled to a file, the head learns that a line is blank only once the
//   line is stored, and a line is stored only when it lies within one feed of the pass's last
//   row. When the third pass is placed the second has printed 220-399, so the lines stored end at
//   399 + 180 = 579; the head skips the stored blank lines 400-579 and begins at 580 (580-759),
//   then goes on by bands: 760 and 940.
TEST(WeaveDots, BlankBandSkippingInBandPrinting) {
  const std::vector<int> plainPasses{0, 180, 540, 720, 900};
  struct Case {
    uint64_t memory;
    std::vector<int> skippingPasses;
  };
  const Case cases[] = {{uint64_t{1} << 32, {40, 220, 700, 880}},
                        {uint64_t{16} * 1024, {40, 220, 580, 760, 940}}};
  for (const auto& [memory, skippingPasses] : cases) {
    std::vector<uint8_t> plain, skipping;
    Job job;
    job.mode = AllModes()[0];
    job.planes = 8;
    job.lines = 1000;
    job.blank = {{0, 40}, {300, 700}, {990, 1000}};
    job.memory = memory;
    job.stream = &plain;
    ASSERT_EQ(RunJob(job).problem, "");
    job.blankSkip = true;
    job.stream = &skipping;
    EXPECT_EQ(RunJob(job).problem, "") << "memory " << memory;
    EXPECT_EQ(PassLines(plain, job.mode), plainPasses) << "memory " << memory;
    EXPECT_EQ(PassLines(skipping, job.mode), skippingPasses) << "memory " << memory;
  }
}

TEST(WeaveDots, WindowTallerThanThePage) {
  for (const TestMode& mode : AllModes()) {
    Job job;
    job.mode = mode;
    job.planes = 8;
    job.lines = 500;
    job.extraWindow = 300;
    EXPECT_EQ(RunJob(job).problem, "") << Describe(job) << " taller window";
  }
}

TEST(WeaveDots, MirroredPages) {
  for (const TestMode& mode : AllModes()) {
    Job job;
    job.mode = mode;
    job.planes = 8;
    job.lines = 300;
    job.mirror = true;
    job.bytesPerLine = 24;
    EXPECT_EQ(RunJob(job).problem, "") << Describe(job) << " mirrored";
  }
}

// The printer is told ahead of each band whether it needs any ink but black.
TEST(WeaveDots, BandModeTellsWhenOnlyBlackIsComing) {
  for (const TestMode& mode : AllModes()) {
    Job job;
    job.mode = mode;
    job.planes = 8;
    job.lines = 400;
    job.bandMode = 7;
    job.inkedPlanes = {3};  // black only: it is stored as plane 0
    Outcome black = RunJob(job);
    EXPECT_EQ(black.problem, "") << Describe(job);
    ASSERT_FALSE(black.bandModes.empty()) << Describe(job);
    // A band whose lines are not all stored yet cannot be promised black only.
    int promised = 0;
    for (auto [only, parameter] : black.bandModes) {
      promised += only;
      EXPECT_EQ(parameter, 7);
    }
    EXPECT_GT(promised, 0) << Describe(job);
    job.inkedPlanes = {3, 5};
    Outcome colour = RunJob(job);
    EXPECT_EQ(colour.problem, "") << Describe(job);
    ASSERT_FALSE(colour.bandModes.empty());
    for (auto [only, parameter] : colour.bandModes) EXPECT_EQ(only, 0) << Describe(job);
  }
}

}  // namespace
}  // namespace korvane::weave::test
