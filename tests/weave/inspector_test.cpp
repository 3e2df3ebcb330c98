// The default weave data through the engine and the whole stream through the printer in software,
// which shares nothing with the engine: every random dot comes out once, in every default mode.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "inks.h"
#include "inspect.h"
#include "platform/file.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

constexpr uint32_t kStageFlags = kWeaveStyle2 | kWeaveThreshold253 | kWeaveEdgeAndReset;
// Header colour code of each stored plane, and the source plane the engine stores there for
// eight inks (black comes in source plane 3).
constexpr int kHeaderCode[8] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11, 0x10, 0x30};
constexpr int kSourceOfStored[8] = {3, 0, 1, 2, 4, 5, 6, 7};

std::optional<DataFiles> DefaultData() {
  const std::string folder = std::string(KORVANE_BINARY_DIR) + "/resources/printer/PREC";
  DataFiles files;
  for (int number : {1, 101, 102, 103, 104, 107, 1001, 1014, 1101, 1103}) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.BIN", number);
    auto bytes = platform::ReadWholeFile(platform::JoinPath(folder, name));
    if (!bytes) return std::nullopt;
    files[number] = std::move(*bytes);
  }
  return files;
}

struct DefaultMode {
  int h, v, bits;
};

// The modes as the default mode table lists them.
std::vector<DefaultMode> ModesOf(const DataFiles& files) {
  const std::vector<uint8_t>& table = files.at(1101);
  auto word = [&](size_t i) { return static_cast<int16_t>(table[2 * i] | table[2 * i + 1] << 8); };
  std::vector<DefaultMode> modes;
  for (int r = 0; r < word(0); ++r)
    modes.push_back({word(1 + r * 13 + 1), word(1 + r * 13 + 2), word(1 + r * 13 + 7)});
  return modes;
}

struct InspectJob {
  DefaultMode mode;
  int planes = 8;
  int lines = 400;
  int pages = 1;
  bool staggered = false;
  uint64_t memory = uint64_t{1} << 32;
  std::vector<int> commandStyle;  // file 1014 in place of the default's, when given
};

std::string PrintAndInspect(const DataFiles& data, const InspectJob& job) {
  DataFiles files = data;
  if (job.staggered) {
    // Row 0 of the colour offsets instead of none: the last word of the run parameters.
    std::vector<uint8_t>& params = files[1001];
    params[params.size() - 2] = 0;
    params[params.size() - 1] = 0;
  }
  if (!job.commandStyle.empty()) files[1014] = Words(job.commandStyle);
  TestEnvironment env(files);
  env.memory = job.memory;
  const int bytesPerLine = 20;
  WeavePageWindow window{job.lines, -1, nullptr};
  WeavePageDescriptor descriptor{1, &window};
  WeaveOpenArgs args;
  args.kind = job.planes == 8 ? 8 : (job.planes == 6 ? 3 : (job.planes == 4 ? 1 : 0));
  args.horizontalResolution = job.mode.h;
  args.verticalResolution = job.mode.v;
  args.flags = kStageFlags | (job.mode.bits == 2 ? uint32_t{kWeaveTwoBits} : 0u);
  args.bytesPerLine = bytesPerLine;
  args.pageLines = job.lines;
  args.sink.environment = &env;
  args.page = &descriptor;
  WeaveContext* opened = nullptr;
  if (!WeaveOpen(&opened, args)) return "open failed";
  // The engine is closed on every way out, and only after its error has been read.
  std::unique_ptr<WeaveContext, decltype(&WeaveClose)> engine(opened, &WeaveClose);
  WeaveContext* const context = engine.get();
  std::vector<Page> pages;
  for (int n = 0; n < job.pages; ++n) {
    pages.push_back(
        RandomPage(job.planes, job.mode.bits, bytesPerLine, job.lines, 99u + n, 0.25, {{50, 90}}));
    for (int line = 0; line < job.lines; ++line) {
      RasterLineDesc desc;
      desc.bytesPerLine = bytesPerLine;
      desc.firstLine = line;
      desc.lineCount = 1;
      for (int s = 0; s < job.planes; ++s) desc.planes[s] = pages.back().data[s][line].data();
      const LineSource source{1, &desc};
      if (!WeaveWriteLines(context, &source, false, true, false)) {
        return "line " + std::to_string(line) + " refused, error " + std::to_string(WeaveGetError(context));
      }
    }
    if (!WeaveWriteLines(context, nullptr, true, true, false)) {
      return "flush failed, error " + std::to_string(WeaveGetError(context));
    }
    env.out.push_back(0x0C);
  }
  engine.reset();

  inspect::Options options;
  options.horizontal_resolution = job.mode.h;
  options.vertical_resolution = job.mode.v;
  options.old_header_bits = job.mode.bits;
  int top = 0;
  if (job.staggered && job.planes == 8) {
    const int offset = job.mode.v / 360;  // 1/360 inch on the odd inks
    for (int p = 1; p < 8; p += 2) options.line_offsets[inspect::InkOfHeaderCode(kHeaderCode[p])] = offset;
    top = offset;
  }
  const inspect::Job printed = inspect::ReadJob(env.out, options);
  if (printed.error)
    return "inspector: " + printed.error->message + " at " + std::to_string(printed.error->offset);
  if (static_cast<int>(printed.pages.size()) != job.pages)
    return std::to_string(printed.pages.size()) + " pages";
  const int perByte = 8 / job.mode.bits;
  for (int n = 0; n < job.pages; ++n) {
    const inspect::Page& page = printed.pages[n];
    if (page.StruckTwice() != 0) return "dots struck twice";
    for (int stored = 0; stored < job.planes; ++stored) {
      const int source = job.planes > 1 ? kSourceOfStored[stored] : 0;
      const int ink = inspect::InkOfHeaderCode(kHeaderCode[stored]);
      int64_t expected = 0;
      for (int line = 0; line < job.lines; ++line) {
        for (int x = 0; x < bytesPerLine * perByte; ++x) {
          const int code = pages[n].Pixel(source, line, x);
          if (code == 0) continue;
          ++expected;
          if (page.inks[ink].Get(x, line + top) != code) {
            std::ostringstream why;
            why << "page " << n << " ink " << ink << " line " << line << " x " << x << ": "
                << page.inks[ink].Get(x, line + top) << " for " << code;
            return why.str();
          }
        }
      }
      if (page.dots[ink].total() != expected) return "extra dots of ink " + std::to_string(ink);
    }
  }
  return "";
}

class WeaveInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = DefaultData();
    ASSERT_TRUE(data_.has_value()) << "the default resource folder is missing; build the resources target";
  }
  std::optional<DataFiles> data_;
};

TEST_F(WeaveInspector, EveryDefaultModeOneAndEightInks) {
  const auto modes = ModesOf(*data_);
  ASSERT_EQ(modes.size(), 7u);
  for (const DefaultMode& mode : modes) {
    for (int planes : {1, 8}) {
      InspectJob job;
      job.mode = mode;
      job.planes = planes;
      EXPECT_EQ(PrintAndInspect(*data_, job), "") << mode.h << "x" << mode.v << " planes " << planes;
    }
  }
}

TEST_F(WeaveInspector, ShortAndTallPagesStaggeredSpilledAndTwoPages) {
  for (const DefaultMode& mode : ModesOf(*data_)) {
    const int span = 180 * (mode.v / 180);
    for (int lines : {1, 3, span - 1, span + 45, 2 * span + 7}) {
      InspectJob job;
      job.mode = mode;
      job.lines = lines;
      EXPECT_EQ(PrintAndInspect(*data_, job), "") << mode.h << "x" << mode.v << " lines " << lines;
    }
    InspectJob job;
    job.mode = mode;
    job.lines = 600;
    job.pages = 2;
    job.staggered = true;
    job.memory = 32 * 1024;
    EXPECT_EQ(PrintAndInspect(*data_, job), "")
        << mode.h << "x" << mode.v << " staggered, spilled, two pages";
  }
}

TEST(WeaveInspectorOldCommands, ShortColoursOldHeadersRelativeMovesAndShortFeeds) {
  // The old raster header counts the row in one-bit dots, so these run the one-bit modes of the
  // test data (the old densities are on 1/3600 inch, which 2880 dpi does not divide).
  DataOptions options;
  options.modes = {{180, 180, 1, 0, 1}, {360, 360, 1, 1, 1}, {720, 720, 1, 2, 1}, {1440, 720, 1, 4, 2}};
  const DataFiles data = MakeWeaveData(options);
  // Short or long colours, carriage returns, old headers, relative moves, 16-bit feeds, pass marks
  // after every pass or in place of a zero feed. The old colour commands name four inks.
  for (const std::vector<int>& style : {std::vector<int>{12, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0},
                                        std::vector<int>{12, 12, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0}}) {
    for (const TestMode& mode : options.modes) {
      for (int planes : {1, 4}) {
        InspectJob job;
        job.mode = {mode.h, mode.v, mode.bits};
        job.planes = planes;
        job.lines = 500;
        job.commandStyle = style;
        EXPECT_EQ(PrintAndInspect(data, job), "") << mode.h << "x" << mode.v << " planes " << planes;
      }
    }
  }
}

// The old colour commands name black, cyan, magenta and yellow, and the long form the light cyan
// and light magenta too (as a density of their colour). A plane past those has no name: sent with
// another ink's code it would print in that ink, so the pass that would print it is refused.
TEST(WeaveInspectorOldCommands, InksTheColourCommandsCannotNameAreRefused) {
  DataOptions options;
  options.modes = {{720, 720, 1, 2, 1}};
  const DataFiles data = MakeWeaveData(options);
  constexpr int kShort = 0, kLong = 12;
  struct Case {
    int colours;
    int planes;
    bool prints;
  };
  const Case cases[] = {
      {kShort, 4, true},  {kLong, 4, true},  // the four colours, in either form
      {kShort, 6, false},                    // light cyan and light magenta have no short code
      {kLong, 6, true},                      // but a long one
      {kLong, 8, false},                     // no form names the two light blacks
  };
  for (const Case& c : cases) {
    InspectJob job;
    job.mode = {720, 720, 1};
    job.planes = c.planes;
    job.lines = 300;
    job.commandStyle = {12, c.colours, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // old style, carriage returns
    const std::string outcome = PrintAndInspect(data, job);
    if (c.prints) {
      EXPECT_EQ(outcome, "") << "colours " << c.colours << ", planes " << c.planes;
    } else {
      EXPECT_TRUE(outcome.ends_with("refused, error 7") || outcome == "flush failed, error 7")
          << "colours " << c.colours << ", planes " << c.planes << ": " << outcome;
    }
  }
}

}  // namespace
}  // namespace korvane::weave::test
