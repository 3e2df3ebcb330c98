/*
 * Loads the colour table for a print mode and turns ink values and printed dots into comparable
 * shares. RgbTable drives the colour engine through create, load and info, and its record names
 * the dot-size table that DotSizes reads. Shares::Asked looks an ink value up in that table, while
 * Counted measures the same three shares on a printed page.
 */
#include "page_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "imaging/common/lut_resample.h"
#include "imaging/common/result_codes.h"

namespace korvane::testing {

using namespace korvane::imaging;

RgbTable::RgbTable(const imgdata_test::PrintMode& mode) {
  create_.modeNumber = mode.number;
  create_.mediaCode = imgdata_test::MediaCodes().front();
  create_.documentType = kDocumentType4;
  create_.resources = &resources_;
  band_.screenMode = 1;
  band_.modeNumber = mode.number;
  band_.pixelLayout = kLayoutXrgb4;
  band_.inkSystem = kInkEightInks;
  // The engines see the mode's own resolution; only the page is capped at 720.
  band_.resolutionX = mode.horizontal;
  band_.resolutionY = mode.vertical;
  band_.outBit = mode.bits;
  band_.pixelCount = 64;
  band_.version = kBandVersionStage;
  int32_t next = 0;
  EXPECT_EQ(ImgColourCreate(&create_, &band_, 0, &next, &colour_), kImgOk);
  // Each call stores the id of the following block in next, so the blocks load in the order the
  // engine asks for, two at most.
  for (int n = 0; n < 2 && next != kNoMoreBlocks; ++n)
    EXPECT_EQ(
        ImgColourLoadPacked(colour_, imgdata_test::ReadBlock(false, imgdata_test::Page::kRgb, next), &next),
        kImgOk);
  record_ = static_cast<const ColourInfoRecord*>(ImgColourGetInfo(colour_)->info);
}

RgbTable::~RgbTable() {
  EXPECT_EQ(ImgColourDestroy(colour_), kImgOk);
}

// Nodes lie in one run with the last axis fastest, and the one count n serves all three axes. With
// n = 9 and k = 2 the node is (2 * 9 + 2) * 9 + 2 = 182, which at 8 channels starts at byte 1456.
const uint8_t* RgbTable::Gray(int k) const {
  const int n = Points();
  return record_->gridData +
         static_cast<size_t>((k * n + k) * n + k) * static_cast<size_t>(record_->channels);
}

// The result holds knot indexes, not axis values; callers pass them to Axis or Gray.
std::vector<int> RgbTable::KnotsOnTheEngineGrid() const {
  std::vector<int> knots;
  for (int k = 0; k < Points(); ++k) {
    if (std::find(std::begin(kRgbNodeList), std::end(kRgbNodeList), Axis(k)) != std::end(kRgbNodeList))
      knots.push_back(k);
  }
  return knots;
}

LevelTable DotSizes(const RgbTable& table) {
  LevelTable levels{};
  CurveHeader header{};
  EXPECT_EQ(
      CurveReadTagged(
          levels, imgdata_test::ReadUnpacked(false, imgdata_test::Page::kRgb, table.record().smbId), header),
      kImgOk);
  return levels;
}

// The shares are cumulative, so they never rise from first to last. Levels of 1020, 2040 and 510
// give 3570 / 4080 = 0.875, 2550 / 4080 = 0.625 and 0.125.
Shares Shares::Asked(const LevelTable& dots, int inkValue) {
  const LevelTriple& level = dots[2 * static_cast<size_t>(inkValue)];
  return {{(level.first + level.second + level.third) / 4080.0, (level.second + level.third) / 4080.0,
           level.third / 4080.0}};
}

// x1 and y1 are exclusive, and the rectangle must hold at least one cell because its area is the
// divisor. If 100 cells hold 20, 20 and 10 dots of codes 1, 2 and 3, the shares are 0.5, 0.3 and
// 0.1.
Shares Counted(const inspect::Page& page, int ink, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int bits,
               const Shares& asked) {
  std::array<int64_t, 4> count{};
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      ++count[static_cast<size_t>(page.inks[static_cast<size_t>(ink)].Get(x, y))];
  const double share = 1.0 / static_cast<double>(int64_t{x1 - x0} * (y1 - y0));
  if (bits == 1) return {{asked.part[0], asked.part[1], static_cast<double>(count[1]) * share}};
  return {{static_cast<double>(count[1] + count[2] + count[3]) * share,
           static_cast<double>(count[2] + count[3]) * share, static_cast<double>(count[3]) * share}};
}

}  // namespace korvane::testing
