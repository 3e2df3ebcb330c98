// The run-length coder against a second, run-by-run statement of its block rules, over rows that
// mix long runs, short runs and noise at every threshold the data may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

// Thresholds of every sign and size: the byte holds a signed count, 0 and 1 code every run as a
// repeat, and -128 needs 128 equal bytes, a whole repeat block.
constexpr int32_t kThresholds[] = {0, 1, 2, 3, 4, 5, 64, 126, 127, 255, 254, 253, 252, 200, 130, 129, 128};

// The row is coded from a buffer of exactly its length, so that a read past either end is caught,
// into one as large as the engine's (a row codes to at most two bytes for each of its bytes), whose
// bytes past the coded length must stay as they were; the counting instance must give the written
// length.
::testing::AssertionResult CodesAsTheRules(const Bytes& row, int32_t threshold) {
  const int32_t length = static_cast<int32_t>(row.size());
  const auto exact = std::make_unique<uint8_t[]>(row.size());
  std::copy(row.begin(), row.end(), exact.get());
  const Bytes expected = Reference(row, threshold);
  Bytes out(2 * row.size() + 64, 0xEE);
  const int32_t written = WeaveRleEncode(exact.get(), out.data(), length, true, threshold);
  if (written != static_cast<int32_t>(expected.size())) {
    return ::testing::AssertionFailure() << "wrote " << written << " bytes, not " << expected.size();
  }
  if (std::any_of(out.begin() + written, out.end(), [](uint8_t b) { return b != 0xEE; })) {
    return ::testing::AssertionFailure() << "wrote past its " << written << " bytes";
  }
  out.resize(static_cast<size_t>(written));
  if (out != expected) {
    const auto at = std::mismatch(out.begin(), out.end(), expected.begin()).first - out.begin();
    return ::testing::AssertionFailure() << "differs from byte " << at;
  }
  const int32_t counted = WeaveRleEncode(exact.get(), nullptr, length, false, threshold);
  if (counted != written) return ::testing::AssertionFailure() << "counted " << counted;
  return ::testing::AssertionSuccess();
}

// Bytes that never equal their neighbours, from a seed, for literal stretches of a chosen size.
void AppendDistinct(Bytes& row, int32_t count, uint32_t& seed) {
  for (int32_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    uint8_t v = static_cast<uint8_t>(seed >> 16);
    if (!row.empty() && v == row.back()) v = static_cast<uint8_t>(v + 1);
    row.push_back(v);
  }
}

void AppendRun(Bytes& row, int32_t count, uint8_t value) {
  if (!row.empty() && count > 0 && row.back() == value) value = static_cast<uint8_t>(value + 1);
  row.insert(row.end(), static_cast<size_t>(std::max(0, count)), value);
}

// Every length up to 300 in shapes that put block edges where the rules turn: noise of few and of
// many values, one long run, runs just shorter and just longer than the threshold at both ends of
// the row, literal stretches of 127, 128 and 129 bytes before a long run, and runs of m - 1 and m
// taking turns.
TEST(WeaveRle, AgreesWithTheBlockRulesAtEveryLengthAndThreshold) {
  for (const int32_t threshold : kThresholds) {
    const int32_t m = std::max(1, std::abs(static_cast<int32_t>(static_cast<int8_t>(threshold))));
    for (int32_t length = 0; length <= 300; ++length) {
      uint32_t seed = static_cast<uint32_t>(length * 977 + threshold);
      auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
      std::vector<Bytes> rows;
      for (const uint32_t values : {2u, 3u, 256u}) {
        Bytes row;
        while (static_cast<int32_t>(row.size()) < length)
          row.push_back(static_cast<uint8_t>(next() % values));
        rows.push_back(row);
      }
      rows.emplace_back(static_cast<size_t>(length), uint8_t{0x5A});
      for (const int32_t edge : {m - 1, m, m + 1, 127, 128, 129}) {
        const int32_t ends = std::min(edge, length / 2);
        Bytes row;
        AppendRun(row, ends, 7);
        AppendDistinct(row, length - 2 * ends, seed);
        AppendRun(row, ends, 9);
        rows.push_back(row);
      }
      for (const int32_t stretch : {127, 128, 129}) {
        Bytes row;
        while (static_cast<int32_t>(row.size()) < length) {
          AppendDistinct(row, std::min(stretch, length - static_cast<int32_t>(row.size())), seed);
          AppendRun(row, std::min(m, length - static_cast<int32_t>(row.size())), 3);
        }
        rows.push_back(row);
      }
      Bytes turns;
      for (int32_t k = 0; static_cast<int32_t>(turns.size()) < length; ++k) {
        const int32_t run = std::max(1, m - 1 + k % 2);
        AppendRun(turns, std::min(run, length - static_cast<int32_t>(turns.size())),
                  static_cast<uint8_t>(k % 5));
      }
      rows.push_back(turns);
      for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(static_cast<int32_t>(rows[r].size()), length);
        ASSERT_TRUE(CodesAsTheRules(rows[r], threshold))
            << "threshold " << threshold << ", length " << length << ", shape " << r;
      }
    }
  }
}

// Rows longer than the coder looks at in one go, with long runs and literal stretches of 127 to
// 129 bytes at every offset, so that blocks straddle each place where it looks anew.
TEST(WeaveRle, AgreesWithTheBlockRulesOnLongRows) {
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (const int32_t threshold : kThresholds) {
    for (const int32_t length : {1921, 2047, 2048, 2049, 2175, 2176, 2177, 4000, 4096, 4097, 9000}) {
      for (int trial = 0; trial < 6; ++trial) {
        Bytes row;
        while (static_cast<int32_t>(row.size()) < length) {
          const int32_t left = length - static_cast<int32_t>(row.size());
          const uint32_t kind = next() % 4;
          if (kind == 0) AppendRun(row, std::min(left, static_cast<int32_t>(1 + next() % 300)), 0);
          if (kind == 1) AppendDistinct(row, std::min(left, static_cast<int32_t>(127 + next() % 3)), seed);
          if (kind == 2) AppendRun(row, std::min(left, static_cast<int32_t>(1 + next() % 5)), 0x11);
          if (kind == 3) row.push_back(static_cast<uint8_t>(next() % 3));
        }
        ASSERT_TRUE(CodesAsTheRules(row, threshold)) << "threshold " << threshold << ", length " << length;
      }
    }
  }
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
