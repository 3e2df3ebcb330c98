// The calibration remap between the levels of a table: positions with a fraction are
// interpolated and rounded half up, and only the slots of the ink system's codes move.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/halftone1/ink_curves.h"

namespace korvane::imaging {
namespace {

TEST(InkCurves, FractionalPositionsInterpolateAndRoundHalfUp) {
  auto tables = std::make_unique<SmbTable[]>(kSmbSlots);
  for (int32_t s = 0; s < kSmbSlots; ++s) {
    for (int32_t i = 0; i < kSmbLevels; ++i) tables[s].zone[0][i] = {8 * i, 4 * i, i};
  }
  // A quarter step up, with 4 fraction bits: c[i] = 16 i + 4. Level 2i sits at 32 i + 8, half
  // way from level 2i to 2i + 1; level 2i + 1 at 32 i + 24, half way from 2i + 1 to 2i + 2.
  // Each value v gains (((v' - v) x 8 + 8) >> 4): 4 of 8, 2 of 4, and 1 of 1 (a half rounds up).
  std::vector<int32_t> quarter(256), identity(256);
  for (int32_t i = 0; i < 256; ++i) {
    quarter[static_cast<size_t>(i)] = 16 * i + 4;
    identity[static_cast<size_t>(i)] = 16 * i;
  }
  InkCurves curves{};
  curves.fractionBits = 4;
  for (int32_t code : {1, 2, 3, 0}) curves.curve[code] = identity.data();
  for (int32_t code : {8, 9, 10}) curves.curve[code] = quarter.data();
  // Ink system 7 prints codes 1, 2, 3, 0, 8, 9, 10: codes 8 to 10 move slots 4 to 6.
  ASSERT_EQ(Ht1ApplyInkCurves(tables.get(), curves, 7, 0, 0), 0);
  for (int32_t slot : {4, 5, 6}) {
    for (int32_t i : {0, 1, 100, 254}) {
      const SmbLevel& even = tables[slot].zone[0][2 * i];
      EXPECT_EQ(even.any, 16 * i + 4) << slot << " " << i;
      EXPECT_EQ(even.medium, 8 * i + 2);
      EXPECT_EQ(even.large, 2 * i + 1);
      const SmbLevel& odd = tables[slot].zone[0][2 * i + 1];
      EXPECT_EQ(odd.any, 16 * i + 12);
      EXPECT_EQ(odd.medium, 8 * i + 6);
      EXPECT_EQ(odd.large, 2 * i + 2);
    }
  }
  // Slot 7 has no code in ink system 7; slot 0 took the identity, which repeats level 510.
  EXPECT_EQ(tables[7].zone[0][511].large, 511);
  EXPECT_EQ(tables[0].zone[0][511].large, 510);
  EXPECT_EQ(tables[0].zone[0][300].large, 300);
  // A code of the set without a curve leaves every table as it was.
  curves.curve[9] = nullptr;
  EXPECT_EQ(Ht1ApplyInkCurves(tables.get(), curves, 7, 0, 0), 512);
  EXPECT_EQ(tables[4].zone[0][0].large, 1);
}

}  // namespace
}  // namespace korvane::imaging
