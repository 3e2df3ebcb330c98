/*
 * Builds the inputs for the weave tests and checks their output without using the engine's own
 * code. MakeWeaveData writes small data tables as little-endian words keyed by file number, and
 * RandomPage draws a page that its seed makes repeatable. After a test has run the engine,
 * ReadStream plays the command stream back into dots per page, keyed by plane, line and column,
 * and CompareDots matches one such page against the source. An empty string from CompareDots means
 * they agree. Both pages and dots number columns from the left, with the leftmost pixel in a
 * byte's high bits.
 */
#include "weave_fixture.h"

#include <random>
#include <sstream>

#include "base/byte_writer.h"
#include "platform/file.h"

namespace korvane::weave::test {

// Each value is cut to its low 16 bits, so -1 is stored as FF FF and 253 as FD 00.
std::vector<uint8_t> Words(const std::vector<int>& words) {
  ByteWriter out;
  for (int w : words) out.LE16(static_cast<uint16_t>(w));
  return out.Take();
}

std::vector<uint8_t> Words(std::initializer_list<int> words) {
  return Words(std::vector<int>(words));
}

std::string TestEnvironment::TempFolder() {
  return platform::TempFolder();
}

namespace {

// Thinning tables: group g of m keeps the pixels x with x mod m = m - 1 - g.
std::vector<int> ThinningFile(int bits) {
  const int perByte = 8 / bits;
  const int pixelMask = (1 << bits) - 1;
  // Packed tables close the kept pixels up and move them to the k-th of m equal parts of the byte,
  // counted from the top, so that m source bytes can be ORed into one. With one bit, m = 2, g = 0
  // and byte 0xFF, pixels 1, 3, 5 and 7 stay and pack to 0x0F; k = 0 shifts that to 0xF0, k = 1
  // leaves it.
  auto kept = [&](int byte, int m, int g, bool packed, int k) {
    int out = 0;
    int slot = 0;
    for (int x = 0; x < perByte; ++x) {
      const int value = (byte >> ((perByte - 1 - x) * bits)) & pixelMask;
      if (x % m != m - 1 - g) continue;
      if (packed) {
        const int width = perByte / m;  // kept pixels per byte
        out |= value << ((width - 1 - slot) * bits);
        ++slot;
      } else {
        out |= value << ((perByte - 1 - x) * bits);
      }
    }
    if (packed) out <<= (8 / m) * (m - 1 - k);
    return out & 0xFF;
  };
  // Tables follow one leading word in a fixed order that offsets rely on: 4 packed tables for m =
  // 2, then 16 for m = 4, then the unpacked ones. The first table for m = 4 thus starts at byte 2
  // * (1 + 4 * 256) = 2050.
  std::vector<int> words{0};
  for (int m : {2, 4})
    for (int g = 0; g < m; ++g)
      for (int k = 0; k < m; ++k)
        for (int b = 0; b < 256; ++b) words.push_back(kept(b, m, g, true, k));
  for (int m : {2, 4})
    for (int g = 0; g < m; ++g)
      for (int b = 0; b < 256; ++b) words.push_back(kept(b, m, g, false, 0));
  return words;
}

}  // namespace

DataFiles MakeWeaveData(const DataOptions& options) {
  DataFiles files;
  files[1001] =
      Words({9, 253, 0, 0, 0, 1, 0, 0, options.modeTableStyle1 ? 1 : 0, options.staggered ? 0 : -1});
  files[1014] = Words({12, 12, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1});
  files[101] = Words({0});
  files[103] = Words(ThinningFile(1));
  files[104] = Words(ThinningFile(2));
  files[107] = Words({14, 360, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0});
  const int edges = options.bottomEdge ? 3 : 1;
  std::vector<int> modeRows{static_cast<int>(options.modes.size())};
  // The first word gives the words in each record, so every row added below must hold exactly 20.
  std::vector<int> records{20};
  std::vector<int> masks{0};
  std::vector<int> styleRows{static_cast<int>(options.modes.size())};
  std::vector<int> extensions{11};
  int maskCount = 0;
  // Key 0 is band printing.
  std::vector<int> band{180, 0, 0, 0, -9, -1, -1, -1, -9, -1, 104, 1, 0, 1, -1, -1, -1, 0, 0, 0};
  // Must be set before the row is copied into the records on the next line.
  if (options.blankSkip) band[17] = 1;
  records.insert(records.end(), band.begin(), band.end());
  int nextKey = 1;
  for (size_t i = 0; i < options.modes.size(); ++i) {
    // A key is also the row's index in file 1, counted from the band row at 0. The spare row keeps
    // the two in step when a key is passed over.
    const TestMode& m = options.modes[i];
    // Keys 8 and 76 stand for other records when edges are handled; they hold a spare row.
    while (m.subPasses != 0 && (nextKey == 8 || nextKey == 76)) {
      for (int w : {180, 0, 0, 0, -9, -1, -1, -1, -9, -1, 104, 1, 0, 1, -1, -1, -1, 0, 0, 0})
        records.push_back(w);
      ++nextKey;
    }
    // A mode without sub-passes shares the band row, so it uses up no key and adds no record.
    const int key = m.subPasses == 0 ? 0 : nextKey++;
    for (int w : {-1, m.h, m.v, 2, -1, key, 0x10, m.bits, 180, -1, 0, -1, options.bandMode})
      modeRows.push_back(w);
    const int n = m.horizontalPasses;
    const int p = m.v / 180;
    std::vector<int> row;
    switch (m.subPasses) {
      case 0:
        row = {180, 0, 0, 0, -9, -1, -1, -1, -9, -1, 104, 1, 0, 1, -1, -1, -1, 0, 0, 0};
        break;
      case 1:
        row = {179, 0, 0, 0, -1, -1, -1, -1, -4, -1, 104, 1, 0, 1, 179, -1, edges, 0, 0, 0};
        break;
      case 2:
        row = {89, 89, 0, 0, -6, -1, -1, -1, -4, -1, 104, 2, 0, n, 89, -1, edges, 0, 0, 0};
        break;
      case 4: {
        // List numbers come from the mode's place, so they stay unique but may leave gaps: mode 0
        // has 1 and 2, mode 2 has 5 and 6, whatever mode 1 is.
        const int a = static_cast<int>(i) * 2 + 1;
        const int b = a + 1;
        // Both forms select every fourth pixel column: 0x88 is pixels 0 and 4 of eight, 0xC0 is
        // pixel 0 of four.
        const std::vector<int> listA =
            m.bits == 2 ? std::vector<int>{0xC0, 0x30, 0x0C, 0x03} : std::vector<int>{0x88, 0x44, 0x22, 0x11};
        masks.push_back(a);
        masks.push_back(4);
        for (int e : listA) masks.push_back(e);
        masks.push_back(b);
        // The second list repeats each mask p times in a row. At 720 lines p is 4, giving 16
        // entries: four of the first mask, then four of the next.
        masks.push_back(4 * p);
        for (int e : listA)
          for (int r = 0; r < p; ++r) masks.push_back(e);
        maskCount += 2;
        row = {45, 135, 0, 0, -6, a, -1, b, -4, b, 104, 4, 0, n, 45, -1, edges, 0, 0, 0};
        break;
      }
    }
    if (options.blankSkip) row[17] = 1;
    if (key != 0) records.insert(records.end(), row.begin(), row.end());
    // The same mode in the second table style: a row of file 1104, pointing at a row of 1106.
    for (int w : {-1, m.h, m.v, 2, -1, m.bits, 0, static_cast<int>(i), 0, 0}) styleRows.push_back(w);
    for (int w : {key, key, -1, key, key == 0 ? m.v : 180, 0, 0, 0, 0, 1, -1}) extensions.push_back(w);
  }
  // Fills in the count reserved as word 0, known only now that the modes have been walked.
  masks[0] = maskCount;
  files[1104] = Words(styleRows);
  files[1105] = Words(styleRows);
  files[1106] = Words(extensions);
  files[1107] = Words({2, 1, 0, 0, 0x10});  // row 0: a one-byte block of 0; row 1: dot size 0x10
  files[1101] = Words(modeRows);
  files[1102] = Words(modeRows);
  files[1103] = Words(modeRows);
  files[1] = Words(records);
  files[102] = Words(masks);
  return files;
}

// With two bits, x = 5 is the second pixel of byte 1, shifted down by (4 - 1 - 1) * 2 = 4. Nothing
// is range-checked, so callers must keep x and line on the page.
int Page::Pixel(int plane, int line, int x) const {
  const int perByte = 8 / bits;
  const uint8_t byte = data[plane][line][x / perByte];
  return (byte >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
}

Page RandomPage(int planes, int bits, int bytesPerLine, int lines, uint32_t seed, double density,
                std::vector<std::pair<int, int>> blankStretches) {
  Page page;
  page.planes = planes;
  page.bits = bits;
  page.bytesPerLine = bytesPerLine;
  page.lines = lines;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // Codes start at 1, so a pixel that is drawn always has ink and density is the chance of ink
  // alone.
  std::uniform_int_distribution<int> code(1, (1 << bits) - 1);
  const int perByte = 8 / bits;
  page.data.assign(planes, std::vector<std::vector<uint8_t>>(lines, std::vector<uint8_t>(bytesPerLine, 0)));
  for (int p = 0; p < planes; ++p) {
    for (int l = 0; l < lines; ++l) {
      bool blank = false;
      for (auto [from, to] : blankStretches)
        if (l >= from && l < to) blank = true;
      // Blank lines draw no random numbers, so adding a stretch also changes the pixels of the
      // lines after it.
      if (blank) continue;
      for (int x = 0; x < bytesPerLine * perByte; ++x) {
        if (chance(random) >= density) continue;
        page.data[p][l][x / perByte] |=
            static_cast<uint8_t>(code(random) << ((perByte - 1 - x % perByte) * bits));
      }
    }
  }
  return page;
}

namespace {

// Holds a reference to the bytes, which must outlive it. The U8 and LE reads do not check the end;
// call Has first.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(size_t n) const { return at_ + n <= bytes_.size(); }
  uint8_t U8() { return bytes_[at_++]; }
  uint32_t LE16() {
    const uint32_t v = bytes_[at_] | bytes_[at_ + 1] << 8;
    at_ += 2;
    return v;
  }
  uint32_t LE32() {
    const uint32_t v = LE16();
    return v | LE16() << 16;
  }
  // Takes the whole prefix or nothing, so a failed match leaves the position for the next one to
  // try.
  bool Expect(std::initializer_list<uint8_t> prefix) {
    if (!Has(prefix.size())) return false;
    size_t k = 0;
    for (uint8_t b : prefix)
      if (bytes_[at_ + k++] != b) return false;
    at_ += prefix.size();
    return true;
  }
  size_t at() const { return at_; }
  bool AtEnd() const { return at_ >= bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

int PlaneOfCode(int code) {
  constexpr int kCodes[8] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11, 0x10, 0x30};
  for (int i = 0; i < 8; ++i)
    if (kCodes[i] == code) return i;
  return -1;
}

}  // namespace

std::vector<PrintedDots> ReadStream(const std::vector<uint8_t>& stream, const PrinterSetup& setup) {
  std::vector<PrintedDots> pages(1);
  Reader in(stream);
  int64_t y = 0;
  int64_t x = 0;
  int pitch = 0;
  int columns = 1;
  // Marks the page being read as bad and gives back what was read so far. The byte named is where
  // reading stopped, which may lie past the start of the command.
  auto fail = [&](const std::string& why) {
    std::ostringstream text;
    text << why << " at byte " << in.at();
    pages.back().ok = false;
    pages.back().problem = text.str();
    return pages;
  };
  while (!in.AtEnd()) {
    if (in.Expect({0x0C})) {
      // Pitch and columns carry over to the new page; only the position starts again.
      pages.back().pages = 1;
      pages.emplace_back();
      y = 0;
      x = 0;
    } else if (in.Expect({0x0D})) {
      x = 0;
    } else if (in.Expect({0x1B, 0x28, 0x69, 0x01, 0x00})) {
      if (!in.Has(1)) return fail("cut-off mode");
      in.U8();
    } else if (in.Expect({0x1B, 0x28, 0x65, 0x02, 0x00})) {
      if (!in.Has(2)) return fail("cut-off dot size");
      in.U8();
      in.U8();
    } else if (in.Expect({0x1B, 0x28, 0x44, 0x04, 0x00, 0x40, 0x38})) {
      if (!in.Has(2)) return fail("cut-off resolution");
      const int v = in.U8();
      const int h = in.U8();
      // Whole-number division: v = 80 at setup.v = 720 gives a pitch of 4 lines. A result of 0 is
      // refused, as rows or columns would then fall on each other.
      pitch = v * setup.v / 14400;
      columns = h * setup.h / 14400;
      if (pitch <= 0 || columns <= 0) return fail("bad resolution");
    } else if (in.Expect({0x1B, 0x28, 0x76, 0x04, 0x00})) {
      if (!in.Has(4)) return fail("cut-off feed");
      const int32_t feed = static_cast<int32_t>(in.LE32());
      if (feed < 0) return fail("backward feed");
      y += feed;
    } else if (in.Expect({0x1B, 0x28, 0x24, 0x04, 0x00})) {
      if (!in.Has(4)) return fail("cut-off position");
      x = static_cast<int32_t>(in.LE32());
    } else if (in.Expect({0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00})) {
      if (!in.Has(2)) return fail("cut-off band mode");
      // Read in its own statement because the order in which call arguments are evaluated is not
      // fixed.
      const int only = in.U8();
      pages.back().bandModes.emplace_back(only, in.U8());
    } else if (in.Expect({0x1B, 0x69})) {
      if (!in.Has(7)) return fail("cut-off raster header");
      const int plane = PlaneOfCode(in.U8());
      const int compressed = in.U8();
      const int bits = in.U8();
      const int perRow = static_cast<int>(in.LE16());
      const int rows = static_cast<int>(in.LE16());
      // A pitch of 0 means that no resolution command has come yet, so rows could not be placed.
      if (plane < 0 || bits != setup.bits || pitch == 0) return fail("bad raster header");
      for (int r = 0; r < rows; ++r) {
        std::vector<uint8_t> row;
        if (compressed) {
          while (static_cast<int>(row.size()) < perRow) {
            if (!in.Has(1)) return fail("cut-off row");
            // A count of 2 is followed by 3 literal bytes; 0xFD is -3 and repeats the next byte 4
            // times. A block may not run over into the next row, which the size check after the
            // loop enforces.
            const int8_t n = static_cast<int8_t>(in.U8());
            if (n >= 0) {
              if (!in.Has(n + 1)) return fail("cut-off literal");
              for (int k = 0; k <= n; ++k) row.push_back(in.U8());
            } else {
              if (!in.Has(1)) return fail("cut-off run");
              const uint8_t b = in.U8();
              for (int k = 0; k < 1 - n; ++k) row.push_back(b);
            }
          }
          if (static_cast<int>(row.size()) != perRow) return fail("row overran");
        } else {
          if (!in.Has(perRow)) return fail("cut-off row");
          for (int k = 0; k < perRow; ++k) row.push_back(in.U8());
        }
        const int perByte = 8 / bits;
        const int offset =
            plane < static_cast<int>(setup.colourOffsets.size()) ? setup.colourOffsets[plane] : 0;
        const int64_t line = y + static_cast<int64_t>(r) * pitch + offset - setup.topOffset;
        for (int i = 0; i < perRow * perByte; ++i) {
          const int code = (row[i / perByte] >> ((perByte - 1 - i % perByte) * bits)) & ((1 << bits) - 1);
          if (code == 0) continue;
          const auto key =
              std::make_tuple(plane, static_cast<int>(line), static_cast<int>(x + int64_t{i} * columns));
          auto [it, fresh] = pages.back().dots.emplace(key, code);
          // Interleaved passes must share out the dots, so a second strike is an error even with
          // the same code.
          if (!fresh) return fail("dot struck twice");
        }
      }
    } else {
      return fail("unknown command");
    }
  }
  // A form feed opens a page that may stay empty at the stream's end. The first page is kept even
  // when blank, so the result is never empty.
  if (pages.size() > 1 && pages.back().dots.empty() && pages.back().ok) pages.pop_back();
  return pages;
}

std::string CompareDots(const Page& page, const PrintedDots& printed,
                        const std::vector<int>& sourceOfStored) {
  if (!printed.ok) return printed.problem;
  std::ostringstream problems;
  int missing = 0;
  int wrong = 0;
  size_t expected = 0;
  const int perByte = 8 / page.bits;
  for (int stored = 0; stored < page.planes; ++stored) {
    // Printed dots are keyed by stored plane, the page by source plane; the list needs an entry
    // for each plane of the page.
    const int source = sourceOfStored[stored];
    for (int l = 0; l < page.lines; ++l) {
      for (int x = 0; x < page.bytesPerLine * perByte; ++x) {
        const int code = page.Pixel(source, l, x);
        if (code == 0) continue;
        ++expected;
        auto it = printed.dots.find(std::make_tuple(stored, l, x));
        if (it == printed.dots.end()) {
          // Counts every miss but describes only the first three, to keep the message short.
          if (missing++ < 3) problems << "missing plane " << stored << " line " << l << " x " << x << "; ";
        } else if (it->second != code) {
          if (wrong++ < 3)
            problems << "wrong code at plane " << stored << " line " << l << " x " << x << "; ";
        }
      }
    }
  }
  if (printed.dots.size() != expected || missing || wrong) {
    problems << "expected " << expected << " dots, printed " << printed.dots.size() << ", missing "
             << missing;
    // expected - missing is the number of printed dots that have a source pixel; more than that
    // means extras. With 100 expected, 2 missing and 99 printed, 99 > 98, so one is extra.
    if (printed.dots.size() > expected - missing) {
      for (const auto& [key, code] : printed.dots) {
        const auto [plane, line, x] = key;
        const int source = sourceOfStored[plane];
        // The range tests come first because Pixel would read outside the page for a stray dot.
        if (line < 0 || line >= page.lines || x < 0 || x >= page.bytesPerLine * perByte ||
            page.Pixel(source, line, x) == 0) {
          problems << "; extra dot plane " << plane << " line " << line << " x " << x;
          break;
        }
      }
    }
    return problems.str();
  }
  return "";
}

}  // namespace korvane::weave::test
