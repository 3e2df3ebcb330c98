// Every spread and every filter hands on the whole of each residual but for the rounding of the
// shifts, which is what makes a mistyped shift in a table show.
#include <gtest/gtest.h>

#include <string>

#include "imaging/halftone1/diffusion/kind1_bodies.h"
#include "imaging/type7/kind2_bodies.h"

namespace korvane::imaging::diffusion {
namespace {

struct NamedBody {
  const char* name;
  const Body& body;
};

const NamedBody kBodies[] = {{"wide", kBodyWide},
                             {"half 4", kBodyHalf<true>},
                             {"half 8", kBodyHalf<false>},
                             {"square 4", kBodySquare<true>},
                             {"square 8", kBodySquare<false>},
                             {"tall", kBodyTall},
                             {"half 1-bit", kBodyHalfOneBit},
                             {"gray half", kGrayBodyHalf},
                             {"gray square", kGrayBodySquare},
                             {"gray half 1-bit", kGrayBodyHalfOneBit}};

void ExpectWhole(const Spread& s, int64_t whole, const std::string& where) {
  EXPECT_EQ(WeightOf(s, 0), whole) << where;
  for (int from = 1; from < 4; ++from) EXPECT_EQ(WeightOf(s, from), 0) << where;
}

TEST(ShareWeights, EverySpreadHandsOnTheWholeSum) {
  for (const NamedBody& b : kBodies) {
    ExpectWhole(*b.body.passOn, kWholeResidual, std::string(b.name) + " pass-on");
    for (int i = 0; i < CaseCount(b.body); ++i) {
      const Case& c = b.body.cases[i];
      const std::string where = std::string(b.name) + " case up to " + std::to_string(c.upTo);
      if (c.kind == CaseKind::kLight) {
        // The 4:1 screen's heaviest light column hands on 63/64, as it was tuned.
        const int64_t whole = c.spread == &kWideDot640 ? kWholeResidual * 63 / 64 : kWholeResidual;
        ExpectWhole(*c.spread, whole, where);
        ExpectWhole(*c.spreadAtTopLeft, c.spreadAtTopLeft == &kWideDot640 ? whole : kWholeResidual, where);
      } else if (c.pretestSpread != nullptr) {
        ExpectWhole(*c.pretestSpread, kWholeResidual, where + " unit test");
      }
    }
  }
}

TEST(ShareWeights, EveryFilterHandsOnEachResidualWhole) {
  for (const NamedBody& b : kBodies) {
    for (int i = 0; i < CaseCount(b.body); ++i) {
      const Case& c = b.body.cases[i];
      if (c.kind != CaseKind::kRange) continue;
      for (int v = 0; v < 3; ++v)
        for (int from = 0; from < 4; ++from)
          EXPECT_EQ(WeightOf(c.filter->variant[v], from), kWholeResidual)
              << b.name << " range up to " << c.upTo << " variant " << v << " residual e" << from;
    }
  }
}

// The weights themselves are only as good as their arithmetic: a worked example.
TEST(ShareWeights, WeightsCountEachTermOnce) {
  constexpr Share s = ((e >> 3) + (e >> 5)) >> 2;
  EXPECT_EQ(WeightOf(s, 0), kWholeResidual * 5 / 128);
  constexpr Share d = (e2 >> 2) - (e2 >> 5);
  EXPECT_EQ(WeightOf(d, 2), kWholeResidual * 7 / 32);
  EXPECT_EQ(WeightOf(d, 0), 0);
}

}  // namespace
}  // namespace korvane::imaging::diffusion
