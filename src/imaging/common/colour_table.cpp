/*
 * Supports interpolation in a lookup table: one function picks the cube corners to blend and their
 * weights, the other tests whether a table's axes and channel count are usable.
 */
#include "imaging/common/colour_table.h"

#include <algorithm>

namespace korvane::imaging {

// Walks from corner 0 to corner 7, stepping the axis with the largest fraction first; each weight
// is the gap between neighbours in that order. With r = 8 and fractions 5, 2, 3 the corners are 0,
// 4, 5, 7 and the weights 3, 2, 1, 2.
Tetrahedron ChooseTetrahedron(int32_t f1, int32_t f2, int32_t f3, int32_t r) {
  // Corners as axis-step bit sets: 4 = axis 1, 2 = axis 2, 1 = axis 3.
  if (f1 >= f2 && f2 >= f3) return {{0, 4, 6, 7}, {r - f1, f1 - f2, f2 - f3, f3}};
  if (f1 >= f3 && f3 > f2) return {{0, 4, 5, 7}, {r - f1, f1 - f3, f3 - f2, f2}};
  if (f3 > f1 && f1 >= f2) return {{0, 1, 5, 7}, {r - f3, f3 - f1, f1 - f2, f2}};
  if (f2 > f1 && f1 >= f3) return {{0, 2, 6, 7}, {r - f2, f2 - f1, f1 - f3, f3}};
  if (f2 >= f3 && f3 > f1) return {{0, 2, 3, 7}, {r - f2, f2 - f3, f3 - f1, f1}};
  return {{0, 1, 3, 7}, {r - f3, f3 - f2, f2 - f1, f1}};
}

bool LutShapeIsValid(const ColourInfoRecord& record) {
  if (record.channels < 1 || record.channels > kMaxLutChannels) return false;
  const int32_t inputs = LutInputCount(record);
  if (record.gridCounts[3] < 1) return false;
  for (int axis = 0; axis < inputs; ++axis) {
    const int32_t n = record.gridCounts[axis];
    if (n < 2 || n > kMaxAxisPoints || n != record.gridCounts[0]) return false;
    const uint8_t* p = record.axisPoints[axis];
    if (p[0] != 0 || p[n - 1] != 255) return false;
    for (int i = 1; i < n; ++i) {
      if (p[i] <= p[i - 1]) return false;
    }
    if (inputs == 4 && !std::equal(p, p + n, record.axisPoints[0])) return false;
  }
  return true;
}

}  // namespace korvane::imaging
