// The default weave data at work: random dots put through the weave engine, opened as the weave
// stage opens it, come out of the inspector exactly, each once, in every mode of the data.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "inspect.h"
#include "weave/weave.h"

namespace korvane {
namespace {

// Random dot rows go line by line through the weave engine, whose output bytes collect in the
// in-memory environment. Once the engine is closed, the inspector parses those bytes back into one
// dot plane per ink. The rows stay in memory for the whole run, so each place read back is
// compared with the very bytes that were sent.
class ResourceEnvironment : public weave::WeaveEnvironment {
 public:
  void Write(std::span<const uint8_t> bytes) override { out.insert(out.end(), bytes.begin(), bytes.end()); }
  // The number is padded to four digits, so 7 reads /PREC/0007.BIN; a file that can't be opened
  // gives nullopt, not an empty vector.
  std::optional<std::vector<uint8_t>> ReadDataFile(int number) override {
    char name[32];
    std::snprintf(name, sizeof name, "/PREC/%04d.BIN", number);
    std::ifstream file(std::string(KORVANE_BINARY_DIR) + "/resources/printer" + name, std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // A fixed 4 GiB, so the answer does not vary with the machine running the test.
  uint64_t TotalMemory() override { return uint64_t{1} << 32; }
  std::string TempFolder() override { return ::testing::TempDir(); }
  std::vector<uint8_t> out;
};

struct Mode {
  int h, v, bits;
};

// The halftoner hands the colour planes over as cyan, magenta, yellow, black, then the light inks.
int SourcePlane(int ink, int planes) {
  // Indexed by the inspector's ink, giving the source plane: ink 0 (black) reads plane 3, ink 1
  // reads plane 0.
  constexpr int kColourSource[8] = {3, 0, 1, 2, 4, 5, 6, 7};
  return planes == 1 ? 0 : kColourSource[ink];
}

// Prints `lines` lines of random dots and checks every place of the page the inspector read.
void PrintAndCompare(const Mode& mode, int planes, int width, int lines) {
  SCOPED_TRACE(::testing::Message() << mode.h << "x" << mode.v << ", " << planes << " planes, " << lines
                                    << " lines");
  // Rounded up to whole bytes: 203 pixels of 2 bits are 406 bits, so 51 bytes or 204 places. The
  // padding place gets random dots too and is compared like the rest.
  const int bytes_per_line = (width * mode.bits + 7) / 8;
  ResourceEnvironment environment;
  const weave::WeavePageWindow window{lines, -1, nullptr};
  const weave::WeavePageDescriptor page{1, &window};
  weave::WeaveOpenArgs args;
  args.kind = planes == 1 ? 0 : 8;
  args.horizontalResolution = mode.h;
  args.verticalResolution = mode.v;
  args.mediaType = -1;
  // Comes to 0x20E1 for two-bit dots and 0x2061 for one-bit dots.
  args.flags = 0x2060 + 1 + (mode.bits == 2 ? 0x80 : 0);  // as the weave stage opens it
  args.bytesPerLine = bytes_per_line;
  args.pageLines = lines;
  args.sink.environment = &environment;
  args.page = &page;
  weave::WeaveContext* context = nullptr;
  ASSERT_EQ(weave::WeaveOpen(&context, args), 1);
  ASSERT_EQ(weave::WeaveSetOption(context, 0, 1), 1);

  // Seeded from the mode and line count, so a failing case repeats with the same dots.
  std::mt19937 random(static_cast<uint32_t>(mode.h * 7 + mode.v + lines));
  std::vector<std::vector<uint8_t>> image(static_cast<size_t>(lines * planes),
                                          std::vector<uint8_t>(static_cast<size_t>(bytes_per_line)));
  for (int y = 0; y < lines; ++y) {
    weave::RasterLineDesc line;
    line.bytesPerLine = bytes_per_line;
    line.firstLine = y;
    line.lineCount = 1;
    for (int p = 0; p < planes; ++p) {
      std::vector<uint8_t>& data = image[static_cast<size_t>(y * planes + p)];
      // Blank stretches between inked ones, so that the engine skips and resumes.
      if ((y / 37) % 3 != 1) {
        for (uint8_t& b : data) b = random() % 3 == 0 ? static_cast<uint8_t>(random()) : 0;
      }
      line.planes[p] = data.data();
    }
    const weave::LineSource source{1, &line};
    ASSERT_EQ(weave::WeaveWriteLines(context, &source, false, true, false), 1) << "line " << y;
  }
  weave::RasterLineDesc end;
  end.bytesPerLine = bytes_per_line;
  end.firstLine = lines;
  end.lineCount = 1;
  for (int p = 0; p < planes; ++p) end.planes[p] = image[static_cast<size_t>(p)].data();
  const weave::LineSource flush{1, &end};
  ASSERT_EQ(weave::WeaveWriteLines(context, &flush, true, true, true), 1);
  weave::WeaveClose(context);

  inspect::Options options;
  options.horizontal_resolution = mode.h;
  options.vertical_resolution = mode.v;
  const inspect::Job job = inspect::ReadJob(environment.out, options);
  ASSERT_FALSE(job.error) << job.error->offset << ": " << job.error->message;
  ASSERT_EQ(job.pages.size(), 1u);
  const inspect::Page& printed = job.pages[0];
  EXPECT_EQ(printed.StruckTwice(), 0);
  const int per_byte = 8 / mode.bits;
  int64_t wrong = 0, dots = 0;
  for (int ink = 0; ink < planes; ++ink) {
    for (int y = 0; y < lines; ++y) {
      const std::vector<uint8_t>& data = image[static_cast<size_t>(y * planes + SourcePlane(ink, planes))];
      for (int x = 0; x < bytes_per_line * per_byte; ++x) {
        // The leftmost pixel sits in the top bits: at 2 bits, x = 5 is in byte 1, shifted right by
        // 4.
        const int want = data[static_cast<size_t>(x / per_byte)] >> (8 - mode.bits * (x % per_byte + 1)) &
                         ((1 << mode.bits) - 1);
        dots += want != 0;
        // Every mismatch is counted, but only the first three are reported.
        if (printed.inks[static_cast<size_t>(ink)].Get(x, y) != want && ++wrong <= 3) {
          ADD_FAILURE() << inspect::InkName(ink) << " at " << x << ", " << y << ": want " << want;
        }
      }
    }
    // Wanted dots minus printed ones: with no mismatch inside the page, a remainder means dots
    // outside it.
    dots -= printed.dots[static_cast<size_t>(ink)].total();
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(dots, 0);  // nothing beyond the page either
}

TEST(DefaultWeave, EveryModePrintsEveryDotOnce) {
  const Mode modes[] = {{360, 360, 2},  {720, 360, 2},  {720, 720, 2},  {1440, 720, 2},
                        {2880, 720, 2}, {720, 1440, 2}, {2880, 1440, 1}};
  for (const Mode& mode : modes) {
    // 150 and 500 lines both end within a blank stretch, while a single line is all ink.
    for (const int lines : {1, 150, 500}) PrintAndCompare(mode, 8, 203, lines);
  }
  PrintAndCompare(modes[2], 1, 203, 300);
  PrintAndCompare(modes[6], 1, 203, 300);
}

}  // namespace
}  // namespace korvane
