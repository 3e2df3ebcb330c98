/*
 * Reads fixed byte arrays through a bounds-checked reader, loads back what the writer appended,
 * and tries size arithmetic on results that do not fit. A reader that has once left its array
 * keeps its overrun mark, so a further refusal is tried on a new reader, where a mark left earlier
 * cannot pass for it.
 */
#include "base/byte_reader.h"

#include <gtest/gtest.h>

#include <array>

#include "base/byte_order.h"
#include "base/byte_writer.h"
#include "base/checked.h"

namespace korvane {
namespace {

TEST(ByteReader, ReadsBothOrdersAtAnyOffset) {
  const std::array<uint8_t, 6> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  ByteReader in(bytes);
  EXPECT_EQ(in.LE16At(1), 0x0302);
  EXPECT_EQ(in.BE16At(1), 0x0203);
  EXPECT_EQ(in.LE32At(2), 0x06050403u);
  EXPECT_EQ(in.BE32At(0), 0x01020304u);
  EXPECT_EQ(in.SLE16At(0), 0x0201);
  EXPECT_FALSE(in.Overran());
}

TEST(ByteReader, GivesZerosPastTheEndAndRemembers) {
  const std::array<uint8_t, 3> bytes{0xff, 0xff, 0xff};
  ByteReader in(bytes);
  // A read that is partly inside keeps the bytes it has; the missing one counts as zero and, in
  // little-endian order, lands on top.
  EXPECT_EQ(in.LE32At(0), 0x00ffffffu);  // the fourth byte is past the end
  EXPECT_TRUE(in.Overran());

  ByteReader far(bytes);
  EXPECT_EQ(far.LE16At(SIZE_MAX), 0);  // offset + 1 wraps around; still refused
  EXPECT_TRUE(far.Overran());
}

TEST(ByteReader, SpansAndCursorStayInside) {
  const std::array<uint8_t, 4> bytes{1, 2, 3, 4};
  ByteReader in(bytes);
  EXPECT_EQ(in.SpanAt(1, 3).size(), 3u);
  EXPECT_FALSE(in.Overran());
  EXPECT_TRUE(in.SpanAt(2, SIZE_MAX).empty());
  EXPECT_TRUE(in.Overran());

  ByteReader seq(bytes);
  EXPECT_EQ(seq.LE16(), 0x0201);
  EXPECT_EQ(seq.U8(), 3);
  EXPECT_EQ(seq.U8(), 4);
  EXPECT_TRUE(seq.AtEnd());
  EXPECT_FALSE(seq.Overran());
  // The cursor stands at 4, so adding SIZE_MAX would wrap it to 3 and the next read would give the
  // last byte, 4, instead of 0.
  seq.Skip(SIZE_MAX);
  EXPECT_EQ(seq.U8(), 0);
  EXPECT_TRUE(seq.Overran());
}

TEST(ByteOrder, StoresRoundTripThroughTheWriter) {
  ByteWriter out;
  out.LE16(0x1234);
  out.BE32(0xA1B2C3D4);
  out.LE32(0x01020304);
  const auto& b = out.bytes();
  ASSERT_EQ(b.size(), 10u);
  EXPECT_EQ(LoadLE16(&b[0]), 0x1234);
  EXPECT_EQ(b[2], 0xA1);
  EXPECT_EQ(LoadBE32(&b[2]), 0xA1B2C3D4u);
  EXPECT_EQ(LoadLE32(&b[6]), 0x01020304u);
}

TEST(Checked, RefusesSizesThatDoNotExist) {
  size_t out = 0;
  EXPECT_TRUE(CheckedMul<size_t>(1000, 1000, 4, out));
  EXPECT_EQ(out, 4000000u);
  EXPECT_FALSE(CheckedMul<size_t>(SIZE_MAX / 2, 3, out));
  EXPECT_FALSE(CheckedAdd<size_t>(SIZE_MAX, 1, out));
  int32_t small = 0;
  // 65536 * 32768 is 2147483648, one more than int32_t holds.
  EXPECT_FALSE(CheckedMul<int32_t>(65536, 32768, small));
  EXPECT_FALSE(ToSize(-1, out));
  EXPECT_TRUE(ToSize(7, out));
  EXPECT_EQ(out, 7u);
}

}  // namespace
}  // namespace korvane
