// A block's large dots placed by the four compares at once against the compares one by one, on
// random thresholds, levels and words, at every even place of a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/common/diffusion/walker.h"

namespace korvane::imaging::diffusion {
namespace {

TEST(LargeDots, AtOncePlacesWhatOneByOnePlaces) {
  std::mt19937 rng(77);
  // Thresholds over the whole int16 range and levels around them, a good share equal to them.
  std::uniform_int_distribution<int32_t> threshold(-32768, 32767), near(-3, 3), pick(0, 3);
  std::vector<int16_t> matrix(64);
  WalkPlane plane{};
  plane.thresholds = matrix.data();
  plane.matrixMask = static_cast<uint32_t>(matrix.size()) - 1;
  int placed = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    for (int16_t& t : matrix) t = static_cast<int16_t>(threshold(rng));
    const int32_t matrixPos = 4 * (trial % 16);
    SmbLevel level[4];
    for (int s = 0; s < 4; ++s) {
      // Matrix order is top left, bottom left, top right, bottom right.
      constexpr int kCell[4] = {0, 2, 1, 3};
      const int32_t t = matrix[matrixPos + kCell[s]];
      level[s].large = pick(rng) == 0 ? threshold(rng) : t + near(rng);
      level[s].medium = level[s].any = 0;
    }
    const int32_t left = 2 * (trial % 8);
    const uint32_t codeShift[4] = {
        static_cast<uint32_t>(kCodeShift[left]), static_cast<uint32_t>(kCodeShift[left + 1]),
        static_cast<uint32_t>(kCodeShift[left]), static_cast<uint32_t>(kCodeShift[left + 1])};
    const uint32_t before[2] = {static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng())};
    uint32_t one[2] = {before[0], before[1]};
    uint32_t all[2] = {before[0], before[1]};
    walk::PlaceLargeDots(plane, matrixPos, level, codeShift, one);
    walk::PlaceLargeDotsAtOnce(plane.thresholds + matrixPos, level, left, all);
    ASSERT_EQ(all[0], one[0]) << "trial " << trial;
    ASSERT_EQ(all[1], one[1]) << "trial " << trial;
    placed += one[0] != before[0] || one[1] != before[1];
  }
  // Both outcomes were reached often.
  EXPECT_GT(placed, 5000);
  EXPECT_LT(placed, 19000);
}

}  // namespace
}  // namespace korvane::imaging::diffusion
