#include "imaging/common/mersenne_twister.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvane::imaging {
namespace {

// The first outputs of the reference generator's published test run (init_by_array with this key).
TEST(MersenneTwister, MatchesThePublishedSequence) {
  auto mt = std::make_unique<MersenneTwister>();
  MtSeedByArray(kHt1SeedKey, 4, *mt);
  const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  for (uint32_t value : expected) EXPECT_EQ(MtNext(*mt), value);
}

// The reference default seeding: the 10,000th output of seed 5489 is 4123659995.
TEST(MersenneTwister, UnseededGeneratorSeedsWithTheDefault) {
  auto mt = std::make_unique<MersenneTwister>();
  MtReset(*mt);
  EXPECT_EQ(MtNext(*mt), 3499211612u);  // first output of seed 5489
  for (int i = 1; i < 9999; ++i) MtNext(*mt);
  EXPECT_EQ(MtNext(*mt), 4123659995u);
}

// A draw of 0 steps once, to 17 x 0 - 1 = 2^32 - 1; a large draw is taken as it is.
TEST(MersenneTwister, RandomStartLiftsSmallDraws) {
  auto mt = std::make_unique<MersenneTwister>();
  MtSeedByArray(kHt1SeedKey, 4, *mt);
  EXPECT_EQ(Ht1RandomStart(*mt), 1067595299u);
  mt->state[mt->next] = 0;  // tempering maps 0 to 0
  EXPECT_EQ(Ht1RandomStart(*mt), 4294967295u);
}

}  // namespace
}  // namespace korvane::imaging
