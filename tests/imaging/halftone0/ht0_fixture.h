// Small kind-0 jobs built in memory: a gray colour table, a block-id list, a dither matrix and a
// dot-level block, and a runner that screens flat patches and counts the dot codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/common/colour_info.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/records.h"
#include "support/blocks.h"

namespace korvane::imaging::test {

// A three-input gray table with 17 knots (0, 16, ..., 240, 255) whose black channel (code 0) holds
// the knot's own position on the gray diagonal.
struct GrayTable {
  GrayTable();
  ColourInfoRecord info{};
  std::vector<uint8_t> grid;
};

BandRecord GrayBand(int32_t h, int32_t v, int32_t outBits, int32_t width);

using test_support::BlockIds;
// A plain-form matrix of side 64 holding every value 0 to 4095 once, well scattered.
using test_support::ScatteredMatrix;
// A tagged dot-level block of 256 points.
inline std::vector<uint8_t> Type3Levels(const std::function<LevelTriple(int)>& point) {
  return test_support::SharedLevels(point);
}
// A type-2 block whose black table holds `values` 16-bit values per point.
std::vector<uint8_t> Type2Levels(const std::function<LevelTriple(int)>& point, int values);

struct Coverage {
  std::array<double, 4> share{};  // of each dot code
};

// Creates kind 0 for the band and table, loads ids, matrix and levels, screens `lines` lines of the
// flat level v and counts the codes. Fails the test on any engine error.
struct Ht0Job {
  BandRecord band;
  ColourInfoRecord info;
  void* context = nullptr;
  Ht0Job(const BandRecord& band, const ColourInfoRecord& info, const std::vector<uint8_t>& levels);
  ~Ht0Job();
  Coverage Flat(uint8_t v, int lines);
};

}  // namespace korvane::imaging::test
