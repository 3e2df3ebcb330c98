/*
 * Checks how curve blocks become triples of small, medium and large dot levels, 512 entries to a
 * curve. SharedCurve and PerInkBlock build their blocks byte by byte, and the loaders spread them
 * over a set of planes or one zone of a zone set. Blocks of the legacy form and single header
 * fields go straight to CurveReadTagged, where the result code matters as much as the levels. The
 * last tests cover the search for an ink's curve and the fixed-point interpolation.
 */
#include "imaging/common/curve_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/byte_writer.h"
#include "imaging/common/result_codes.h"
#include "support/blocks.h"

namespace korvane::imaging {
namespace {

using test_support::CurveBlockHeader;

// A type-3 curve of 8-bit samples whose point i is {i/2, 255 - i/2, 7} (or i for 256 points), with the
// dot-kind weights 11, 22, 33 behind the data.
std::vector<uint8_t> SharedCurve(int16_t points) {
  ByteWriter out;
  CurveBlockHeader(out, kCurveTypeShared, 3, points, 8, 0, 0);
  for (int i = 0; i < points; ++i) {
    // 512 points outrun a byte, so neighbours share a value: points 510 and 511 both hold 255.
    const int v = points == 512 ? i / 2 : i;
    out.U8(static_cast<uint8_t>(v));
    out.U8(static_cast<uint8_t>(255 - v));
    out.U8(7);
  }
  out.Fill(0, 4);  // the weights sit 36 bytes past the data's size, not 32
  for (uint16_t w : {11, 22, 33}) out.LE16(w);
  return out.Take();
}

TEST(CurveBlock, SharedCurveOf512PointsKeepsStoredValues) {
  const auto block = SharedCurve(512);
  auto planes = std::make_unique<LevelPlaneSet>();
  LevelTriple triple{};
  ASSERT_EQ(CurveLoadShared(block, 0, *planes, triple), kImgOk);
  EXPECT_EQ((*planes)[0][0], (LevelTriple{0, 255, 7}));
  // Plane 0 is read at the first point and plane 7 at the last, so a loader that filled one plane
  // only would fail here.
  EXPECT_EQ((*planes)[7][511], (LevelTriple{255, 0, 7}));
  EXPECT_EQ(triple, (LevelTriple{11, 22, 33}));
}

TEST(CurveBlock, SharedCurveOf256PointsComesOutOnTheFullDotScaleDoubled) {
  const auto block = SharedCurve(256);
  auto planes = std::make_unique<LevelPlaneSet>();
  LevelTriple triple{};
  ASSERT_EQ(CurveLoadShared(block, 0, *planes, triple), kImgOk);
  // 8-bit samples gain four fraction bits: 255 becomes 4080; point i fills entries 2i and 2i + 1.
  EXPECT_EQ((*planes)[3][0], (LevelTriple{0, 4080, 112}));
  // Entry 21 comes from point 21 / 2 = 10, stored as {10, 245, 7}, and each sample is multiplied
  // by 16.
  EXPECT_EQ((*planes)[3][21], (LevelTriple{160, 3920, 112}));
  EXPECT_EQ((*planes)[3][510], (*planes)[3][511]);
  EXPECT_EQ((*planes)[3][511], (LevelTriple{4080, 0, 112}));
  EXPECT_EQ(triple, (LevelTriple{11, 22, 33}));
}

TEST(CurveBlock, LegacyCurvesAreRecognisedByTheirFirstBytes) {
  std::vector<uint8_t> block(256 * 3 + 42, 0);
  // The 20 serves twice: it is part of what marks the legacy form, and it is the first sample of
  // point 1, which becomes 20 * 16 = 320.
  block[3] = 20;
  LevelTable levels;
  CurveHeader header{};
  EXPECT_EQ(CurveBlockType(block), kCurveTypeLegacy);
  EXPECT_EQ(CurveReadTagged(levels, block, header), kImgOk);
  // Point 1 is the bytes 3 to 5, {20, 0, 0}: four fraction bits added, then doubled to 2 and 3.
  EXPECT_EQ(levels[1], (LevelTriple{0, 0, 0}));
  EXPECT_EQ(levels[2], (LevelTriple{320, 0, 0}));
  EXPECT_EQ(levels[3], (LevelTriple{320, 0, 0}));
  // Without the mark the block is not taken as legacy, and its zeros make no valid header either.
  block[3] = 21;
  EXPECT_EQ(CurveReadTagged(levels, block, header), kImgBadCurveFormat);
}

TEST(CurveBlock, TaggedReaderRefusesWhatItCannotScale) {
  struct Case {
    int16_t channels, points, bits, shift, flag;
    int expected;
  };
  // The shift is the number of fraction bits the samples already have. At 4 nothing moves, 5 would
  // need a move down, and -27 would need a move up by 31 bits, into the sign bit of a 32-bit int.
  const Case cases[] = {
      {3, 256, 8, 4, 0, kImgOk},
      {4, 256, 8, 0, 0, kImgBadCurveFormat},
      {3, 300, 8, 0, 0, kImgBadCurveScale},
      {3, 256, 12, 0, 0, kImgBadCurveFormat},
      {3, 256, 8, 0, 1, kImgBadCurveScale},
      {3, 256, 8, 5, 0, kImgBadCurveScale},
      {3, 256, 8, -1, 0, kImgOk},
      {3, 256, 8, -27, 0, kImgBadCurveScale},
  };
  for (const Case& c : cases) {
    ByteWriter out;
    CurveBlockHeader(out, kCurveTypeShared, c.channels, c.points, c.bits, c.shift, c.flag);
    // 3072 bytes are enough for the samples of each case, so a refusal comes from the header
    // fields and not from a short block.
    out.Fill(1, 6 * 512);
    LevelTable levels;
    CurveHeader header{};
    EXPECT_EQ(CurveReadTagged(levels, out.bytes(), header), c.expected) << c.channels << " " << c.points;
    // Every sample is 1; below four fraction bits it moves up by 4 - shift: 1 << 5 for shift -1.
    if (c.expected == kImgOk) {
      EXPECT_EQ(levels[511].third, 1 << (4 - c.shift)) << c.shift;
    }
  }
}

// A per-ink block for ink system 1 (codes 0 to 3) whose black has no small array; channel c's arrays
// hold small = c, medium = 100 + c, large = 200 + i (i the point).
std::vector<uint8_t> PerInkBlock() {
  constexpr int kChannels = 4;
  constexpr uint32_t kRecordBytes = 96 + 3 * 512 * 2;
  ByteWriter out;
  // Shift 4 says the 16-bit samples already carry their four fraction bits, so the loaders give
  // them back as stored.
  CurveBlockHeader(out, kCurveTypePerInk, 0, 512, 16, 4, 0);
  // offset 32: record count, directory count; the directory from 48
  std::vector<uint8_t> bytes = out.Take();
  bytes.resize(48);
  bytes[34] = kChannels;
  // The records start behind the directory, at 48 + 8 * 4 = 80. Each takes 96 + 3072 = 3168 bytes,
  // so channel 1 starts at 3248 and channel 3 at 9584.
  const uint32_t first = 48 + 8 * kChannels;
  for (int c = 0; c < kChannels; ++c) {
    const uint32_t offset = first + c * kRecordBytes;
    // An entry is the ink code followed by the record's offset, low byte first.
    const uint8_t entry[8] = {static_cast<uint8_t>(c),
                              static_cast<uint8_t>(offset),
                              static_cast<uint8_t>(offset >> 8),
                              static_cast<uint8_t>(offset >> 16),
                              0,
                              0,
                              0,
                              0};
    bytes.insert(bytes.end(), entry, entry + 8);
  }
  ByteWriter records;
  for (int c = 0; c < kChannels; ++c) {
    const size_t start = records.size();
    records.Fill(0, 8);
    records.LE32(3);
    records.Fill(0, 4);
    // These three bytes tell which of the small, medium and large arrays are present. Black's
    // small array is marked absent, but its bytes are still written below, so the records keep one
    // length.
    records.U8(c == 0 ? 0 : 1);
    records.U8(1);
    records.U8(1);
    records.Fill(0, 13);
    for (uint32_t w : {100u + c, 200u + c, 300u + c}) records.LE32(w);
    // The writer holds all the records so far, so the padding to 96 bytes is measured from this
    // record's start.
    records.Fill(0, 96 - (records.size() - start));
    for (int array = 0; array < 3; ++array) {
      for (int i = 0; i < 512; ++i)
        records.LE16(static_cast<uint16_t>(array == 2 ? 200 + i : 100 * array + c));
    }
  }
  bytes.insert(bytes.end(), records.bytes().begin(), records.bytes().end());
  return bytes;
}

TEST(CurveBlock, BlackWithoutSmallDotsFillsTheExtraSlotOneSizeDown) {
  const auto block = PerInkBlock();
  auto zones = std::make_unique<LevelZoneSet>();
  std::array<LevelTriple, kCurvePlanes> triples{};
  int32_t extra = 0;
  ASSERT_EQ(CurveLoadPerInkZone(block, 1, triples, *zones, 1, extra), kImgOk);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ((*zones)[0][1][5], (LevelTriple{0, 100, 205}));
  // Slot 8 lies behind the eight ink planes. Black's medium 100 moves to the small place and its
  // large 205 to the medium place, which leaves no large dot.
  EXPECT_EQ((*zones)[8][1][5], (LevelTriple{100, 205, 0}));
  EXPECT_EQ((*zones)[2][1][9], (LevelTriple{2, 102, 209}));
  EXPECT_EQ((*zones)[2][0][9], (LevelTriple{}));     // other zones untouched
  EXPECT_EQ(triples[3], (LevelTriple{10, 20, 30}));  // weights 103, 203, 303 divided by 10
}

TEST(CurveBlock, PerInkBlockNeedsEveryInkOfItsSystemAndAllItsBytes) {
  const auto block = PerInkBlock();
  auto planes = std::make_unique<LevelPlaneSet>();
  LevelTriple triple{};
  EXPECT_EQ(CurveLoadPerInk(block, 1, *planes, triple), kImgOk);
  EXPECT_EQ((*planes)[1][0], (LevelTriple{1, 101, 200}));
  EXPECT_EQ(CurveLoadPerInk(block, 3, *planes, triple), kImgBadData);  // needs codes 4 and 5
  EXPECT_EQ(CurveLoadPerInk(block, 8, *planes, triple), kImgBadData);  // accepts no block
  // 97 shares no factor with the 8-byte entries or the 96-byte record heads, so the cuts fall at
  // changing places in them, odd offsets included. The last cut, 12707, is 45 bytes short of the
  // whole block.
  for (size_t cut = 0; cut < block.size(); cut += 97) {
    const ByteSpan shorter(block.data(), cut);
    EXPECT_NE(CurveLoadPerInk(shorter, 1, *planes, triple), kImgOk) << cut;
  }
}

TEST(CurveBlock, FindsTheFirstCurveOfACode) {
  auto set = std::make_unique<CalibCurveSet>();
  // With a count of 0 the code in slot 0 must not be found, although it matches.
  set->count = 0;
  set->codes[0] = 5;
  EXPECT_EQ(CurveFindInkCurve(set.get(), 5), nullptr);
  set->count = 2;
  set->codes[1] = 5;
  EXPECT_EQ(CurveFindInkCurve(set.get(), 5), set->curves[0]);
  // Neither counted code is 0, so whatever the slots behind the count hold must not match.
  EXPECT_EQ(CurveFindInkCurve(set.get(), 0), nullptr);
}

TEST(CurveBlock, LerpRoundsHalfUpInFixedPoint) {
  EXPECT_EQ(CurveLerpFixed(7, 1000, 0, 4), 7);
  EXPECT_EQ(CurveLerpFixed(0, 16, 8, 4), 8);
  EXPECT_EQ(CurveLerpFixed(0, 3, 8, 4), 2);  // 1.5 rounds up
  // A half goes up on a falling line too: the exact 1.5 gives 2, not 1.
  EXPECT_EQ(CurveLerpFixed(3, 0, 8, 4), 2);  // 3 + ((-24 + 8) >> 4) = 3 - 1
  // The last argument is the number of fraction bits, so 64 of 256 is a quarter of the way: 100 +
  // ((256 * 64 + 128) >> 8) = 164.
  EXPECT_EQ(CurveLerpFixed(100, 356, 64, 8), 164);
}

}  // namespace
}  // namespace korvane::imaging
