// The loaders: threshold curve, matrix blocks, dot-size blocks, calibration remap, node positions
// and the packing of the ink tables. Blocks are built here byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/common/threshold.h"
#include "imaging/halftone1/dot_sizes.h"
#include "imaging/halftone1/ink_curves.h"
#include "imaging/halftone1/kind1_engine.h"

namespace korvane::imaging {
namespace {

// A zero-filled buffer of fixed size that the tests write fields into by byte offset. The setters
// return the block, so calls chain, and an offset past the end throws from at() instead of growing
// the buffer.
class Block {
 public:
  explicit Block(size_t size) : bytes_(size, 0) {}
  Block& U8(size_t at, uint8_t v) {
    bytes_.at(at) = v;
    return *this;
  }
  // Low byte first. The int32_t parameter takes signed values too and keeps their low 16 bits: -3
  // is stored as FD FF.
  Block& LE16(size_t at, int32_t v) {
    U8(at, static_cast<uint8_t>(v));
    return U8(at + 1, static_cast<uint8_t>(v >> 8));
  }
  Block& LE32(size_t at, uint32_t v) {
    LE16(at, static_cast<int32_t>(v & 0xFFFF));
    return LE16(at + 2, static_cast<int32_t>(v >> 16));
  }
  ByteSpan span() const { return bytes_; }
  // The size is not checked against the block, so a caller must pass no more than the block holds.
  ByteSpan Cut(size_t size) const { return ByteSpan(bytes_.data(), size); }

 private:
  std::vector<uint8_t> bytes_;
};

// The first argument picks a preset, the second the bits per output pixel. The expected values are
// breakpoints times four with straight lines between them: preset 0 climbs 118 a step from entry
// 1, so 356, 474, 592.
TEST(ThresholdCurve, PresetsInterpolateAndRound) {
  int32_t curve[256] = {};
  Ht1BuildThresholdCurve(0, 2, curve);
  EXPECT_EQ((std::vector<int32_t>(curve, curve + 4)), (std::vector<int32_t>{356, 356, 474, 592}));
  EXPECT_EQ(curve[255], 4 * 642);
  Ht1BuildThresholdCurve(1, 2, curve);
  EXPECT_EQ((std::vector<int32_t>(curve, curve + 3)), (std::vector<int32_t>{480, 540, 600}));
  Ht1BuildThresholdCurve(3, 1, curve);
  EXPECT_EQ((std::vector<int32_t>(curve, curve + 3)), (std::vector<int32_t>{192, 255, 318}));
  // The two forms of the 2:1 preset differ by the breakpoint (9, 150) of the 1-bit form.
  Ht1BuildThresholdCurve(2, 1, curve);
  EXPECT_EQ(curve[9], 600);
  EXPECT_EQ((std::vector<int32_t>(curve, curve + 3)), (std::vector<int32_t>{280, 320, 400}));
  Ht1BuildThresholdCurve(2, 2, curve);
  EXPECT_EQ(curve[9], 920);
  // A marker no preset here yields. It survives the next call because preset 5 has no curve and
  // leaves the array alone.
  curve[0] = -7;
  Ht1BuildThresholdCurve(5, 2, curve);
  EXPECT_EQ(curve[0], -7);
}

// Builds a matrix block: fixed fields, eight signed (dx, dy) pairs from byte 100, then the samples
// row by row. The pairs end at 100 + 8 x 4 = 132, just where the samples start, so a ninth pair
// would run into them.
Block MatrixBlock(int32_t w, int32_t h, int32_t kind = 2, int32_t layout = 0) {
  const int32_t header = 132;
  Block b(static_cast<size_t>(header + 2 * w * h + 4));
  b.LE32(4, 0x472ef9cf).U8(8, 3).U8(9, static_cast<uint8_t>(kind)).LE16(10, header).LE16(12, w).LE16(14, h);
  b.U8(22, 2).U8(25, static_cast<uint8_t>(layout));
  for (int32_t k = 0; k < 8; ++k) b.LE16(100 + 4 * k, 10 * k).LE16(102 + 4 * k, -k);
  for (int32_t y = 0; y < h; ++y) {
    // Sample (x, y) is 100 y + x, which differs for every cell while w is at most 100, so a
    // misplaced sample shows up by its value.
    for (int32_t x = 0; x < w; ++x) b.LE16(static_cast<size_t>(header + 2 * (y * w + x)), 100 * y + x);
  }
  return b;
}

// Storage order interleaves two lines: cell (x, y) lands at (y & ~1) x width + 2 x + (y & 1). For
// (3, 5) that is 4 x 64 + 6 + 1 = 263, holding 503.
TEST(ThresholdMatrix, RowByRowBlockGoesToStorageOrder) {
  const Block b = MatrixBlock(64, 64);
  ThresholdMatrix m{};
  MatrixSource source{};
  ASSERT_EQ(Ht1ReadMatrixHeader(b.span(), 8, m, source), 0);
  EXPECT_EQ(m.width, 64);
  EXPECT_EQ(m.offsets[3].dx, 30);
  EXPECT_EQ(m.offsets[3].dy, -3);
  // The header read supplies the buffer size in bytes, so it has to come first; samples are 16
  // bits, hence the halving. There must be room for 4098 of them, as the first two are repeated
  // after the 4096 cells.
  std::vector<int16_t> samples(static_cast<size_t>(source.bufferBytes / 2));
  ASSERT_EQ(Ht1ReadMatrixSamples(b.span(), m, source, samples), 0);
  EXPECT_EQ(samples[4 * 64 + 6 + 1], 100 * 5 + 3);  // (x 3, y 5)
  EXPECT_EQ(samples[4096], samples[0]);
  EXPECT_EQ(samples[4097], samples[1]);
}

TEST(ThresholdMatrix, UnusableBlocksAreRefused) {
  ThresholdMatrix m{};
  MatrixSource source{};
  // Cut short anywhere in the samples, or a side that is no power of two, or a single row.
  const Block full = MatrixBlock(64, 64);
  // The cut takes the four spare bytes at the end and one byte of the last sample.
  EXPECT_EQ(Ht1ReadMatrixHeader(full.Cut(132 + 2 * 4096 - 1), 8, m, source), 768);
  EXPECT_EQ(Ht1ReadMatrixHeader(MatrixBlock(48, 64).span(), 8, m, source), 768);
  EXPECT_EQ(Ht1ReadMatrixHeader(MatrixBlock(64, 1).span(), 8, m, source), 768);
  // A kind-1 block cannot serve eight inks and is then judged as a plain block: 1023.
  EXPECT_EQ(Ht1ReadMatrixHeader(MatrixBlock(64, 64, 1).span(), 8, m, source), 1023);
  // A negative sample in a row-by-row block.
  Block negative = MatrixBlock(64, 64);
  // Byte 20 of the samples is cell (10, 0). The header read does not look at sample values, so it
  // still returns 0 and the refusal comes from the sample read.
  negative.LE16(132 + 20, -1);
  ASSERT_EQ(Ht1ReadMatrixHeader(negative.span(), 8, m, source), 0);
  std::vector<int16_t> samples(static_cast<size_t>(source.bufferBytes / 2));
  EXPECT_EQ(Ht1ReadMatrixSamples(negative.span(), m, source, samples), 768);
}

// A plain block has no sides or offsets of its own: it starts with the digits 0123 and the number
// 65538, which is 256 x 256 cells plus two. The side of 256 and the offsets come from the reader,
// which has them for four inks but not for eight.
TEST(ThresholdMatrix, PlainBlocks) {
  Block b(16 + 2 * 65538);
  b.U8(0, '0').U8(1, '1').U8(2, '2').U8(3, '3').LE32(4, 65538);
  ThresholdMatrix m{};
  MatrixSource source{};
  EXPECT_EQ(Ht1ReadMatrixHeader(b.span(), 8, m, source), 768);  // no offsets for eight inks
  ASSERT_EQ(Ht1ReadMatrixHeader(b.span(), 4, m, source), 0);
  EXPECT_EQ(m.width, 256);
  EXPECT_EQ(m.offsets[1].dx, 192);
  EXPECT_EQ(m.offsets[1].dy, 36);
  EXPECT_EQ(Ht1ReadMatrixHeader(b.Cut(1000), 4, m, source), 768);
  // A number the reader does not accept gets its own code, 1022, instead of the 768 of a block cut
  // short.
  b.LE32(4, 131075);
  EXPECT_EQ(Ht1ReadMatrixHeader(b.span(), 4, m, source), 1022);
}

// A shared-curve block in its direct form: 512 points of three samples.
Block SharedBlock(int32_t bits, int32_t shift, const std::vector<std::array<int32_t, 3>>& points) {
  // Samples are one or two bytes wide and interleaved by point in the order small, medium, large.
  // There are always 512 points; those not passed in stay zero.
  const size_t size = bits == 16 ? 2 : 1;
  Block b(32 + 512 * 3 * size);
  b.LE32(8, 3).LE16(16, 3).LE16(18, 512).LE16(20, bits).LE16(22, shift);
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) {
      const size_t at = 32 + (3 * i + c) * size;
      size == 2 ? (void)b.LE16(at, points[i][c]) : (void)b.U8(at, static_cast<uint8_t>(points[i][c]));
    }
  }
  return b;
}

// Holds what a load needs and keeps the tables between loads, so a second Load writes over the
// first one's result. The flag starts at 7, a value the tests never expect back, which shows that
// a load has set it.
struct SmbFixture {
  std::unique_ptr<SmbTable[]> tables = std::make_unique<SmbTable[]>(kSmbSlots);
  std::unique_ptr<SmbLevel[]> scratch = std::make_unique<SmbLevel[]>(1024);
  int32_t flag = 7;
  int Load(ByteSpan block, int32_t zone = kZoneTableBody, int32_t inkSystem = 9) {
    return Ht1LoadSmbBlock(block, zone, scratch.get(), tables.get(), inkSystem, &flag);
  }
  const SmbLevel& At(int32_t slot, int32_t i, int32_t zone = kZoneTableBody) {
    return tables[slot].zone[zone][i];
  }
};

void ExpectLevel(const SmbLevel& l, int32_t any, int32_t medium, int32_t large) {
  EXPECT_EQ(l.any, any);
  EXPECT_EQ(l.medium, medium);
  EXPECT_EQ(l.large, large);
}

TEST(DotSizes, SharedCurveIsMadeCumulativeOnTheFullDotScale) {
  SmbFixture f;
  ASSERT_EQ(f.Load(SharedBlock(8, 0, {{0, 0, 255}, {255, 0, 0}, {10, 20, 30}}).span()), 0);
  EXPECT_EQ(f.flag, 0);
  for (int32_t slot = 0; slot < 8; ++slot) {
    ExpectLevel(f.At(slot, 0), 4080, 4080, 4080);
    // 8-bit samples are scaled by 16, so 255 becomes 4080, a full dot. Amounts add up from the
    // largest dot: point (10, 20, 30) gives large 30, medium 30 + 20 and any 30 + 20 + 10, times
    // 16.
    ExpectLevel(f.At(slot, 1), 4080, 0, 0);
    ExpectLevel(f.At(slot, 2), 960, 800, 480);
  }
  ExpectLevel(f.At(8, 0), 0, 0, 0);  // the extra slot is left alone
  // 16-bit samples with shift 4 are on the scale already; sums beyond a full dot are held there.
  ASSERT_EQ(f.Load(SharedBlock(16, 4, {{1000, 2000, 3000}, {-5, 0, 0}}).span()), 0);
  ExpectLevel(f.At(3, 0), 4080, 4080, 3000);
  // Samples are signed: -5 is held at 0. Read as unsigned it would be 65531 and end up as a full
  // dot.
  ExpectLevel(f.At(3, 1), 0, 0, 0);
  EXPECT_EQ(f.Load(SharedBlock(8, 0, {}).Cut(100)), 768);  // cut short
}

TEST(DotSizes, TaggedCurvesOf256PointsFillLevelsInPairs) {
  Block b(32 + 256 * 3 * 2);
  b.U8(4, 0xFB).U8(5, 0x69).U8(6, 0xF7).U8(7, 0xDC).LE32(8, 3);
  b.LE16(16, 3).LE16(18, 256).LE16(20, 16).LE16(22, 8).LE16(24, 1);
  // Just the third sample of each point, the large dot, is set, so all three cumulative amounts
  // come out equal.
  for (int32_t i = 0; i < 256; ++i) b.LE16(static_cast<size_t>(32 + 6 * i + 4), i == 255 ? 65535 : 257 * i);
  SmbFixture f;
  ASSERT_EQ(f.Load(b.span()), 0);
  // Scale flag, shift 8: a = 65535, v -> (v x 4080 + 32767) / 65535.
  ExpectLevel(f.At(1, 0), 0, 0, 0);
  // 2570 x 4080 + 32767 = 10518367, and divided by 65535 that is 160 with the remainder dropped.
  // Point i fills levels 2i and 2i + 1.
  ExpectLevel(f.At(1, 20), 160, 160, 160);  // point 10: 2570 -> 160
  ExpectLevel(f.At(1, 21), 160, 160, 160);
  ExpectLevel(f.At(1, 510), 4080, 4080, 4080);
  ExpectLevel(f.At(1, 511), 4080, 4080, 4080);
  b.LE16(22, 12);
  EXPECT_EQ(f.Load(b.span()), 993);
  // The shift of 12 is still in the block, so getting 992 here and not 993 shows that the curve
  // count is judged before the shift.
  b.LE16(16, 4);
  EXPECT_EQ(f.Load(b.span()), 992);
}

// A per-ink block: channel directory at 48, each channel's three arrays from its offset + 96.
Block PerInkBlock(const std::vector<int32_t>& codes, bool blackSmall = true) {
  // 96 header bytes and three arrays of 512 one-byte samples, 1632 bytes a channel. Unlike the
  // shared block, the dot sizes are stored one after the other, not interleaved.
  const size_t channelBytes = 96 + 3 * 512;
  Block b(64 + 8 * codes.size() + channelBytes * codes.size());
  b.LE32(8, 4).LE16(18, 512).LE16(20, 8).LE16(34, static_cast<int32_t>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t offset = 64 + 8 * codes.size() + channelBytes * i;
    // A directory entry is 8 bytes: the ink code, then the channel's offset straight after it at
    // an odd address.
    b.U8(48 + 8 * i, static_cast<uint8_t>(codes[i])).LE32(49 + 8 * i, static_cast<uint32_t>(offset));
    b.LE16(offset + 8, 3)
        .U8(offset + 16, codes[i] == 0 && !blackSmall ? 0 : 1)
        .U8(offset + 17, 1)
        .U8(offset + 18, 1);
    for (int32_t p = 0; p < 512; ++p) {
      // The small amount is the code plus one, so the any level of a slot tells which channel
      // filled it. It is written even when the flag at offset + 16 says there are no small dots.
      b.U8(offset + 96 + static_cast<size_t>(p), static_cast<uint8_t>(codes[i] + 1));  // small
      b.U8(offset + 96 + 512 + static_cast<size_t>(p), 2);                             // medium
      b.U8(offset + 96 + 1024 + static_cast<size_t>(p), 3);                            // large
    }
  }
  return b;
}

TEST(DotSizes, PerInkCurvesGoToTheSlotsOfTheirCodes) {
  SmbFixture f;
  ASSERT_EQ(f.Load(PerInkBlock({0, 1, 2, 3, 4, 5, 7, 11, 6}).span()), 0);
  EXPECT_EQ(f.flag, 0);
  ExpectLevel(f.At(7, 100), 16 * (12 + 5), 16 * 5, 16 * 3);           // code 11
  // Code 6 gives 16 x (7 + 5) = 192, where code 7 would have left 208. When two channels share a
  // slot the later directory entry wins.
  ExpectLevel(f.At(6, 100), 16 * (7 + 5), 16 * 5, 16 * 3);            // code 6 came last for slot 6
  EXPECT_EQ(f.Load(PerInkBlock({0, 1, 2, 3, 4, 5, 7}).span()), 768);  // ink system 9 needs code 11
  // With eight channels the first runs from byte 128 to 1760, so a cut at 2000 falls inside the
  // second.
  EXPECT_EQ(f.Load(PerInkBlock({0, 1, 2, 3, 4, 5, 7, 11}).Cut(2000)), 768);
}

TEST(DotSizes, BlackWithoutSmallDotsSplitsIntoTheExtraSlot) {
  SmbFixture f;
  ASSERT_EQ(f.Load(PerInkBlock({0, 1, 2, 3, 4, 5, 7, 11}, false).span(), kZoneTableBorder), 0);
  EXPECT_EQ(f.flag, 1);
  // Medium is 16 x (2 + 3) = 80 and large 16 x 3 = 48. The extra slot takes these as its any and
  // medium amounts, and the small samples in the block count for nothing.
  ExpectLevel(f.At(0, 9, kZoneTableBorder), 0, 80, 48);
  ExpectLevel(f.At(8, 9, kZoneTableBorder), 80, 48, 0);  // one dot size down
}

// Curves have 256 entries for 512 levels: level 2i reads entry i, level 2i + 1 the middle of
// entries i and i + 1. Entry 255 has no successor, so level 511 falls back to level 510.
TEST(InkCurves, IdentityCurveKeepsTheLevels) {
  auto tables = std::make_unique<SmbTable[]>(kSmbSlots);
  for (int32_t s = 0; s < kSmbSlots; ++s) {
    for (int32_t i = 0; i < kSmbLevels; ++i) tables[s].zone[1][i] = {8 * i, 4 * i, i};
  }
  std::vector<int32_t> identity(256), zero(256, 0), wild(256);
  // With 4 fraction bits, wild runs in steps of 256 ink values, from -25600 at entry 0 to 39680 at
  // entry 255.
  for (int32_t i = 0; i < 256; ++i)
    identity[static_cast<size_t>(i)] = i << 4, wild[static_cast<size_t>(i)] = (i - 100) << 12;
  InkCurves curves{};
  curves.fractionBits = 4;
  for (int32_t code : {1, 2, 3, 0, 4, 5, 7, 11}) curves.curve[code] = identity.data();
  ASSERT_EQ(Ht1ApplyInkCurves(tables.get(), curves, 9, 1, 0), 0);
  for (int32_t i = 0; i < 511; ++i) ExpectLevel(tables[7].zone[1][i], 8 * i, 4 * i, i);
  ExpectLevel(tables[7].zone[1][511], 8 * 510, 4 * 510, 510);

  curves.curve[0] = zero.data();
  curves.curve[4] = wild.data();  // out of the ink scale: held at the table's ends
  // The remap works in place, so this call starts from the tables the first one left. Levels 510
  // and 511 are already equal there, and a position held at the upper end gives the same numbers
  // from either.
  ASSERT_EQ(Ht1ApplyInkCurves(tables.get(), curves, 9, 1, 0), 0);
  ExpectLevel(tables[0].zone[1][300], 0, 0, 0);
  ExpectLevel(tables[4].zone[1][0], 0, 0, 0);
  ExpectLevel(tables[4].zone[1][511], 8 * 510, 4 * 510, 510);

  curves.curve[11] = nullptr;  // a missing curve changes nothing
  // A marker in place of (40, 20, 5). Slot 7 belongs to code 11, whose curve was just removed, so
  // the marker must survive the refused call.
  tables[7].zone[1][5] = {1, 2, 3};
  EXPECT_EQ(Ht1ApplyInkCurves(tables.get(), curves, 9, 1, 0), 512);
  ExpectLevel(tables[7].zone[1][5], 1, 2, 3);
  EXPECT_EQ(Ht1ApplyInkCurves(tables.get(), curves, 11, 1, 0), 512);
}

TEST(EngineTables, RatioMethodsAndInkCounts) {
  EXPECT_EQ(Ht1RatioMethod(720, 720), 0);
  EXPECT_EQ(Ht1RatioMethod(720, 1440), 1);
  EXPECT_EQ(Ht1RatioMethod(1440, 720), 2);
  EXPECT_EQ(Ht1RatioMethod(1440, 360), 3);
  EXPECT_EQ(Ht1RatioMethod(1080, 360), 4);
  EXPECT_EQ(Ht1RatioMethod(720, 500), 5);
  // Indexed by ink system; -1 marks the numbers that are no ink system.
  const int32_t inks[] = {-1, 4, -1, 6, 7, 4, 7, 7, -1, 8, -1};
  for (int32_t system = 0; system <= 10; ++system) EXPECT_EQ(Ht1InkCount(system), inks[system]) << system;
}

TEST(EngineTables, NodePositionsOnTheGrid) {
  uint8_t nodes[32];
  // Nodes sit 5 ink values apart up to 150, and the last jumps to 255 so that the grid reaches
  // full ink.
  for (int32_t i = 0; i < 32; ++i) nodes[i] = static_cast<uint8_t>(i == 31 ? 255 : 5 * i);
  int32_t positions[256];
  Ht1BuildNodePositions(positions, nodes, 32);
  // Positions count 256ths of a node step and round up: value 1 is 256 / 5 = 51.2, so 52, and
  // value 7 is 256 + 102.4, so 359.
  EXPECT_EQ(positions[1], 52);
  EXPECT_EQ(positions[2], 103);
  EXPECT_EQ(positions[5], 256);
  EXPECT_EQ(positions[7], 359);
  EXPECT_EQ(positions[255], 31 * 256);
  // Adding 254 before the shift finds the upper neighbour of a position. For value 255 it is (7936
  // + 254) >> 8 = 31, still on the grid; adding 256 would give 32, past the last node.
  for (int32_t v = 0; v < 256; ++v) EXPECT_LE((positions[v] + 254) >> 8, 31);
}

TEST(EngineTables, PackingPutsTheFifthAndSixthInksInPlaceOfEachOther) {
  auto state = std::make_unique<Kind1HalftoneState>();
  std::vector<uint32_t> table(2 * 3 + 1);
  auto* bytes = reinterpret_cast<uint8_t*>(table.data());
  for (int32_t i = 0; i < 24; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  state->lutA = state->lutB = table.data();
  Ht1PackInkLuts(*state, 1, 8, 8, 3);
  EXPECT_EQ(table[0], 0x01020304u);
  EXPECT_EQ(table[1], 0x06050708u);
  // The second word of node 2. Its bytes are those of node 1 plus 8 each, giving 0x16151718.
  EXPECT_EQ(table[5], 0x0E0D0F10u + 0x08080808u);
  // Four inks from three channels: the missing channel reads as no ink.
  for (int32_t i = 0; i < 9; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  Ht1PackInkLuts(*state, 1, 4, 3, 3);
  // Here nodes grow from three bytes to four within the same buffer. Written front to back, the
  // first word would cover byte 3, the first channel of node 1, before it had been read.
  EXPECT_EQ(table[0], 0x01020300u);
  EXPECT_EQ(table[2], 0x07080900u);
}

// Random tables of every channel count against the packing written out node by node: channel
// bytes 0 to 3 make the first word, 5, 4, 6, 7 the second (without 6 and 7 for six inks), and a
// channel the node lacks reads as no ink.
TEST(EngineTables, PackingAgreesWithTheRuleNodeByNode) {
  // A fixed seed makes each run test the same tables. The shift drops the low bits, which repeat
  // with short periods in a generator of this kind.
  uint32_t seed = 41;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  auto state = std::make_unique<Kind1HalftoneState>();
  for (const int32_t inks : {4, 6, 7, 8}) {
    for (int32_t channels = 1; channels <= 16; ++channels) {
      const int32_t nodeWords = inks == 4 ? 1 : 2;
      const int32_t nodes = 50 + static_cast<int32_t>(next() % 50);
      // Packing happens in place, so a node needs room for the larger of its input and its output:
      // 16 bytes for 16 channels, but 8 for one channel and eight inks.
      const size_t bytes =
          static_cast<size_t>(nodes) * static_cast<size_t>(std::max(channels, 4 * nodeWords));
      std::vector<uint32_t> table((bytes + 3) / 4);
      auto* b = reinterpret_cast<uint8_t*>(table.data());
      for (size_t i = 0; i < static_cast<size_t>(nodes) * static_cast<size_t>(channels); ++i)
        b[i] = static_cast<uint8_t>(next());
      // Taken before the packing overwrites the table, since the expected words are worked out
      // from the unpacked bytes.
      const std::vector<uint8_t> source(b, b + static_cast<size_t>(nodes) * static_cast<size_t>(channels));
      state->lutA = state->lutB = table.data();
      Ht1PackInkLuts(*state, 1, inks, channels, nodes);
      for (int32_t j = 0; j < nodes; ++j) {
        auto c = [&](int32_t i) {
          return i < channels ? uint32_t{source[size_t(j) * size_t(channels) + size_t(i)]} : 0u;
        };
        ASSERT_EQ(table[size_t(j) * size_t(nodeWords)], c(0) << 24 | c(1) << 16 | c(2) << 8 | c(3))
            << inks << " inks, " << channels << " channels, node " << j;
        if (nodeWords == 2) {
          // Six inks must leave the low half of the word zero even when the node has channels 6
          // and 7. With seven inks channel 7 is still packed.
          ASSERT_EQ(table[size_t(j) * 2 + 1], c(5) << 24 | c(4) << 16 | (inks == 6 ? 0u : c(6) << 8 | c(7)))
              << inks << " inks, " << channels << " channels, node " << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane::imaging
