// Sub-pass thinning, on tables that tag which horizontal pass a source byte went through: table k
// turns any byte with ink into bit 7 - k, so each output byte shows the tables ORed into it.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "weave/internal.h"

namespace korvane::weave::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Thinning {
  std::unique_ptr<WeaveContext> owner = std::make_unique<WeaveContext>();
  WeaveContext& c = *owner;
  Thinning(int subPasses, int horizontalPasses) {
    c.mode.bitsPerPixel = 1;
    WeavePhase& p = c.phases[2];
    p.subPasses = subPasses;
    p.horizontalPasses = horizontalPasses;
    p.haveTables = true;
    for (auto& group : p.base)
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 256; ++j) group[k][j] = j != 0 ? static_cast<uint8_t>(0x80 >> k) : 0;
  }
  // Thins `length` bytes of ink followed by more ink that lies past the row's end.
  bool Thin(uint16_t mask, int length, Bytes& out) {
    const Bytes source(static_cast<size_t>(length) + 16, 0xFF);
    out.assign(source.size(), 0);
    int32_t n = length;
    if (!WeaveThinRow(c, source.data(), out.data(), mask, n, 2)) return false;
    out.resize(static_cast<size_t>(n));
    return true;
  }
};

TEST(WeaveThinning, BytesGatherByHorizontalPass) {
  struct Case {
    int subPasses, horizontalPasses;
    uint16_t mask;
    int length;
    Bytes expected;
  };
  const Case cases[] = {
      // Two passes: pairs of bytes, an odd last byte alone.
      {2, 2, 0x5555, 5, {0xC0, 0xC0, 0x80}},
      // One pass: every byte through table 0.
      {2, 1, 0xAAAA, 3, {0x80, 0x80, 0x80}},
      // Four passes: fours, then the two left over.
      {4, 4, 0x1111, 6, {0xF0, 0xC0}},
      {4, 2, 0x2222, 3, {0xC0, 0x80}},
      // Eight sub-passes: every other byte of eight, the low-byte mask from byte 1, the high-byte
      // one from byte 0; bytes left over give one byte more from what lies inside the row.
      {8, 8, 0x0003, 11, {0xF0, 0x80}},
      {8, 8, 0x0300, 11, {0xF0, 0xC0}},
      {8, 1, 0x0300, 13, {0xF0, 0xE0}},
      {8, 8, 0x0003, 8, {0xF0}},
  };
  for (const Case& k : cases) {
    Thinning t(k.subPasses, k.horizontalPasses);
    Bytes out;
    ASSERT_TRUE(t.Thin(k.mask, k.length, out)) << k.subPasses << "/" << k.horizontalPasses;
    EXPECT_EQ(out, k.expected) << k.subPasses << " sub-passes, " << k.horizontalPasses << " passes, mask "
                               << std::hex << k.mask << ", " << std::dec << k.length << " bytes";
  }
}

// A table that keeps pixels in place is an AND, and such rows are thinned sixteen bytes at a time:
// the same bytes as looking each one up, at every length around the sixteen and in place.
TEST(WeaveThinning, KeepingTablesThinWholeWordsAsByteByByte) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<uint8_t>(seed >> 24);
  };
  for (const auto& [subPasses, horizontalPasses, mask, keep] :
       {std::tuple{2, 1, uint16_t{0x3333}, uint8_t{0x33}}, {4, 1, 0x0C0C, 0x0C}, {1, 1, 0x5555, 0x55}}) {
    for (int length : {0, 1, 15, 16, 17, 31, 33, 100}) {
      Bytes source(static_cast<size_t>(length));
      for (uint8_t& b : source) b = next();
      Bytes expected(source);
      for (uint8_t& b : expected) b = static_cast<uint8_t>(b & keep);
      for (bool markedAsMask : {false, true}) {
        Thinning t(subPasses, horizontalPasses);
        WeavePhase& p = t.c.phases[2];
        for (int group = 0; group < 4; ++group) {
          for (int j = 0; j < 256; ++j) p.base[group][0][j] = static_cast<uint8_t>(j & keep);
          p.baseIsMask[group][0] = markedAsMask;
        }
        t.c.mode.bitsPerPixel = 2;
        Bytes out(source.size() + 16, 0xEE), inPlace(source);
        int32_t n = length, m = length;
        ASSERT_TRUE(WeaveThinRow(t.c, source.data(), out.data(), mask, n, 2));
        ASSERT_TRUE(WeaveThinRow(t.c, inPlace.data(), inPlace.data(), mask, m, 2));
        ASSERT_EQ(n, length);
        ASSERT_EQ(m, length);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), expected)
            << length << (markedAsMask ? " as mask" : "");
        EXPECT_EQ(out[static_cast<size_t>(n)], 0xEE) << "nothing past the row";
        EXPECT_EQ(inPlace, expected) << length;
      }
    }
  }
}

TEST(WeaveThinning, MasksOutsideTheTableFail) {
  Bytes out;
  EXPECT_FALSE(Thinning(1, 1).Thin(0x1234, 4, out));
  EXPECT_FALSE(Thinning(2, 1).Thin(0x2222, 4, out)) << "an odd-column mask without odd/even rows";
  EXPECT_FALSE(Thinning(8, 8).Thin(0x0C0C, 4, out)) << "not an eight-sub-pass mask";
}

}  // namespace
}  // namespace korvane::weave::test
