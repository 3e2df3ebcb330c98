// The block conversion's flat test and channel means, which take all channels of a block at once,
// against the rule written out channel by channel on random blocks, most of them near the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "imaging/halftone1/convert_blocks_impl.h"

namespace korvane::imaging {
namespace {

template <bool Cmyk>
void CompareOnRandomBlocks() {
  constexpr int32_t kChannels = Cmyk ? 4 : 3;
  constexpr int32_t kFirst = Cmyk ? 0 : 1;
  uint32_t seed = Cmyk ? 99u : 7u;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  int flat = 0;
  for (int trial = 0; trial < 200000; ++trial) {
    uint8_t px[4][4];
    // A base colour and three others within about the limit of it; the unused byte of an RGB
    // pixel takes any value.
    for (int32_t c = 0; c < 4; ++c) px[0][c] = static_cast<uint8_t>(next());
    for (int32_t j = 1; j < 4; ++j) {
      for (int32_t c = 0; c < 4; ++c) {
        const int32_t spread = trial % 3 == 0 ? 256 : trial % 3 == 1 ? 20 : 30;
        const int32_t v = px[0][c] + static_cast<int32_t>(next() % (2 * spread + 1)) - spread;
        px[j][c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
    }
    const convert::BlockPixels pixels{{px[0], px[1], px[2], px[3]}, {0, 0, 0, 0}};
    const auto values = convert::ValuesOf<Cmyk>(pixels);

    bool expectFlat = true;
    int32_t mean[4] = {};
    for (int32_t c = 0; c < kChannels; ++c) {
      const int32_t tl = px[0][kFirst + c], tr = px[1][kFirst + c];
      const int32_t bl = px[2][kFirst + c], br = px[3][kFirst + c];
      expectFlat =
          expectFlat && std::abs(tl - br) <= 25 && std::abs(tr - tl) <= 25 && std::abs(tr - bl) <= 25;
      mean[c] = (tl + tr + bl + br) / 4;
      for (int32_t j = 0; j < 4; ++j) ASSERT_EQ(values.At(j, c), px[j][kFirst + c]) << trial;
    }
    ASSERT_EQ(convert::IsFlat<Cmyk>(values), expectFlat) << "trial " << trial;
    flat += expectFlat;
    int32_t means[4] = {};
    convert::MeansOf<Cmyk>(values, means);
    for (int32_t c = 0; c < kChannels; ++c)
      ASSERT_EQ(means[c], mean[c]) << "trial " << trial << " channel " << c;
  }
  // Both answers came up often.
  EXPECT_GT(flat, 20000);
  EXPECT_LT(flat, 180000);
}

TEST(ConvertKernels, FlatTestAndMeansAgreeWithTheRuleChannelByChannel) {
  CompareOnRandomBlocks<false>();
  CompareOnRandomBlocks<true>();
}

}  // namespace
}  // namespace korvane::imaging
