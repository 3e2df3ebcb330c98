// The default tables a page is printed with, loaded as the module loads them, and the dots a
// printed page holds in a stretch of its image, for comparing the two.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/common/colour_info.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/handles.h"
#include "imaging/common/records.h"
#include "imgdata_fixture.h"
#include "inspect.h"

namespace korvane::testing {

// The colour table's channels (cyan, light cyan, magenta, light magenta, yellow, black, light black,
// light light black) as the printer's inks.
inline constexpr int kInkOfChannel[8] = {inspect::kCyan,         inspect::kLightCyan,      inspect::kMagenta,
                                         inspect::kLightMagenta, inspect::kYellow,         inspect::kBlack,
                                         inspect::kLightBlack,   inspect::kLightLightBlack};

// The RGB colour table that the module loads for a page in this mode on the default media.
class RgbTable {
 public:
  explicit RgbTable(const imgdata_test::PrintMode& mode);
  ~RgbTable();
  RgbTable(const RgbTable&) = delete;
  RgbTable& operator=(const RgbTable&) = delete;
  int Points() const { return record_->gridCounts[0]; }
  int Axis(int k) const { return record_->axisPoints[0][k]; }
  // The gray node (k, k, k).
  const uint8_t* Gray(int k) const;
  const imaging::ColourInfoRecord& record() const { return *record_; }
  // What the colour handle hands the halftone engine.
  const imaging::ColourResult* result() const { return imaging::ImgColourGetInfo(colour_); }
  // The table's gray knots that are also nodes of the grid the halftone engine looks its inks up
  // in: there every pixel of a flat patch asks for the knot's ink values.
  std::vector<int> KnotsOnTheEngineGrid() const;

 private:
  static constexpr int32_t kGamma = 180;
  imaging::ResourceDirectory resources_{1, {{imaging::kResGamma, &kGamma}}};
  imaging::EngineCreateRecord create_{};
  imaging::BandRecord band_{};
  imaging::ColourHandle* colour_ = nullptr;
  const imaging::ColourInfoRecord* record_ = nullptr;
};

// The dot-size table that the colour table names, as a second reader reads it.
imaging::LevelTable DotSizes(const RgbTable& table);

// Shares of the cells as the diffusion deals them: any dot, medium or larger, large.
struct Shares {
  std::array<double, 3> part{};
  // What an ink value asks for: the dot-size table's level of twice the value, on the 4080 scale.
  static Shares Asked(const imaging::LevelTable& dots, int inkValue);
};

// The shares of one ink's dots over a rectangle of printer dots. One bit a dot: the one size is
// code 1 and carries the large column, so the other two are left at what was asked.
Shares Counted(const inspect::Page& page, int ink, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int bits,
               const Shares& asked);

}  // namespace korvane::testing
