// The default weave data that korvane-mkdata wrote into the build's resource folder, checked
// against words worked out by hand from the head: 180 nozzles at 180 per inch.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

std::vector<int> Words(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.BIN", number);
  std::ifstream file(std::string(KORVANE_BINARY_DIR) + "/resources/printer/PREC/" + name, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<int> words;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    words.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return words;
}

TEST(WeaveData, RunParametersAndCommandStyle) {
  EXPECT_EQ(Words(1001), (std::vector<int>{9, 253, 0, 0, 0, 1, 0, 0, 0, -1}));
  EXPECT_EQ(Words(1014), (std::vector<int>{12, 12, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(Words(101), (std::vector<int>{0}));
}

TEST(WeaveData, EveryModeHasARowAndARecord) {
  struct Mode {
    int h, v, bits, s, n;
  };
  const Mode modes[] = {{360, 360, 2, 1, 1},  {720, 360, 2, 2, 2},  {720, 720, 2, 2, 1},
                        {1440, 720, 2, 2, 2}, {2880, 720, 2, 4, 4}, {720, 1440, 2, 4, 1},
                        {2880, 1440, 1, 4, 2}};
  const std::vector<int> table = Words(1103);
  ASSERT_EQ(Words(1101), table);
  ASSERT_EQ(table.size(), 1u + 7 * 13);
  EXPECT_EQ(table[0], 7);
  const std::vector<int> records = Words(1);
  ASSERT_EQ(records.size(), 1u + 8 * 20);
  EXPECT_EQ(records[0], 20);
  // Row 0 prints in bands.
  EXPECT_EQ(std::vector<int>(records.begin() + 1, records.begin() + 21),
            (std::vector<int>{180, 0, 0, 0, -9, -1, -1, -1, -9, -1, 104, 1, 0, 1, -1, -1, -1, 0, 0, 0}));
  for (int m = 0; m < 7; ++m) {
    const Mode& mode = modes[m];
    const int key = m + 1;
    const std::vector<int> row(table.begin() + 1 + 13 * m, table.begin() + 14 + 13 * m);
    EXPECT_EQ(row, (std::vector<int>{-1, mode.h, mode.v, 2, -1, key, 0x10, mode.bits, 180, -1, 0, -1, -1}));
    const std::vector<int> record(records.begin() + 1 + 20 * key, records.begin() + 21 + 20 * key);
    // Rows with lines over the feed make the sub-passes: 179 / 179, 178 / 89, 180 / 45.
    const int feed = mode.s == 1 ? 179 : mode.s == 2 ? 89 : 45;
    EXPECT_EQ(record[0], feed) << key;
    EXPECT_EQ(record[0] + record[1], feed * mode.s) << key;
    EXPECT_EQ(record[11], mode.s);
    EXPECT_EQ(record[13], mode.n);
    EXPECT_EQ(record[14], feed);
    // Steady interlacing: passes f lines apart with r rows p lines apart reach every line r / f
    // times when f shares no factor with p; that must be the sub-passes.
    const int rows = record[0] + record[1] + record[2] + record[12], pitch = mode.v / 180;
    EXPECT_EQ(rows, mode.s * feed) << key;
    EXPECT_EQ(std::gcd(feed, pitch), 1) << key;
    if (mode.s == 4) {
      EXPECT_EQ(record[5], 100 + key);
      EXPECT_EQ(record[7], 200 + key);
      EXPECT_EQ(record[9], 200 + key);
    }
  }
}

TEST(WeaveData, FourSubPassMasksRepeatOncePerPitchLine) {
  const std::vector<int> lists = Words(102);
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists[0], 6);  // lists A and B of the three four-sub-pass modes
  // Mode 7, 1 bit at 1440 lines: a pitch of 8 lines.
  size_t at = 1;
  std::vector<int> a7, b7;
  for (int list = 0; list < lists[0]; ++list) {
    const int id = lists[at], n = lists[at + 1];
    const std::vector<int> entries(lists.begin() + static_cast<ptrdiff_t>(at) + 2,
                                   lists.begin() + static_cast<ptrdiff_t>(at) + 2 + n);
    if (id == 107) a7 = entries;
    if (id == 207) b7 = entries;
    at += 2 + static_cast<size_t>(n);
  }
  EXPECT_EQ(at, lists.size());
  EXPECT_EQ(a7, (std::vector<int>{0x88, 0x44, 0x22, 0x11}));
  ASSERT_EQ(b7.size(), 32u);
  EXPECT_EQ(b7[7], 0x88);
  EXPECT_EQ(b7[8], 0x44);
  EXPECT_EQ(b7[31], 0x11);
}

TEST(WeaveData, ThinningTablesKeepOneColumnOfDots) {
  // Word 0, then packed tables [g][k] for two then four columns, then in-place tables [g].
  const auto packed = [](const std::vector<int>& t, int m, int g, int k, int byte) {
    return t[static_cast<size_t>(1 + (m == 4 ? 4 * 256 : 0) + (g * m + k) * 256 + byte)] & 0xFF;
  };
  const auto in_place = [](const std::vector<int>& t, int m, int g, int byte) {
    return t[static_cast<size_t>(1 + 20 * 256 + (m == 4 ? 2 * 256 : 0) + g * 256 + byte)] & 0xFF;
  };
  const std::vector<int> two = Words(104), one = Words(103);
  ASSERT_EQ(two.size(), 1u + 26 * 256);
  ASSERT_EQ(one.size(), 1u + 26 * 256);
  EXPECT_EQ(two[0], 0);
  // Two bits a dot: group 0 of 4 keeps dot 3 of the byte, packed to the top for byte 0.
  EXPECT_EQ(packed(two, 4, 0, 0, 0xFF), 0xC0);
  EXPECT_EQ(packed(two, 4, 0, 0, 0xFC), 0x00);
  EXPECT_EQ(packed(two, 4, 3, 3, 0xC0), 0x03);
  EXPECT_EQ(packed(two, 2, 0, 1, 0x33), 0x0F);  // dots 1 and 3 into the low half for byte 1
  EXPECT_EQ(in_place(two, 2, 1, 0xFF), 0xCC);   // group 1 of 2 keeps dots 0 and 2
  EXPECT_EQ(in_place(two, 4, 2, 0xFF), 0x30);
  // One bit a dot: group 0 of 2 keeps the odd dots.
  EXPECT_EQ(packed(one, 2, 0, 0, 0x55), 0xF0);
  EXPECT_EQ(packed(one, 4, 1, 2, 0x22), 0x0C);  // dots 2 and 6 packed, for byte 2 of 4
  EXPECT_EQ(in_place(one, 2, 1, 0xFF), 0xAA);
}

}  // namespace
