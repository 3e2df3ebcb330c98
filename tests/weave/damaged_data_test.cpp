// Damaged weave data: the open or the page fails; nothing crashes, hangs or loses dots silently.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "weave_fixture.h"

namespace korvane::weave::test {
namespace {

constexpr uint32_t kStageFlags = kWeaveStyle2 | kWeaveThreshold253 | kWeaveEdgeAndReset;

const TestMode kMode{1440, 720, 2, 4, 2};

DataFiles ModeData() {
  DataOptions options;
  options.modes = {kMode};
  return MakeWeaveData(options);
}

struct Result {
  bool opened = false;
  bool printed = false;  // every line stored and the flush succeeded
  std::string problem;   // what the printer model found wrong with a printed page
};

// Opens with these files and prints a page of random dots; a page that prints must be exact.
Result PrintWith(const DataFiles& files, int lines = 400, uint32_t flags = kStageFlags, int kind = 8) {
  Result result;
  TestEnvironment env(files);
  const int bytesPerLine = 16;
  WeavePageWindow window{lines, -1, nullptr};
  WeavePageDescriptor page{1, &window};
  WeaveOpenArgs args;
  args.kind = kind;
  args.horizontalResolution = kMode.h;
  args.verticalResolution = kMode.v;
  args.flags = flags | kWeaveTwoBits;
  args.bytesPerLine = bytesPerLine;
  args.pageLines = lines;
  args.sink.environment = &env;
  args.page = &page;
  WeaveContext* context = nullptr;
  if (!WeaveOpen(&context, args)) return result;
  result.opened = true;
  const int planes = kind == 8 ? 8 : 1;
  const Page dots = RandomPage(planes, 2, bytesPerLine, std::max(lines, 0), 7u, 0.3);
  bool ok = true;
  for (int line = 0; line < lines && ok; ++line) {
    RasterLineDesc desc;
    desc.bytesPerLine = bytesPerLine;
    desc.firstLine = line;
    desc.lineCount = 1;
    for (int s = 0; s < planes; ++s) desc.planes[s] = dots.data[s][line].data();
    const LineSource source{1, &desc};
    ok = WeaveWriteLines(context, &source, false, true, false) != 0;
    if (!ok) {
      EXPECT_NE(WeaveGetError(context), 0);
    }
  }
  if (ok) {
    ok = WeaveWriteLines(context, nullptr, true, true, false) != 0;
    if (!ok) {
      EXPECT_NE(WeaveGetError(context), kWeavePageEnd);
    }
  }
  WeaveClose(context);
  if (!ok) return result;
  result.printed = true;
  PrinterSetup setup;
  setup.v = kMode.v;
  setup.h = kMode.h;
  setup.bits = 2;
  const std::vector<PrintedDots> pages = ReadStream(env.out, setup);
  if (pages.size() != 1) {
    result.problem = pages.empty() ? "no page" : (pages.back().ok ? "pages" : pages.back().problem);
    return result;
  }
  result.problem = CompareDots(dots, pages[0],
                               planes == 8 ? std::vector<int>{3, 0, 1, 2, 4, 5, 6, 7} : std::vector<int>{0});
  return result;
}

TEST(WeaveDamagedData, TheUndamagedDataPrints) {
  const Result result = PrintWith(ModeData());
  EXPECT_TRUE(result.printed);
  EXPECT_EQ(result.problem, "");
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
      EXPECT_EQ(result.problem, "") << "file " << number << " cut to " << cut;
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

TEST(WeaveDamagedData, CorruptWordsNeverCrashOrHang) {
  const DataFiles whole = ModeData();
  std::mt19937 random(2024);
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
    // Thinning tables may be wrong and still well formed; what matters here is that the engine
    // stays inside its memory and finishes.
    PrintWith(files, 150);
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
