// Every body's block sums fall into the cases its screen was designed with: each bound belongs to
// the case below it and the next sum to the case above, the light cases come first, and each range
// gates its jitter by the history window (and random bits) it was tuned with.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/common/diffusion/stage.h"
#include "imaging/halftone1/diffusion/kind1_bodies.h"

namespace korvane::imaging::diffusion {
namespace {

struct RangeWindow {
  uint32_t mask[4];
  Gate gate;
};

struct Expected {
  const char* name;
  const Body& body;
  int (*caseOf)(int32_t);
  std::vector<int32_t> bounds;  // the upper bound of every case, lightest first
  int lightCases;
  std::vector<RangeWindow> ranges;
};

constexpr RangeWindow W(uint32_t m0, uint32_t m1, uint32_t m2, uint32_t m3, Gate g = Gate::kHistory) {
  return {{m0, m1, m2, m3}, g};
}

const RangeWindow kNear = W(0x1F, 0x3F, 0x4F, 0xCF);
const RangeWindow kTwo = W(0x11, 0x22, 0x44, 0x88);
const RangeWindow kThreeTop = W(0x111, 0x22, 0x44, 0x88);
const RangeWindow kThree = W(0x111, 0x222, 0x444, 0x888);
const RangeWindow kPairs = W(0x333, 0x222, 0x444, 0x888);
const RangeWindow kPairsFive = W(0x33333, 0x222, 0x444, 0x88888);

std::vector<Expected> Bodies() {
  const Gate r6 = Gate::kHistoryAndR6;
  return {
      {"wide",
       kBodyWide,
       &CaseOf<kBodyWide>,
       {64, 128, 192, 256, 320, 448, 640, 1472, 1792, 2880, 5440, 11520, 16319},
       7,
       {kNear, kNear, kNear, kNear, kTwo, kNear}},
      {"half 8",
       kBodyHalf<false>,
       &CaseOf<kBodyHalf<false>>,
       {64, 128, 320, 576, 832, 1600, 2560, 3072, 6528, 11520, 16319},
       4,
       {kPairs, kPairsFive, kPairs, kThree, kThreeTop, kTwo, kThreeTop}},
      {"half 4",
       kBodyHalf<true>,
       &CaseOf<kBodyHalf<true>>,
       {64, 128, 320, 576, 832, 1600, 2560, 3072, 6528, 11520, 16319},
       4,
       {W(0x11111, 0x22222, 0x44444, 0x88888, r6), W(0x33333, 0x222, 0x444, 0x88888, r6),
        W(0x333, 0x222, 0x444, 0x888, r6), W(0x111, 0x222, 0x444, 0x888, r6), kThreeTop, kTwo, kThreeTop}},
      {"square 8",
       kBodySquare<false>,
       &CaseOf<kBodySquare<false>>,
       {64, 128, 384, 576, 768, 1536, 3392, 6528, 10240, 16319},
       5,
       {kPairs, kThree, kThreeTop, kTwo, kThreeTop}},
      {"square 4",
       kBodySquare<true>,
       &CaseOf<kBodySquare<true>>,
       {64, 128, 384, 576, 768, 1536, 3392, 6528, 10240, 16319},
       5,
       {W(0x33333, 0x222, 0x444, 0x88888, r6), W(0x111, 0x222, 0x444, 0x888, r6), kThreeTop, kTwo,
        kThreeTop}},
      {"tall",
       kBodyTall,
       &CaseOf<kBodyTall>,
       {128, 384, 832, 1280, 2048, 2688, 6528, 11520, 16319},
       3,
       {W(0x111, 0x222, 0x444, 0x888, r6), W(0x111, 0x222, 0x444, 0x888, r6),
        W(0x111, 0x222, 0x444, 0x888, Gate::kHistoryAndRC), kTwo, kTwo, kTwo}},
      {"half 1-bit",
       kBodyHalfOneBit,
       &CaseOf<kBodyHalfOneBit>,
       {64, 128, 320, 575, 832, 1600, 2560, 3072, 6528, 11520, 16319},
       4,
       {kPairs, kPairsFive, kPairs, kThree, kThreeTop, kTwo, kThreeTop}},
  };
}

TEST(CaseBounds, EachBoundBelongsToTheCaseBelow) {
  for (const Expected& x : Bodies()) {
    ASSERT_EQ(CaseCount(x.body), static_cast<int>(x.bounds.size())) << x.name;
    for (int i = 0; i < static_cast<int>(x.bounds.size()); ++i) {
      EXPECT_EQ(x.caseOf(x.bounds[i]), i) << x.name << " at " << x.bounds[i];
      if (i > 0) {
        EXPECT_EQ(x.caseOf(x.bounds[i - 1] + 1), i) << x.name << " at " << x.bounds[i - 1] + 1;
      }
      EXPECT_EQ(x.body.cases[i].kind == CaseKind::kLight, i < x.lightCases) << x.name << " case " << i;
    }
    EXPECT_EQ(x.caseOf(1), 0) << x.name;
  }
}

// The case is read from a table by the sum's step of 64 and one compare; every sum, and those that
// only broken dot tables could give, finds the case that the written bounds give it.
TEST(CaseBounds, EverySumFindsTheCaseOfItsBounds) {
  for (const Expected& x : Bodies()) {
    const int last = static_cast<int>(x.bounds.size()) - 1;
    int mismatches = 0;
    for (int32_t P = -300; P <= 17000; ++P) {
      int expected = 0;
      while (expected < last && P > x.bounds[static_cast<size_t>(expected)]) ++expected;
      if (x.caseOf(P) != expected && ++mismatches <= 5) ADD_FAILURE() << x.name << " at " << P;
    }
    EXPECT_EQ(mismatches, 0) << x.name;
  }
}

TEST(CaseBounds, EachRangeGatesItsJitterByItsWindow) {
  for (const Expected& x : Bodies()) {
    ASSERT_EQ(static_cast<int>(x.ranges.size()), CaseCount(x.body) - x.lightCases) << x.name;
    for (int i = 0; i < static_cast<int>(x.ranges.size()); ++i) {
      const Case& c = x.body.cases[x.lightCases + i];
      for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(c.mask[s], x.ranges[i].mask[s]) << x.name << " range " << i << " sub-pixel " << s;
        EXPECT_EQ(c.gate[s], x.ranges[i].gate) << x.name << " range " << i << " sub-pixel " << s;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::imaging::diffusion
