// The walker serves the gray engine's bodies too: their tables hand on every residual whole, and
// its frame (a draw per plane, no shortcut for empty blocks, the pending cells left under the last
// block) comes with the level source.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/common/diffusion/walker.h"
#include "imaging/common/mersenne_twister.h"
#include "imaging/type7/kind2_bodies.h"

namespace korvane::imaging::diffusion {
namespace {

// A level source of the gray engine's kind: two 32-bit words a block, a 16-bit amount a pixel
// that reads its level as it stands.
class GraySource {
 public:
  static constexpr bool kDrawAtStart = true;
  static constexpr bool kFlushAtLastBlock = true;

  GraySource(MersenneTwister& mt, const std::vector<SmbLevel>& table, const std::vector<uint32_t>& stream)
      : mt_(mt), table_(table), stream_(stream) {}
  const SmbLevel* Table(int32_t) const { return table_.data(); }
  uint32_t Draw() {
    ++draws;
    return Ht1Random(mt_);
  }
  bool Fetch(int32_t n, uint32_t (&index)[4]) const {
    const uint32_t top = stream_[2 * n], bottom = stream_[2 * n + 1];
    index[0] = top >> 16, index[1] = top & 0xFFFF, index[2] = bottom >> 16, index[3] = bottom & 0xFFFF;
    return true;
  }
  int draws = 0;

 private:
  MersenneTwister& mt_;
  const std::vector<SmbLevel>& table_;
  const std::vector<uint32_t>& stream_;
};

struct GrayPlane {
  std::vector<SmbLevel> table = std::vector<SmbLevel>(65536, SmbLevel{0, 0, 0});
  std::vector<uint32_t> stream = std::vector<uint32_t>(256, 0);
  std::vector<int16_t> thresholds = std::vector<int16_t>(18, 4000);
  std::vector<int32_t> curve = std::vector<int32_t>(256, 1000);
  std::vector<int32_t> medium = std::vector<int32_t>(200, 9), small = std::vector<int32_t>(200, 9);
  std::vector<uint8_t> row0 = std::vector<uint8_t>(64, 0), row1 = std::vector<uint8_t>(64, 0);
  ZoneLayout zones{};
  MersenneTwister mt{};

  WalkPlane Plane(int32_t end) {
    zones = {{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, end, end, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
    WalkPlane p{};
    p.clipped = zones.zone;
    p.layout = zones.zone;
    p.zoneTable = 1;
    p.outRows[0] = row0.data();
    p.outRows[1] = row1.data();
    p.errorRows[0] = medium.data() + 30;
    p.errorRows[1] = small.data() + 30;
    p.curve = curve.data();
    p.thresholds = thresholds.data();
    p.matrixMask = 15;
    p.pixelCount = end;
    p.columnLimit = 120;
    return p;
  }
};

TEST(GrayFrame, APlaneWithoutBlocksStillDrawsAndFlushesAtTheLineStart) {
  GrayPlane g;
  MtSeed(5489u, g.mt);
  GraySource source(g.mt, g.table, g.stream);
  WalkPlaneBlocks<kGrayBodyHalf>(source, g.Plane(0));
  EXPECT_EQ(source.draws, 1);
  EXPECT_EQ(g.medium[30], 0);
  EXPECT_EQ(g.medium[31], 0);
  EXPECT_EQ(g.small[30], 0);
  EXPECT_EQ(g.small[31], 0);
  EXPECT_EQ(g.medium[32], 9);
}

TEST(GrayFrame, EmptyBlocksConsumeTwoNibblesEach) {
  GrayPlane g;
  MtSeed(5489u, g.mt);
  GraySource source(g.mt, g.table, g.stream);
  // 16 empty blocks are 32 stages, each of which shifts the random word right by 4 and draws a new
  // one when that leaves 0. The call draws once at its start. The first outputs of seed 5489,
  // 0xD091BB5C, 0x22AE9EF6, 0xE7E1FAEE, 0xD5C31F79 and 0x2082352C, all have eight hex digits, so
  // the start draw serves stages 1 to 7 and each later draw eight stages, from the stage that
  // made it: draws at the start and at stages 8, 16, 24 and 32, five in all.
  WalkPlaneBlocks<kGrayBodyHalf>(source, g.Plane(32));
  EXPECT_EQ(source.draws, 5);
  for (uint8_t b : g.row0) EXPECT_EQ(b, 0);
  // The pending cells go under the last block, at columns 30 and 31.
  EXPECT_EQ(g.small[30 + 30], 0);
  EXPECT_EQ(g.small[30 + 31], 0);
}

TEST(GrayFrame, AFullPlanePrintsLargeDotsEverywhere) {
  GrayPlane g;
  MtSeed(5489u, g.mt);
  for (SmbLevel& l : g.table) l = {4080, 4080, 4080};
  for (int16_t& t : g.thresholds) t = 0;
  for (uint32_t& w : g.stream) w = 0x12345678u;
  GraySource source(g.mt, g.table, g.stream);
  WalkPlaneBlocks<kGrayBodyHalf>(source, g.Plane(64));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g.row0[i] & g.row1[i], 0xFF) << i;
}

}  // namespace
}  // namespace korvane::imaging::diffusion
