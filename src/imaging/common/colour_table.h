// What the colour engine's interpolation and the table resampler share: the shape check of a
// colour table and the tetrahedron that a point picks inside a cube cell.
#pragma once

#include <cstdint>

#include "imaging/common/colour_info.h"

namespace korvane::imaging {

// The tetrahedron of a cube cell: four corners (each a bit set of axis steps: 4 axis 1, 2 axis 2,
// 1 axis 3) and their weights, which sum to r.
struct Tetrahedron {
  int corner[4];
  int32_t weight[4];
};
Tetrahedron ChooseTetrahedron(int32_t f1, int32_t f2, int32_t f3, int32_t r);

// Checks a table's shape: equal axes of 2 to 64 points that rise strictly from 0 to 255, 1 to 16
// channels, and a four-input table's equal point lists.
bool LutShapeIsValid(const ColourInfoRecord& record);

}  // namespace korvane::imaging
