// Damaged weave data: the job is refused with a reason, or it prints what the damage allows;
// nothing crashes, hangs, strikes outside the page or loses dots silently.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "inks.h"
#include "inspect.h"
#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

constexpr uint32_t kStageFlags = kWeaveStyle2 | kWeaveThreshold253 | kWeaveEdgeAndReset;

const TestMode kMode{1440, 720, 2, 4, 2};
constexpr int kBytesPerLine = 16;
constexpr int kColumns = kBytesPerLine * 4;  // two bits a dot
// Header colour code of each stored plane, and the source plane the engine stores there for
// eight inks (black comes in source plane 3).
constexpr int kHeaderCode[8] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11, 0x10, 0x30};
constexpr int kSourceOfStored[8] = {3, 0, 1, 2, 4, 5, 6, 7};

DataFiles ModeData() {
  DataOptions options;
  options.modes = {kMode};
  return MakeWeaveData(options);
}

struct Result {
  bool opened = false;
  bool printed = false;  // every line stored and the flush succeeded
  int planes = 1;
  Page dots;                                   // what the job was given
  inspect::Job job;                            // what the printer made of the stream
  std::vector<std::vector<uint8_t>> commands;  // the stream, command by command
};

// Opens with these files and prints a page of random dots. A line or flush that fails must say
// why (the error code); the stream of a job that printed is read back by the printer in software.
Result PrintWith(const DataFiles& files, int lines = 400, uint32_t flags = kStageFlags, int kind = 8) {
  Result result;
  TestEnvironment env(files);
  WeavePageWindow window{lines, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  args.kind = kind;
  args.horizontalResolution = kMode.h;
  args.verticalResolution = kMode.v;
  args.flags = flags | kWeaveTwoBits;
  args.bytesPerLine = kBytesPerLine;
  args.pageLines = lines;
  args.sink.environment = &env;
  args.page = &page;
  WeaveContext* context = nullptr;
  if (!WeaveOpen(&context, args)) return result;
  result.opened = true;
  result.planes = kind == 8 ? 8 : 1;
  result.dots = RandomPage(result.planes, 2, kBytesPerLine, std::max(lines, 0), 7u, 0.3);
  bool ok = true;
  for (int line = 0; line < lines && ok; ++line) {
    RasterLineDesc desc;
    desc.bytesPerLine = kBytesPerLine;
    desc.firstLine = line;
    desc.lineCount = 1;
    for (int s = 0; s < result.planes; ++s) desc.planes[s] = result.dots.data[s][line].data();
    const LineSource source{1, &desc};
    ok = WeaveWriteLines(context, &source, false, true, false) != 0;
    if (!ok) {
      EXPECT_NE(WeaveGetError(context), 0);
    }
  }
  if (ok) {
    ok = WeaveWriteLines(context, nullptr, true, true, false) != 0;
    if (!ok) {
      EXPECT_NE(WeaveGetError(context), 0);
      EXPECT_NE(WeaveGetError(context), kWeavePageEnd);
    }
  }
  WeaveClose(context);
  if (!ok) return result;
  result.printed = true;
  inspect::Options options;
  options.horizontal_resolution = kMode.h;
  options.vertical_resolution = kMode.v;
  options.old_header_bits = kMode.bits;
  result.job = inspect::ReadJob(env.out, options);
  result.commands = std::move(env.commands);
  return result;
}

// What a damaged field lets a printed page be.
enum class Allowed {
  kExact,    // each dot of the page once, where the page has it, and nothing else
  kShifted,  // the same, every dot of an ink moved down by one distance of that ink
  kInPage,   // dots that a wrong table chose, all inside the page
};

// Whatever the damage allows, the printer reads the stream whole, onto one page, and every dot
// lies inside the page's columns. What else: see Allowed.
std::string CheckPrinted(const Result& result, Allowed allowed) {
  if (!result.printed) return "";
  const inspect::Job& job = result.job;
  if (job.error)
    return "the printer stopped: " + job.error->message + " at " + std::to_string(job.error->offset);
  if (job.pages.size() != 1) return std::to_string(job.pages.size()) + " pages";
  const inspect::Page& page = job.pages[0];
  const Page& dots = result.dots;
  std::ostringstream why;
  if (page.Width() > kColumns) {
    why << "a dot in column " << page.Width() - 1 << " of " << kColumns;
    return why.str();
  }
  if (allowed == Allowed::kInPage) {
    if (page.Height() > dots.lines) {
      why << "a dot on line " << page.Height() - 1 << " of " << dots.lines;
      return why.str();
    }
    return "";
  }
  if (page.StruckTwice() != 0) return std::to_string(page.StruckTwice()) + " dots struck twice";
  for (int stored = 0; stored < result.planes; ++stored) {
    const int source = result.planes > 1 ? kSourceOfStored[stored] : 0;
    const int ink = inspect::InkOfHeaderCode(kHeaderCode[stored]);
    // The distance this ink moved: from the page's first dot of it to where the printer has it.
    int shift = 0;
    if (allowed == Allowed::kShifted) {
      shift = -1;
      for (int line = 0; line < dots.lines && shift < 0; ++line)
        for (int x = 0; x < kColumns && shift < 0; ++x) {
          if (dots.Pixel(source, line, x) == 0) continue;
          for (int y = line; y < page.Height() && shift < 0; ++y)
            if (page.inks[ink].Get(x, y) != 0) shift = y - line;
        }
      if (shift < 0) return "no dot of ink " + std::to_string(ink);
    }
    int64_t expected = 0;
    for (int line = 0; line < dots.lines; ++line) {
      for (int x = 0; x < kColumns; ++x) {
        const int code = dots.Pixel(source, line, x);
        if (code == 0) continue;
        ++expected;
        if (page.inks[ink].Get(x, line + shift) != code) {
          why << "ink " << ink << " line " << line << " x " << x << " (moved " << shift
              << "): " << page.inks[ink].Get(x, line + shift) << " for " << code;
          return why.str();
        }
      }
    }
    if (page.dots[ink].total() != expected) {
      why << page.dots[ink].total() - expected << " extra dots of ink " << ink;
      return why.str();
    }
  }
  return "";
}

TEST(WeaveDamagedData, TheUndamagedDataPrints) {
  const Result result = PrintWith(ModeData());
  EXPECT_TRUE(result.printed);
  EXPECT_EQ(CheckPrinted(result, Allowed::kExact), "");
}

TEST(WeaveDamagedData, AFileCutShortIsRefusedOrPrintsExactly) {
  const DataFiles whole = ModeData();
  for (const auto& [number, bytes] : whole) {
    // Every cut of the small files; a spread of cuts through the thinning tables.
    const size_t step = bytes.size() > 600 ? 331 : 1;
    for (size_t cut = 0; cut < bytes.size(); cut += step) {
      DataFiles files = whole;
      files[number].resize(cut);
      const Result result = PrintWith(files, 60);
      EXPECT_EQ(CheckPrinted(result, Allowed::kExact), "") << "file " << number << " cut to " << cut;
      // The files the mode reads whole cannot lose a byte and still open.
      if (number == 103 || number == 104 || number == 107) continue;
      if (number == 1014 || number == 1001 || number == 1103 || number == 102) {
        EXPECT_FALSE(result.opened) << "file " << number << " cut to " << cut;
      }
    }
  }
  for (int number : {1, 102, 104, 1001, 1014, 1103}) {
    DataFiles files = whole;
    files.erase(number);
    EXPECT_FALSE(PrintWith(files).opened) << "without file " << number;
  }
}

// What a damaged word of the mode's data lets the page be. Most words are counts, ids, codes and
// geometry that the engine checks: the job is refused, or the page prints exactly. Three kinds of
// word are taken as the data gives them, because they describe the printer, not the job:
// - the thinning tables (file 104 for two bits a dot): any byte is a well-formed table entry, and
//   the engine copies the tables as they are. A wrong entry keeps dots that its sub-pass should
//   not print, or drops some, and so may strike a dot in two passes, as the table says; but a
//   thinned row still lies inside its pass, so every dot stays inside the page. This mode (four
//   sub-passes, two horizontal passes) reads the low byte of each word of two regions only: the
//   two-pass tables from byte 2 (two sub-pass groups by two passes, 4 x 256 words: words 1 to
//   1024) and the four-sub-pass index from byte 11266 (4 x 256 words: words 5633 to 6656). A
//   change anywhere else in the file, or to a high byte, must leave the page exact;
// - where the head's inks sit and where line 0 lies below the top of the paper: the
//   colour-offset row and the top margin of the run parameters (file 1001 words 9 and 2), the top
//   offsets of the mode's weave record (file 1, record 1 from word 21: words 18 and 19 of it).
//   The printer here has no staggered inks and no margin, so such a page prints exactly, each
//   ink moved down as a whole;
// - everything else: exact or refused.
Allowed AllowedFor(int number, const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  for (size_t at = 0; at < before.size(); ++at) {
    if (before[at] == after[at]) continue;
    const size_t word = at / 2;
    switch (number) {
      case 104: {
        const bool read = (word >= 1 && word <= 1024) || (word >= 5633 && word <= 6656);
        if (read && at % 2 == 0) return Allowed::kInPage;
        break;
      }
      case 1001:
        if (word == 2 || word == 9) return Allowed::kShifted;
        break;
      case 1:
        if (word == 21 + 18 || word == 21 + 19) return Allowed::kShifted;
        break;
      default:
        break;
    }
  }
  return Allowed::kExact;
}

TEST(WeaveDamagedData, CorruptWordsAreRefusedOrPrintWhatTheyAllow) {
  const DataFiles whole = ModeData();
  std::mt19937 random(2024);
  int refused = 0, exact = 0, moved = 0, thinned = 0;
  for (int trial = 0; trial < 150; ++trial) {
    DataFiles files = whole;
    auto it = files.begin();
    std::advance(it, random() % files.size());
    std::vector<uint8_t>& bytes = it->second;
    if (bytes.size() < 2) continue;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < changes; ++k) {
      const size_t at = (random() % (bytes.size() / 2)) * 2;
      const int16_t values[] = {-1, 0,   1,    2,      3,     7,
                                32, 255, 1000, -32768, 32767, static_cast<int16_t>(random())};
      const int16_t v = values[random() % std::size(values)];
      bytes[at] = static_cast<uint8_t>(v);
      bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    const Allowed allowed = AllowedFor(it->first, whole.at(it->first), bytes);
    const Result result = PrintWith(files, 150);
    EXPECT_EQ(CheckPrinted(result, allowed), "") << "trial " << trial << ", file " << it->first;
    if (!result.printed) {
      ++refused;
    } else {
      ++(allowed == Allowed::kExact ? exact : (allowed == Allowed::kShifted ? moved : thinned));
    }
  }
  // The sweep reaches each outcome, so none of the checks above is idle.
  EXPECT_GT(refused, 0);
  EXPECT_GT(exact, 0);
  EXPECT_GT(moved + thinned, 0);
}

// Every entry of the command style, one at a time, through values a damaged file may hold. The
// style only chooses among forms of the same commands, and the printer here reads every form, so
// a job either prints its page exactly or is refused with its reason. Refused are: a count other
// than 12 (word 0: more than 12 entries, or a negative count, fail the open; fewer leave the
// entries past them 0, so that the old forms or the seven-ink table come in), the old forms
// (entry 3 = 0, word 4), whose colour commands cannot name eight inks, a colour table other than
// the eight-ink one (entry 11, word 12: the seven-ink table has no code for plane 7, other values
// none at all), and a weave-mode command other than 0 to 2 (entry 8, word 9).
// One entry is taken as the data gives it and cannot be read back here: without carriage returns
// (entry 1 = 0, word 2) the style describes a printer that brings the carriage back by itself, and
// a plane at the left edge gets no position of its own. For it the job must send the undamaged
// job's commands, less its carriage returns.
TEST(WeaveDamagedData, EachCommandStyleEntryIsRefusedOrPrintsExactly) {
  const DataFiles whole = ModeData();
  const Result undamaged = PrintWith(whole, 60);
  ASSERT_EQ(CheckPrinted(undamaged, Allowed::kExact), "");
  std::vector<std::vector<uint8_t>> withoutReturns;
  for (const auto& command : undamaged.commands)
    if (command != std::vector<uint8_t>{0x0D}) withoutReturns.push_back(command);
  ASSERT_LT(withoutReturns.size(), undamaged.commands.size());
  for (size_t word = 0; word < whole.at(1014).size() / 2; ++word) {
    for (int value : {-1, 0, 1, 2, 3, 12, 13, 255}) {
      DataFiles files = whole;
      files[1014][2 * word] = static_cast<uint8_t>(value);
      files[1014][2 * word + 1] = static_cast<uint8_t>(value >> 8);
      const Result result = PrintWith(files, 60);
      if (word == 2 && value == 0) {
        EXPECT_TRUE(result.printed);
        EXPECT_TRUE(result.commands == withoutReturns)
            << "no carriage returns: " << result.commands.size() << " commands for " << withoutReturns.size();
        continue;
      }
      const bool refuse = (word == 0 && value != 12) || (word == 4 && value == 0) ||
                          (word == 12 && value != 1) || (word == 9 && (value < 0 || value > 2));
      EXPECT_EQ(result.printed, !refuse) << "word " << word << " = " << value;
      EXPECT_EQ(CheckPrinted(result, Allowed::kExact), "") << "word " << word << " = " << value;
    }
  }
}

// Records that describe no head are refused at the open.
TEST(WeaveDamagedData, ImpossibleHeadsAreRefusedAtTheOpen) {
  struct Case {
    const char* what;
    std::function<void(DataFiles&)> damage;
  };
  // Word w of the mode's weave record (key 1, row of 20 words after the band row).
  auto record = [](DataFiles& f, int w, int value) {
    const size_t at = 2 * (1 + 20 + w);
    f[1][at] = static_cast<uint8_t>(value);
    f[1][at + 1] = static_cast<uint8_t>(value >> 8);
  };
  auto modeRow = [](DataFiles& f, int w, int value) {
    const size_t at = 2 * (1 + w);
    f[1103][at] = static_cast<uint8_t>(value);
    f[1103][at + 1] = static_cast<uint8_t>(value >> 8);
  };
  const std::vector<Case> cases = {
      {"no nozzles in group 0", [&](DataFiles& f) { record(f, 0, 0); }},
      {"more horizontal passes than sub-passes", [&](DataFiles& f) { record(f, 13, 8); }},
      {"two horizontal passes without group 1",
       [&](DataFiles& f) {
         record(f, 1, 0);
         record(f, 13, 2);
       }},
      {"a nozzle pitch of 0", [&](DataFiles& f) { modeRow(f, 8, 0); }},
      {"a nozzle pitch above 32", [&](DataFiles& f) { modeRow(f, 8, 20); }},
      // 720 / 32 is 22.5: no nozzle row sits on a whole line.
      {"a nozzle pitch of part of a line", [&](DataFiles& f) { modeRow(f, 8, 32); }},
      // 720 / 24 = 30 lines a pitch, 1/24 inch: 600 steps of 1/14400 inch, which no byte holds.
      {"a nozzle pitch that the raster commands cannot carry", [&](DataFiles& f) { modeRow(f, 8, 24); }},
      {"no matching mode row", [&](DataFiles& f) { modeRow(f, 1, 1441); }},
      {"a key past the records", [&](DataFiles& f) { modeRow(f, 5, 40); }},
      {"a mask list the file does not hold", [&](DataFiles& f) { record(f, 7, 99); }},
      {"a command style of 13 entries",
       [&](DataFiles& f) {
         f[1014] = Words({13, 12, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0});
       }},
      {"colour offsets on a reference resolution of 0",
       [&](DataFiles& f) {
         f[1001] = Words({9, 253, 0, 0, 0, 1, 0, 0, 0, 0});
         f[107] = Words({14, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0});
       }},
  };
  for (const Case& c : cases) {
    DataFiles files = ModeData();
    c.damage(files);
    EXPECT_FALSE(PrintWith(files).opened) << c.what;
  }
  EXPECT_FALSE(PrintWith(ModeData(), 0).opened) << "a page of no lines";
  EXPECT_FALSE(PrintWith(ModeData(), 400, kStageFlags, 4).opened) << "kind 4";
  EXPECT_FALSE(PrintWith(ModeData(), 400, kStageFlags, 9).opened) << "kind 9";
}

// A main phase that feeds past lines it never printed: the flush says so rather than end the page.
TEST(WeaveDamagedData, APageThatCannotBeFinishedFailsItsFlush) {
  DataFiles files = ModeData();
  const size_t at = 2 * (1 + 20 + 6);  // phase 2's feed list in the mode's weave record
  files[1][at] = 1;
  files[1][at + 1] = 0;
  files[101] = Words({1, 1, 1, 201});
  TestEnvironment env(files);
  WeavePageWindow window{400, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  args.kind = 0;
  args.horizontalResolution = kMode.h;
  args.verticalResolution = kMode.v;
  args.flags = kStageFlags | kWeaveTwoBits;
  args.bytesPerLine = 16;
  args.pageLines = 400;
  args.sink.environment = &env;
  args.page = &page;
  WeaveContext* context = nullptr;
  ASSERT_TRUE(WeaveOpen(&context, args));
  const std::vector<uint8_t> ink(16, 0x55);
  for (int line = 0; line < 400; ++line) {
    RasterLineDesc desc;
    desc.bytesPerLine = 16;
    desc.firstLine = line;
    desc.lineCount = 1;
    desc.planes[0] = ink.data();
    const LineSource source{1, &desc};
    ASSERT_TRUE(WeaveWriteLines(context, &source, false, true, false)) << line;
  }
  EXPECT_FALSE(WeaveWriteLines(context, nullptr, true, true, false));
  EXPECT_EQ(WeaveGetError(context), kWeavePlanFailed);
  WeaveClose(context);
}

}  // namespace
}  // namespace korvane::weave::test
