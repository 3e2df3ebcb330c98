// Which kernel each engine spreads a pixel's error with, and what the kernel leaves in the error
// row, against the engine and kernel tables written out below as plain text.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "ht0_fixture.h"
#include "imaging/common/engines.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging::test {
namespace {

// The kernels: parts, then the next-line and the same-line weights as "offset:weight" or
// "from..to:weight" entries. The next-line entry at +1 replaces what the row holds there; the
// same-line entry at +1 rides in the running error and never reaches the row.
struct KernelText {
  int parts;
  const char* next;
  const char* same;
};
const std::map<int, KernelText> kKernelTable = {
    {1, {8, "-2:1, -1:1, 0:2, +1:0", "+1:3, +2:1"}},
    {2, {16, "-4:1, -3:1, -2:2, -1:2, 0:2, +1:1", "+1:3, +2:2, +3:1, +4:1"}},
    {3, {8, "-2:1, -1:1, 0:2, +1:1", "+1:2, +2:1"}},
    {4, {32, "-7..-4:1, -3..0:2, +1:3", "+1:3, +2:3, +3:3, +4:2, +5:3, +6..+8:1"}},
    {5, {64, "-12..-10:1, -9..-4:2, -3..+1:3", "+1:4, +2..+6:3, +7..+13:2, +14:1"}},
    {6, {16, "-4..-1:1, 0:2, +1:0", "+1:8, +2:1, +3:1"}},
    {7, {8, "-2:1, -1:1, 0:2, +1:0", "+1:2, +2:2"}},
    {8, {16, "-4..0:1, +1:0", "+1:4, +2:4, +3:2, +4:1"}},
    {9, {16, "-4:1, -3:1, -2:2, -1:2, 0:3, +1:0", "+1:2, +2:2, +3:2, +4:1"}},
    {10, {32, "-10..-6:1, -5..0:2, +1:0", "+1:2, +2..+5:2, +6..+10:1"}},
    {11, {32, "-14..0:1, +1:0", "+1:2, +2:2, +3:2, +4..+14:1"}},
    {12, {64, "-26..-5:1, -4..0:2, +1:0", "+1:2, +2..+6:2, +7..+26:1"}},
    {13, {32, "-7..-6:1, -5..-2:2, -1..+1:3", "+1:3, +2:3, +3:3, +4..+7:1"}},
    {14, {32, "-11..-5:1, -4..+1:2", "+1:2, +2..+4:2, +5..+9:1"}},
    {15, {32, "-14..-2:1, -1..0:2, +1:0", "+1:2, +2..+14:1"}},
    {16, {64, "-21..-10:1, -9..-1:2, 0:1, +1:1", "+1:2, +2..+9:2, +10..+23:1"}},
    {17, {64, "-27..-4:1, -3..0:2, +1:0", "+1:2, +2..+5:2, +6..+27:1"}},
    {18, {8, "-2:1, -1:2, 0:2, +1:0", "+1:2, +2:1"}},
    {19, {16, "-3:1, -2:2, -1:3, 0:4, +1:0", "+1:3, +2:2, +3:1"}},
    {20, {16, "-4..-1:1, 0:4, +1:0", "+1:4, +2..+5:1"}},
    {21, {32, "-7..-6:1, -5..-3:2, -2..0:3, +1:0", "+1:3, +2:3, +3:3, +4:2, +5:2, +6:1, +7:1"}},
    {22, {32, "-11..-4:1, -3..+1:2", "+1:2, +2:2, +3:2, +4..+11:1"}},
    {23, {8, "-2:1, -1:1, 0:3, +1:1", "+1:1, +2:1"}},
    {24, {16, "-2:1, -1:2, 0:8, +1:2", "+1:2, +2:1"}},
    {25, {4, "-1:1, 0:2, +1:0", "+1:1"}},
    {26, {16, "-2:1, -1:4, 0:2, +1:3", "+1:2, +2:2, +3:1, +4:1"}},
    {27, {16, "-3:1, -2:2, -1:2, 0:5, +1:0", "+1:3, +2:2, +3:1"}},
    {28, {16, "-4..-2:1, -1:2, 0:4, +1:3", "+1:1, +2..+4:1"}},
    {29, {32, "-9..-5:1, -4..+1:2", "+1:2, +2:2, +3:2, +4:2, +5..+11:1"}},
};

// "-7..-4:1, +1:3" as offset -> weight.
std::map<int, int> Weights(const std::string& text) {
  std::map<int, int> weights;
  std::stringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    const size_t colon = entry.find(':');
    const std::string range = entry.substr(0, colon);
    const size_t dots = range.find("..");
    const int from = std::stoi(range.substr(0, dots));
    const int to = dots == std::string::npos ? from : std::stoi(range.substr(dots + 2));
    for (int o = from; o <= to; ++o) weights[o] = std::stoi(entry.substr(colon + 1));
  }
  return weights;
}

// The engines: output bits, whether the dot levels come as the two-table block, resolutions, and
// the kernel picks without and with a dot, "S > 1280 K1, else K2".
struct EngineText {
  const char* name;
  int32_t h, v, bits;
  bool twoTables;
  const char* noDot;
  const char* dot;
};
const EngineText kEngineTable[] = {
    {"Line1", 720, 720, 1, false, "S > 1280 K1, else K2", "S > 2560 K3, S > 256 K4, else K5"},
    {"Line1H2", 1440, 720, 1, false, "S > 3072 K1, else K2", "S > 6144 K3, S > 768 K4, else K5"},
    {"Line2M3H2", 1440, 720, 2, true, "S > 3072 K1, else K2", "S > 6144 K3, S > 768 K4, else K5"},
    {"Line2M3H4", 2880, 720, 2, true, "S > 2048 K6, S > 1536 K7, S > 768 K8, else K9",
     "S > 2048 K10, S > 1536 K5, S > 768 K11, else K12"},
    {"Line2M3X", 2880, 1440, 2, true, "S > 384 K1, else K2",
     "S > 2880 K9, S > 1152 K13, S > 384 K14, S > 128 K15, S > 64 K16, else K17"},
    {"Line2M1", 720, 720, 2, false, "K18", "S > 3840 K19, S > 1280 K20, S > 512 K21, else K22"},
    {"Line2M1V2", 720, 1440, 2, false, "S > 28416 K23, S > 1024 K24, else K25",
     "S > 3328 K23, S > 2048 K26, S > 1024 K27, S > 512 K28, else K29"},
};

struct Pick {
  int above;  // -1: every share
  int kernel;
};
std::vector<Pick> Picks(const std::string& text) {
  std::vector<Pick> picks;
  std::stringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    const size_t k = entry.find('K');
    const size_t gt = entry.find('>');
    picks.push_back(
        {gt == std::string::npos ? -1 : std::stoi(entry.substr(gt + 1)), std::stoi(entry.substr(k + 1))});
  }
  return picks;
}
int KernelFor(const std::vector<Pick>& picks, int share) {
  for (const Pick& p : picks)
    if (p.above < 0 || share > p.above) return p.kernel;
  return picks.back().kernel;
}

// Dot levels whose small share at the gray knot 16 k (k = 1 to 16) is shares[k - 1] and which ask
// for no matrix dot: S is then the first value itself. Sixteen-bit samples with shift 8 and the flag
// set are on the 65535 scale already.
std::vector<uint8_t> SmallOnlyLevels(const std::vector<int>& shares, const EngineText& e) {
  const auto at = [&](int i) {
    if (i == 255) return shares[15];
    return i > 0 && i % 16 == 0 ? shares[static_cast<size_t>(i / 16 - 1)] : 0;
  };
  if (e.twoTables) return Type2Levels([&](int i) { return LevelTriple{at(i), 0, 0}; }, 2);
  ByteWriter out;
  test_support::CurveBlockHeader(out, kCurveTypeShared, 3, 256, 16, 8, 1);
  for (int i = 0; i < 256; ++i) {
    // One bit keeps only the third sample, as the first value.
    out.LE16(static_cast<uint16_t>(e.bits == 1 ? 0 : at(i)));
    out.LE16(0);
    out.LE16(static_cast<uint16_t>(e.bits == 1 ? at(i) : 0));
  }
  return out.Take();
}

// The probe: pixel 99 is white (no share: it passes the error it finds at 100 on as its running
// error and leaves 0 there), pixel 100 has the share S and meets a running error E of +100000 (it
// fires whatever its threshold) or -100000 (it cannot). Its error t = S + E, less a full dot when
// it fired, is split into w = t >> s; afterwards the row holds w times each weight of the kernel
// around pixel 100 and nothing else.
TEST(Ht0Kernels, EachEngineSpreadsTheErrorWithTheKernelItsTablesName) {
  constexpr int kWidth = 300, kAt = 100, kReach = 27;
  GrayTable table;
  for (const EngineText& e : kEngineTable) {
    SCOPED_TRACE(e.name);
    const std::vector<Pick> noDot = Picks(e.noDot), dot = Picks(e.dot);
    // Each share where a pick changes, one above it, and the two ends.
    std::set<int> probe = {1, 65535};
    for (const auto* picks : {&noDot, &dot})
      for (const Pick& p : *picks)
        if (p.above >= 0) probe.insert({p.above, p.above + 1});
    std::vector<int> shares(probe.begin(), probe.end());
    for (size_t first = 0; first < shares.size(); first += 16) {
      std::vector<int> batch(
          shares.begin() + static_cast<std::ptrdiff_t>(first),
          shares.begin() + static_cast<std::ptrdiff_t>(std::min(first + 16, shares.size())));
      while (batch.size() < 16) batch.push_back(batch.back());
      Ht0Job job(GrayBand(e.h, e.v, e.bits, kWidth), table.info, SmallOnlyLevels(batch, e));
      ASSERT_NE(job.context, nullptr);
      auto& context = *static_cast<Kind0HalftoneContext*>(job.context);
      int32_t line = 10;
      for (size_t k = 0; k < batch.size(); ++k) {
        const int share = batch[k];
        const auto level = static_cast<uint8_t>(k == 15 ? 255 : 16 * (k + 1));
        for (const bool fires : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "S " << share << (fires ? ", fired" : ", not fired"));
          line += 10;  // a line of its own: the whole row starts cleared
          std::vector<uint8_t> input = {0, level}, output(2, 0);
          const uint8_t* in[1] = {input.data()};
          uint8_t* out[1] = {output.data()};
          ASSERT_EQ(Ht0ProcessLines(job.context, in, out, 2, 0, 1, 0, 1, line, 0, 0), kImgOk);
          auto* row = static_cast<int32_t*>(context.buffers[kHt0BufErrorRow].pointer) + kHt0RowMargin;
          const int32_t e0 = fires ? 100000 : -100000;
          row[kAt] = e0;
          ASSERT_EQ(Ht0ProcessLines(job.context, in, out, 2, 0, 2, kAt - 1, 1, line, 0, 0), kImgOk);
          const int code = (output[0] >> (8 - 2 * e.bits)) & ((1 << e.bits) - 1);
          const int diffused = e.twoTables ? 2 : 1;
          ASSERT_EQ(code, fires ? diffused : 0);
          const int kernel = KernelFor(fires ? dot : noDot, share);
          const KernelText& text = kKernelTable.at(kernel);
          const int s = std::countr_zero(static_cast<unsigned>(text.parts));
          const int32_t w = (share + e0 - (fires ? 65535 : 0)) >> s;
          std::map<int, int> want = Weights(text.next);
          for (const auto& [offset, weight] : Weights(text.same))
            if (offset >= 2) want[offset] += weight;
          for (int o = -kReach - 2; o <= kReach + 2; ++o) {
            const auto it = want.find(o);
            EXPECT_EQ(row[kAt + o], (it == want.end() ? 0 : it->second) * w) << "K" << kernel << " at " << o;
          }
        }
      }
    }
  }
}

// The table above is whole: every kernel's weights add up to its parts.
TEST(Ht0Kernels, TheKernelTableAddsUp) {
  for (const auto& [number, k] : kKernelTable) {
    int sum = 0;
    for (const char* text : {k.next, k.same})
      for (const auto& [offset, weight] : Weights(text)) sum += weight;
    EXPECT_EQ(sum, k.parts) << "K" << number;
  }
}

}  // namespace
}  // namespace korvane::imaging::test
