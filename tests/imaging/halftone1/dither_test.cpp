// The ordered dither of one plane, on a 2x2 matrix whose thresholds are picked so that every
// comparison of a block has a known outcome: which threshold goes with which pixel, strictness,
// the flat block of ink 0, a transition's weight, and where the codes land in the output bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/common/first_block.h"
#include "imaging/halftone1/dither.h"

namespace korvane::imaging {
namespace {

class Dither : public ::testing::Test {
 protected:
  Dither() : state_(std::make_unique<Kind1HalftoneState>()), table_(std::make_unique<SmbTable>()) {
    // Storage order of a block: top left, bottom left, top right, bottom right; the matrix is one
    // block, so every block of a run reads the same four thresholds.
    thresholds_ = {100, 300, 200, 400, 100, 300};
    state_->matrix.width = 2;
    state_->matrix.height = 2;
    state_->matrix.thresholds = thresholds_.data();
    // Ink 0 would place large dots everywhere, if it were looked up at all.
    for (SmbLevel* zone : {table_->zone[kZoneTableBorder], table_->zone[kZoneTableBody]})
      zone[0] = {4080, 4080, 4080};
    SmbLevel* body = table_->zone[kZoneTableBody];
    body[2] = {150, 50, 0};       // ink 1: threshold 100 gives a small dot
    body[4] = {500, 201, 200};    // ink 2: threshold 200 equals large, so a medium dot
    body[6] = {4080, 4080, 301};  // ink 3: threshold 300 gives a large dot
    body[8] = {400, 400, 400};    // ink 4: threshold 400 equals every value: nothing
    body[10] = {4080, 250, 150};  // ink 5
    for (auto& row : rows_) row.assign(8, 0xAA);
  }

  // Screens blocks over the body [0, count) from word position 0.
  void Run(int outBit, int32_t count, const std::vector<uint32_t>& levels, uint32_t detail) {
    Kind1HalftoneState& s = *state_;
    s.pixelCount = count;
    s.startBit = 0;
    s.zones = {};
    s.zones.zone[kBody] = {0, count, count, 1};
    levels_ = levels;
    detail_ = {detail, 0};
    const PlaneRun run = RunOver(s.zones);
    if (outBit == 2) {
      Ht1DitherPlane<2>(s, run);
    } else {
      Ht1DitherPlane<1>(s, run);
    }
  }

  // The plane's run over these zones: the body table, word position 0, the fixture's levels and
  // output rows, no error rows (the dither has none).
  PlaneRun RunOver(const ZoneLayout& zones) {
    return PlaneRun{&zones,
                    {0, 0},
                    table_.get(),
                    kZoneTableBody,
                    0,
                    -4,
                    levels_.data(),
                    detail_.data(),
                    {rows_[0].data(), rows_[1].data()},
                    nullptr,
                    nullptr};
  }

  std::unique_ptr<Kind1HalftoneState> state_;
  std::unique_ptr<SmbTable> table_;
  std::vector<int16_t> thresholds_;
  std::vector<uint32_t> levels_;
  std::vector<uint32_t> detail_;
  std::vector<uint8_t> rows_[2];
};

constexpr uint32_t Detailed(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
  return tl << 24 | tr << 16 | bl << 8 | br;
}

TEST_F(Dither, EachPixelMeetsItsOwnThreshold) {
  // A detailed block, a flat block of ink 0 and a flat block of ink 5.
  Run(2, 6, {Detailed(1, 2, 3, 4), 0, 5}, 0b001);
  // Row 0: 1 2 | 0 0 || 3 2 (ink 5: 100 < 150 large, 200 < 250 medium).
  EXPECT_EQ(rows_[0][0], 0x60);
  EXPECT_EQ(rows_[0][1], 0xE0);
  // Row 1: 3 0 | 0 0 || 1 1 (300 and 400 only below the any-dot 4080).
  EXPECT_EQ(rows_[1][0], 0xC0);
  EXPECT_EQ(rows_[1][1], 0x50);
  // ((6 mod 16) + 3) / 4 = 2 bytes of tail; the third byte is not the run's.
  EXPECT_EQ(rows_[0][2], 0xAA);
  EXPECT_EQ(rows_[1][2], 0xAA);
}

TEST_F(Dither, OneBitOutputComparesTheLargeAmountOnly) {
  Run(1, 6, {Detailed(1, 2, 3, 4), 0, 5}, 0b001);
  // Only the bottom left of the first block (300 < 301) and the top left of the third (100 < 150).
  EXPECT_EQ(rows_[0][0], 0x08);
  EXPECT_EQ(rows_[1][0], 0x80);
  EXPECT_EQ(rows_[0][1], 0xAA);  // ((6 mod 32) + 7) / 8 = 1 byte
  EXPECT_EQ(rows_[1][1], 0xAA);
}

TEST_F(Dither, FullWordsThenTheTail) {
  // 20 pixels: a full word of 16 after eight blocks, then ((20 mod 16) + 3) / 4 = 1 byte.
  Run(2, 20, std::vector<uint32_t>(10, 5), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rows_[0][i], 0xEE) << i;  // 3 2 3 2
    EXPECT_EQ(rows_[1][i], 0x55) << i;  // 1 1 1 1
  }
  EXPECT_EQ(rows_[0][4], 0xEE);  // pixels 16 to 19, two blocks
  EXPECT_EQ(rows_[1][4], 0x55);
  EXPECT_EQ(rows_[0][5], 0xAA);
  EXPECT_EQ(rows_[1][5], 0xAA);
}

TEST_F(Dither, TransitionBlendsByTheUnclippedStart) {
  // A left transition [10, 30) of length 20, clipped to the one block at 14: w = 4 x 32 / 20 = 6,
  // so each value is (border x 26 + body x 6) / 32: 3200 -> 600, 1600 -> 300, 800 -> 150.
  Kind1HalftoneState& s = *state_;
  s.pixelCount = 2;
  s.startBit = 0;
  s.zones = {};
  s.zones.zone[kLeftTransition] = {10, 30, 20, 0};
  ZoneLayout clipped{};
  clipped.zone[kLeftTransition] = {14, 16, 20, 0};
  table_->zone[kZoneTableBorder][2] = {0, 0, 0};
  table_->zone[kZoneTableBody][2] = {3200, 1600, 800};
  thresholds_ = {149, 599, 150, 600, 149, 599};
  s.matrix.thresholds = thresholds_.data();
  levels_ = {1};
  detail_ = {0, 0};
  Ht1DitherPlane<2>(s, RunOver(clipped));
  EXPECT_EQ(rows_[0][0], 0xE0);  // 149 < 150 large, 150 < 300 medium
  EXPECT_EQ(rows_[1][0], 0x40);  // 599 < 600 small, 600 nothing
  EXPECT_EQ(rows_[0][1], 0xAA);
}

TEST(FirstByte, MergeKeepsThePixelsBeforeTheStart) {
  // One pixel before the start: keep = 0xC0. With one line only row 0 is merged, but every word
  // of the form is cut to its low byte.
  std::vector<uint8_t> row(4 * 8, 0x80);
  uint8_t* outRows[2 * kMaxInks] = {};
  for (int k = 0; k < 4; ++k) outRows[2 * k] = outRows[2 * k + 1] = row.data() + 8 * k;
  uint32_t words[2 * kMaxInks];
  for (uint32_t& w : words) w = 0x123457FF;
  Ht1MergeFirstByte<2, 4>(outRows, 1, 1, words);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(words[2 * k], 0xBFu) << k;      // (0xFF & 0x3F) | (0x80 & 0xC0)
    EXPECT_EQ(words[2 * k + 1], 0xFFu) << k;  // not merged, cut
  }
  EXPECT_EQ(words[8], 0x123457FFu);  // beyond the four planes of the form
}

}  // namespace
}  // namespace korvane::imaging
