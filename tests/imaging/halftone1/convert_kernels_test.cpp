// The block conversion's flat test, channel means and smoothing test, which take all channels of
// a block at once, against the rules written out channel by channel on random blocks, most of
// them near the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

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

// The smoothing's closeness of a block's top left to the last flat block's: within 8 in every
// channel, 20 in the third (blue, or yellow).
template <bool Cmyk>
void CompareClosenessOnRandomPixels() {
  constexpr int32_t kChannels = Cmyk ? 4 : 3;
  constexpr int32_t kFirst = Cmyk ? 0 : 1;
  uint32_t seed = Cmyk ? 5u : 3u;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  int close = 0;
  for (int trial = 0; trial < 200000; ++trial) {
    uint8_t now[4], last[4];
    for (int32_t k = 0; k < 4; ++k) {
      now[k] = static_cast<uint8_t>(next());
      const int32_t spread = trial % 2 == 0 ? 10 : 23;
      last[k] = static_cast<uint8_t>(
          std::clamp(now[k] + static_cast<int32_t>(next() % (2 * spread + 1)) - spread, 0, 255));
    }
    bool expected = true;
    for (int32_t c = 0; c < kChannels; ++c) {
      expected = expected && std::abs(now[kFirst + c] - last[kFirst + c]) <= (c == 2 ? 20 : 8);
    }
    auto word = [](const uint8_t(&p)[4]) {
      return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    };
    ASSERT_EQ(convert::CloseToTheLast<Cmyk>(word(now), word(last)), expected) << "trial " << trial;
    close += expected;
  }
  EXPECT_GT(close, 20000);
  EXPECT_LT(close, 180000);
}

// The byte means of two nodes (rounded down) and of the smoothing (rounded by the block's bit),
// sixteen bytes at a time, against floor((a + b + r) / 2) byte by byte; sums that are odd and
// bytes near 0 and 255 come up often.
TEST(ConvertKernels, InkMeansAgreeWithTheRuleByteByByte) {
  uint32_t seed = 17;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int trial = 0; trial < 100000; ++trial) {
    alignas(16) uint8_t a[16], b[16], out[16];
    for (int32_t k = 0; k < 16; ++k) {
      const uint32_t pick = next();
      a[k] = static_cast<uint8_t>(pick % 4 == 0 ? 255 - pick % 3 : pick >> 4);
      b[k] = static_cast<uint8_t>(pick % 5 == 0 ? next() % 3 : next());
    }
    const uint32_t r = trial & 1;
    const __m128i mean = convert::MeanInks(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(b)),
                                           _mm_set1_epi8(static_cast<char>(1 - r)));
    _mm_store_si128(reinterpret_cast<__m128i*>(out), mean);
    for (int32_t k = 0; k < 16; ++k)
      ASSERT_EQ(out[k], (a[k] + b[k] + r) / 2) << "trial " << trial << " byte " << k << " r " << r;
  }
}

// The byte the smoothing leaves alone is plane 2's, wherever the group keeps it.
template <int InkCount>
void KeptByteIsPlaneTwos(uint32_t word0, uint32_t word1) {
  const convert::Smoothing<Ht1Group<2, 0, InkCount>, true> smoothing;
  uint32_t words[2];
  convert::StoreInks(smoothing.keep, words);
  int32_t ink[InkCount];
  Ht1NodeInks<InkCount>(words, ink);
  for (int32_t k = 0; k < InkCount; ++k) EXPECT_EQ(ink[k], k == 2 ? 255 : 0) << InkCount << " " << k;
  EXPECT_EQ(words[0], word0);
  EXPECT_EQ(words[1], word1);
}

TEST(ConvertKernels, SmoothingKeepsPlaneTwo) {
  KeptByteIsPlaneTwos<8>(0, 0x00FF0000u);
  KeptByteIsPlaneTwos<4>(0x0000FF00u, 0);
}

// Four flat blocks' level words stored a plane at a time agree with each block's own words, for
// random ink bytes of 8 and 4 inks; the words around the four stay as they were.
template <int32_t Inks>
void FourFlatBlocksStoreEachBlocksWords() {
  uint32_t seed = 23 + Inks;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int trial = 0; trial < 2000; ++trial) {
    __m128i ink[4];
    for (__m128i& v : ink) {
      const uint32_t low = next() << 8 ^ next(), high = next() << 8 ^ next();
      v = _mm_setr_epi32(static_cast<int32_t>(low), static_cast<int32_t>(Inks == 8 ? high : 0), 0, 0);
    }
    const int32_t n = static_cast<int32_t>(next() % 5);
    uint32_t rowWords[Inks][12];
    uint32_t* rows[Inks];
    for (int32_t k = 0; k < Inks; ++k) {
      std::fill(std::begin(rowWords[k]), std::end(rowWords[k]), 0xA5A5A5A5u);
      rows[k] = rowWords[k];
    }
    convert::StoreFlatLevels<Inks>(ink, rows, n);
    for (int32_t j = 0; j < 4; ++j) {
      uint32_t level[8];
      convert::FlatLevels<Inks>(ink[j], level);
      for (int32_t k = 0; k < Inks; ++k)
        ASSERT_EQ(rowWords[k][n + j], level[k])
            << Inks << " inks, trial " << trial << " block " << j << " plane " << k;
    }
    for (int32_t k = 0; k < Inks; ++k) {
      for (int32_t i = 0; i < 12; ++i) {
        if (i < n || i >= n + 4) {
          ASSERT_EQ(rowWords[k][i], 0xA5A5A5A5u) << Inks << " inks, trial " << trial;
        }
      }
    }
  }
}

TEST(ConvertKernels, FourFlatBlocksStoreEachBlocksWords) {
  FourFlatBlocksStoreEachBlocksWords<8>();
  FourFlatBlocksStoreEachBlocksWords<4>();
}

TEST(ConvertKernels, SmoothingClosenessAgreesWithTheRuleChannelByChannel) {
  CompareClosenessOnRandomPixels<false>();
  CompareClosenessOnRandomPixels<true>();
}

TEST(ConvertKernels, FlatTestAndMeansAgreeWithTheRuleChannelByChannel) {
  CompareOnRandomBlocks<false>();
  CompareOnRandomBlocks<true>();
}

}  // namespace
}  // namespace korvane::imaging
