// The ordered dither over long random runs against a plain model of it written pixel by pixel:
// every pixel's code from its own threshold and amounts, placed at its own bit of the output. The
// runs start anywhere in a word, carry pending bits, and cross a border, a transition and the
// body, so that whole words, the blocks before and after them and the blended zones all show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/common/zones.h"
#include "imaging/halftone1/dither.h"

namespace korvane::imaging {
namespace {

struct Random {
  uint32_t seed;
  uint32_t Next() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
};

struct Case {
  int outBit;
  int32_t border;      // pixels of left border
  int32_t transition;  // pixels of left transition
  int32_t body;        // pixels of body
  int32_t pixelIndex;  // where in its word the first block's left pixel sits
};

// The code of one pixel: the largest dot whose cumulative amount lies above the threshold.
int CodeOf(int outBit, int32_t t, const SmbLevel& l) {
  if (outBit == 1) return t < l.large ? 1 : 0;
  if (t < l.large) return 3;
  if (t < l.medium) return 2;
  return t < l.any ? 1 : 0;
}

// One block in detailOdds is detailed; rare ones leave whole words of flat blocks, with a
// detailed block now and then anywhere in a word and in the detail row's words.
void RunCase(const Case& c, uint32_t seed, int32_t detailOdds) {
  Random rnd{seed};
  const int32_t wordPixels = 32 / c.outBit;
  const int32_t perByte = 8 / c.outBit;
  const int32_t count = c.border + c.transition + c.body;
  const int32_t blocks = count / 2;

  auto state = std::make_unique<Kind1HalftoneState>();
  auto table = std::make_unique<SmbTable>();
  for (int32_t z : {kZoneTableBorder, kZoneTableBody}) {
    for (SmbLevel& l : table->zone[z]) {
      l = {rnd.Below(4400), rnd.Below(4400), rnd.Below(4400)};
    }
  }
  std::vector<int16_t> thresholds(256);
  for (int16_t& t : thresholds) t = static_cast<int16_t>(rnd.Below(4200));
  state->matrix.width = 16;
  state->matrix.height = 16;
  state->matrix.thresholds = thresholds.data();
  state->pixelCount = count;
  state->startBit = c.pixelIndex;
  state->zones = {};
  state->zones.zone[kLeftBorder] = {0, c.border, c.border, 1};
  state->zones.zone[kLeftTransition] = {c.border, c.border + c.transition, c.transition, 0};
  state->zones.zone[kBody] = {c.border + c.transition, count, c.body, 1};

  std::vector<uint32_t> levels(static_cast<size_t>(blocks));
  std::vector<uint32_t> details(static_cast<size_t>(blocks / 32 + 1), 0);
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t pick = rnd.Below(detailOdds);
    if (pick == 0) {
      levels[b] = rnd.Next();
      details[b >> 5] |= 1u << (b & 31);
    } else {
      // Flat: ink 0 places nothing; a value past 255 is held to 255.
      levels[b] = pick % 3 == 1 ? 0 : static_cast<uint32_t>(rnd.Below(300));
    }
  }
  const uint32_t pending[2] = {rnd.Next(), rnd.Next()};
  const int32_t matrixPos = 4 * rnd.Below(64) - 4;

  std::vector<uint8_t> rows[2];
  for (auto& row : rows) row.assign(static_cast<size_t>(count / perByte + 12), 0xAA);
  PlaneRun run{&state->zones,
               {pending[0], pending[1]},
               table.get(),
               kZoneTableBody,
               c.pixelIndex,
               matrixPos,
               levels.data(),
               details.data(),
               {rows[0].data(), rows[1].data()},
               nullptr,
               nullptr};
  if (c.outBit == 2) {
    Ht1DitherPlane<2>(*state, run);
  } else {
    Ht1DitherPlane<1>(*state, run);
  }

  // The model: each pixel's code at its place counted from the start of the first word.
  const int32_t span = c.pixelIndex + count;
  std::vector<int> codes[2];
  for (auto& row : codes) row.assign(static_cast<size_t>(span), 0);
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t x = 2 * b;
    int32_t first = kZoneTableBody, second = kZoneTableBody, w = 0;
    if (x < c.border) {
      first = second = kZoneTableBorder;
    } else if (x < c.border + c.transition) {
      first = kZoneTableBorder;
      w = (x - c.border) * 32 / c.transition;
    }
    auto level = [&](uint32_t ink) {
      const SmbLevel& p = table->zone[first][2 * ink];
      return first == second ? p : Ht1BlendLevel(p, table->zone[second][2 * ink], w);
    };
    const bool detailed = (details[b >> 5] >> (b & 31) & 1) != 0;
    const uint32_t word = levels[b];
    if (!detailed && word == 0) continue;
    const uint32_t flat = std::min<uint32_t>(word, 255);
    // Top left, top right, bottom left, bottom right.
    const uint32_t ink[4] = {detailed ? word >> 24 : flat, detailed ? (word >> 16) & 0xFF : flat,
                             detailed ? (word >> 8) & 0xFF : flat, detailed ? word & 0xFF : flat};
    // The matrix's four samples of the block: top left, bottom left, top right, bottom right.
    const int32_t p = (matrixPos + 4 * (b + 1)) & 255;
    const int16_t* t = thresholds.data() + p;
    const size_t at = static_cast<size_t>(c.pixelIndex + x);
    codes[0][at] = CodeOf(c.outBit, t[0], level(ink[0]));
    codes[0][at + 1] = CodeOf(c.outBit, t[2], level(ink[1]));
    codes[1][at] = CodeOf(c.outBit, t[1], level(ink[2]));
    codes[1][at + 1] = CodeOf(c.outBit, t[3], level(ink[3]));
  }
  // Whole words are written; of the last partial word, the bytes that hold its pixels.
  const int32_t wholeBytes = span / wordPixels * 4;
  const int32_t written = wholeBytes + (span % wordPixels + perByte - 1) / perByte;
  for (int r = 0; r < 2; ++r) {
    std::vector<uint8_t> expected(rows[r].size(), 0xAA);
    for (int32_t k = 0; k < written; ++k) {
      uint32_t byte = k < 4 ? (pending[r] >> (8 * k)) & 0xFF : 0;
      for (int32_t i = 0; i < perByte; ++i) {
        const int32_t pixel = k * perByte + i;
        if (pixel < span) byte |= static_cast<uint32_t>(codes[r][pixel]) << (8 - c.outBit * (i + 1));
      }
      expected[k] = static_cast<uint8_t>(byte);
    }
    EXPECT_EQ(rows[r], expected) << "row " << r;
  }
}

TEST(DitherWalk, LongRandomRunsAgreeWithThePixelByPixelModel) {
  const Case cases[] = {
      {2, 0, 0, 400, 0},  {2, 0, 0, 402, 6},   {2, 0, 0, 30, 2},    {2, 0, 0, 14, 0},
      {2, 4, 10, 300, 0}, {2, 6, 20, 322, 10}, {2, 18, 14, 96, 14}, {1, 0, 0, 800, 0},
      {1, 0, 0, 642, 6},  {1, 0, 0, 30, 0},    {1, 8, 22, 500, 30}, {1, 34, 40, 62, 2},
  };
  uint32_t seed = 0x2545F491u;
  for (const Case& c : cases) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE(::testing::Message()
                   << c.outBit << "-bit, border " << c.border << ", transition " << c.transition << ", body "
                   << c.body << ", from pixel " << c.pixelIndex << ", trial " << trial);
      RunCase(c, seed += 0x9E3779B9u, trial % 2 == 0 ? 4 : 40);
    }
  }
}

}  // namespace
}  // namespace korvane::imaging
