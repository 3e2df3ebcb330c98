// The main table's interpolation, which finds each axis cell from a table made once for the run,
// against the clut interpolation, which searches the axis for every pixel: the same tetrahedra on
// random grids with uneven axes, for every byte value on each axis and random pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/colour0/lut_tables.h"
#include "imaging/colour0/type0_context.h"

namespace korvane::imaging {
namespace {

TEST(InterpolationCells, TheMainTableAgreesWithThePerPixelSearchOnRandomGrids) {
  uint32_t seed = 2024;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE(trial);
    ColourInfoRecord info{};
    ClutRecord clut{};
    int32_t counts[3];
    for (int a = 0; a < 3; ++a) {
      // Strictly increasing points from 0 to 255, some cells wide and some one value apart.
      counts[a] = 2 + static_cast<int32_t>(next() % 20);
      std::vector<int32_t> points{0, 255};
      while (static_cast<int32_t>(points.size()) < counts[a]) {
        const int32_t p = 1 + static_cast<int32_t>(next() % 254);
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
      }
      std::sort(points.begin(), points.end());
      info.gridCounts[a] = counts[a];
      clut.counts[a] = counts[a];
      for (int32_t i = 0; i < counts[a]; ++i) {
        info.axisPoints[a][i] = static_cast<uint8_t>(points[i]);
        clut.points[a][i] = points[i];
      }
    }
    info.gridCounts[3] = 1;
    info.channels = 3;
    std::vector<uint8_t> grid(static_cast<size_t>(counts[0] * counts[1] * counts[2] * 3));
    for (uint8_t& g : grid) g = static_cast<uint8_t>(next());
    info.gridData = grid.data();
    clut.grid = grid.data();
    clut.channels = 3;

    // Every value on each axis with the others random, then random pixels.
    std::vector<uint8_t> pixels;
    for (int a = 0; a < 3; ++a) {
      for (int v = 0; v < 256; ++v) {
        uint8_t p[4] = {0, static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                        static_cast<uint8_t>(next())};
        p[1 + a] = static_cast<uint8_t>(v);
        pixels.insert(pixels.end(), p, p + 4);
      }
    }
    for (int n = 0; n < 2000; ++n) {
      for (int k = 0; k < 4; ++k) pixels.push_back(static_cast<uint8_t>(next()));
    }
    const auto count = static_cast<int32_t>(pixels.size() / 4);
    Type0ColourContext context{};
    context.info = &info;
    context.layout = {4, {1, 2, 3}};
    std::vector<uint8_t> out(static_cast<size_t>(count) * 3);
    Clr0Interpolate3(context, count, pixels.data(), out.data());
    std::vector<uint8_t> expected = pixels;
    Clr0InterpolateClut(expected.data(), count, clut);
    for (int32_t n = 0; n < count; ++n) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(out[static_cast<size_t>(n) * 3 + c], expected[static_cast<size_t>(n) * 4 + 1 + c])
            << "pixel " << n << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace korvane::imaging
