/*
 * Builds small gray one-plane screening jobs in memory and measures which dot codes they print. A
 * band record, a colour table and a dot-level block go into a job, whose constructor creates the
 * engine context and feeds it blocks in the order the engine asks for them. Flat patches then run
 * through that context two lines at a time, and the packed output is unpacked into a share per
 * code.
 */
#include "ht0_fixture.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "imaging/common/engines.h"

namespace korvane::imaging::test {

GrayTable::GrayTable() {
  constexpr int kKnots = 17;
  info.lutType = 1;
  info.channels = 1;
  std::fill(std::begin(info.channelCodes), std::end(info.channelCodes), kNoChannelCode);
  info.channelCodes[0] = kBlackChannelCode;
  for (int a = 0; a < 3; ++a) info.gridCounts[a] = kKnots;
  info.gridCounts[3] = 1;
  for (int a = 0; a < 4; ++a) {
    for (int k = 0; k < kKnots; ++k)
      info.axisPoints[a][k] = static_cast<uint8_t>(k == kKnots - 1 ? 255 : 16 * k);
  }
  grid.assign(kKnots * kKnots * kKnots, 0);
  // Node (k, k, k) lies at k x (289 + 17 + 1) = 307 k, so knot 2 puts 32 at index 614 and knot 16
  // lands on the last node, 4912. Nodes off the diagonal stay 0.
  for (int k = 0; k < kKnots; ++k) grid[k * (kKnots * kKnots + kKnots + 1)] = info.axisPoints[0][k];
  // A copy of info still points into this object's grid, so the table must outlive its use.
  info.gridData = grid.data();
  info.firstHalftoneBlock = 100;
  info.smbId = 120;
}

BandRecord GrayBand(int32_t h, int32_t v, int32_t outBits, int32_t width) {
  BandRecord band{};
  band.screenMode = 1;
  band.pixelLayout = kLayoutGray;
  band.inkSystem = kInkOneBlack;
  band.resolutionX = h;
  band.resolutionY = v;
  band.outBit = outBits;
  band.pixelCount = width;
  band.extendedParam = 1;
  band.version = kBandVersionStage;
  return band;
}

std::vector<uint8_t> Type2Levels(const std::function<LevelTriple(int)>& point, int values) {
  ByteWriter out;
  test_support::CurveBlockStart(out, kCurveType2);
  out.U8(3);                             // channels of the first table
  out.U8(static_cast<uint8_t>(values));  // values per point of the second
  out.LE16(256);
  out.U8(1);  // first table: bytes
  out.U8(2);  // second table: 16-bit
  out.Fill(0, 10);
  out.Fill(0, 3 * 256);  // the first table is not used when a second one is there
  for (int i = 0; i < 256; ++i) {
    const LevelTriple p = point(i);
    out.LE16(static_cast<uint16_t>(p.first));
    // Pairs carry the first and third members; the second is written only for triples.
    if (values == 3) out.LE16(static_cast<uint16_t>(p.second));
    if (values >= 2) out.LE16(static_cast<uint16_t>(p.third));
  }
  return out.Take();
}

Ht0Job::Ht0Job(const BandRecord& b, const ColourInfoRecord& i, const std::vector<uint8_t>& levels)
    : band(b), info(i) {
  // The engine gets the job's own copies, which live as long as the context, not the caller's
  // arguments.
  const EngineInfoList engines{&info, nullptr};
  int32_t next = 0;
  EXPECT_EQ(Ht0Create(&band, &engines, 0, &next, &context), kImgOk);
  EXPECT_EQ(next, info.firstHalftoneBlock);
  if (context == nullptr) return;
  // The last four ids are all 10, so the next id is the same for every resolution ratio.
  EXPECT_EQ(Ht0LoadBlock(context, BlockIds({5, 10, 10, 10, 10}), &next), kImgOk);
  EXPECT_EQ(next, 10);
  EXPECT_EQ(Ht0LoadBlock(context, ScatteredMatrix(), &next), kImgOk);
  EXPECT_EQ(next, info.smbId);
  EXPECT_EQ(Ht0LoadBlock(context, levels, &next), kImgOk);
  EXPECT_EQ(next, kNoMoreBlocks);
}

Ht0Job::~Ht0Job() {
  EXPECT_EQ(Ht0Destroy(context), kImgOk);
}

Coverage Ht0Job::Flat(uint8_t v, int lines) {
  Coverage coverage;
  if (context == nullptr) return coverage;
  const int32_t width = band.pixelCount;
  const int32_t bits = band.outBit;
  const int32_t bytes = (width * bits + 7) / 8;
  std::vector<uint8_t> input(2 * width, v);
  std::vector<uint8_t> output(2 * bytes);
  std::array<int64_t, 4> counts{};
  // Lines go in pairs, so the count must be even: 3 would screen 4 lines but divide by 3.
  for (int y = 0; y < lines; y += 2) {
    const uint8_t* in[2] = {input.data(), input.data() + width};
    uint8_t* out[2] = {output.data(), output.data() + bytes};
    EXPECT_EQ(Ht0ProcessLines(context, in, out, bytes, 0, width, 0, 2, y, 0, 0), kImgOk);
    for (int line = 0; line < 2; ++line) {
      for (int x = 0; x < width; ++x) {
        const int bit = x * bits;
        // The leftmost pixel sits in the high bits: at 2 bits, pixel 5 starts at bit 10, so byte 1
        // is shifted right by 4.
        const int code = (out[line][bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        ++counts[code];
      }
    }
  }
  const double pixels = static_cast<double>(width) * lines;
  for (int c = 0; c < 4; ++c) coverage.share[c] = counts[c] / pixels;
  return coverage;
}

}  // namespace korvane::imaging::test
