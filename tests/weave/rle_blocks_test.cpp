// The run-length coder against a second, run-by-run statement of its block rules, over rows that
// mix long runs, short runs and noise at every threshold the data may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "weave/internal.h"

namespace korvane::weave::test {
namespace {

using Bytes = std::vector<uint8_t>;

int32_t RunHere(const Bytes& row, int32_t at) {
  int32_t run = 1;
  while (at + run < static_cast<int32_t>(row.size()) && run < 128 && row[at + run] == row[at]) ++run;
  return run;
}

// A repeat block for each run of at least m bytes; between them literal blocks grown run by run
// to at most 127 bytes (a run that would make 128 ends the block at 127).
Bytes Reference(const Bytes& row, int32_t threshold) {
  const int32_t t = static_cast<int8_t>(threshold & 0xFF);
  const int32_t m = std::max(1, std::abs(t));
  const int32_t length = static_cast<int32_t>(row.size());
  Bytes out;
  for (int32_t pos = 0; pos < length;) {
    if (length - pos < m) {
      out.push_back(static_cast<uint8_t>(length - pos - 1));
      out.insert(out.end(), row.begin() + pos, row.end());
      break;
    }
    const int32_t run = RunHere(row, pos);
    if (run >= m) {
      out.push_back(static_cast<uint8_t>(1 - run));
      out.push_back(row[pos]);
      pos += run;
      continue;
    }
    int32_t n = t < 0 ? run : std::min(m, 127);
    for (int32_t next; pos + n < length && (next = RunHere(row, pos + n)) < m; n += next) {
      if (n + next >= 128) {
        n = 127;
        break;
      }
    }
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), row.begin() + pos, row.begin() + pos + n);
    pos += n;
  }
  return out;
}

TEST(WeaveRle, AgreesWithTheBlockRulesOnMixedRows) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (const int32_t threshold : {253, 255, 254, 0, 1, 2, 3, 5, 64, 127, 128, 130, 200}) {
    for (int trial = 0; trial < 300; ++trial) {
      Bytes row;
      const uint32_t length = next() % 700;
      while (row.size() < length) {
        // Runs of one to a few hundred bytes from a small alphabet, so that neighbours often match.
        const uint32_t kind = next() % 4;
        const uint32_t run = kind == 0 ? 1 + next() % 300 : kind == 1 ? 1 + next() % 4 : 1;
        const uint8_t value = static_cast<uint8_t>(next() % (kind == 3 ? 256 : 3));
        row.insert(row.end(), std::min<size_t>(run, length - row.size()), value);
      }
      const Bytes expected = Reference(row, threshold);
      Bytes out(row.size() + row.size() / 64 + 8);
      const int32_t written =
          WeaveRleEncode(row.data(), out.data(), static_cast<int32_t>(row.size()), true, threshold);
      out.resize(static_cast<size_t>(written));
      ASSERT_EQ(out, expected) << "threshold " << threshold << ", trial " << trial;
      ASSERT_EQ(WeaveRleEncode(row.data(), nullptr, static_cast<int32_t>(row.size()), false, threshold),
                written);
    }
  }
}

}  // namespace
}  // namespace korvane::weave::test
