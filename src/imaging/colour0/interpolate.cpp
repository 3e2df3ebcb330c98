// Integer interpolation through colour type 0's tables: tetrahedral on three inputs, and for
// four-input tables tetrahedral on the first three and linear on the fourth.
#include <algorithm>

#include "imaging/colour0/lut_tables.h"

namespace korvane::imaging {

namespace {

// A cube cell of a table: the grid offsets of its eight corners (in grid points) and the
// fractions of the three inputs scaled to the first axis' cell length r.
struct Cube {
  // Bit 2 of the corner number picks the upper point on the first axis, bit 1 on the second and
  // bit 0 on the third, so corner 5 is upper, lower, upper.
  int64_t corner[8];
  Tetrahedron tetra;
  int32_t r;
};

Cube CubeOf(const AxisCell& c1, const AxisCell& c2, const AxisCell& c3, const int32_t* counts,
            int32_t stride4, int32_t x1, int32_t x2, int32_t x3) {
  // The cell length must not be zero on any axis: the second and third lengths divide here, and
  // the callers divide their sums by r.
  const int32_t r = c1.hi - c1.lo;
  const int32_t f1 = x1 - c1.lo;
  // Cells of unequal length are brought to one scale so that the fractions can be compared. With r
  // = 32, an input of 40 in the cell 32 to 48 gives 8 * 32 / 16 = 16; the division truncates.
  const int32_t f2 = (x2 - c2.lo) * r / (c2.hi - c2.lo);
  const int32_t f3 = (x3 - c3.lo) * r / (c3.hi - c3.lo);
  Cube cube{};
  // The last axis varies fastest. Counts 9, 9, 9 with stride4 = 1 give steps of 1, 9 and 81 grid
  // points.
  const int64_t s3 = stride4;
  const int64_t s2 = s3 * counts[2];
  const int64_t s1 = s2 * counts[1];
  for (int k = 0; k < 8; ++k) {
    // A cell's index names its upper point, so index - 1 is the lower one and the corner bit steps
    // up from it.
    cube.corner[k] = (c1.index - 1 + (k >> 2 & 1)) * s1 + (c2.index - 1 + (k >> 1 & 1)) * s2 +
                     (c3.index - 1 + (k & 1)) * s3;
  }
  cube.tetra = ChooseTetrahedron(f1, f2, f3, r);
  cube.r = r;
  return cube;
}

template <typename Point>
Cube LocateCube(const Point* p1, const Point* p2, const Point* p3, const int32_t* counts, int32_t stride4,
                int32_t x1, int32_t x2, int32_t x3) {
  return CubeOf(FindCell(p1, counts[0], x1), FindCell(p2, counts[1], x2), FindCell(p3, counts[2], x3), counts,
                stride4, x1, x2, x3);
}

// The weighted sum of one channel over the cube's tetrahedron, grid point offset `layer` added.
int64_t TetraSum(const Cube& cube, const uint8_t* grid, int32_t channels, int64_t layer, int32_t channel) {
  int64_t sum = 0;
  for (int k = 0; k < 4; ++k) {
    // Offsets count grid points, and each point holds one byte per channel side by side, hence the
    // factor channels before the channel is added.
    sum += int64_t{cube.tetra.weight[k]} *
           grid[(cube.corner[cube.tetra.corner[k]] + layer) * channels + channel];
  }
  return sum;
}

}  // namespace

void Clr0Interpolate3(const Type0ColourContext& context, int32_t count, const uint8_t* pixels, uint8_t* out) {
  const ColourInfoRecord& record = *context.info;
  const PixelLayout& layout = context.layout;
  const int32_t channels = record.channels;
  // For a long run, every pixel byte's cell on each axis is found once, rather than per pixel; a
  // few pixels search their axes themselves.
  const bool tabled = count > 256;
  AxisCell cells[3][256];
  // A short run leaves the cell table unfilled; the choice of cube below then never reads it.
  for (int32_t a = 0; a < 3 && tabled; ++a) {
    for (int32_t v = 0; v < 256; ++v) cells[a][v] = FindCell(record.axisPoints[a], record.gridCounts[a], v);
  }
  const auto& points = record.axisPoints;
  for (int32_t n = 0; n < count; ++n) {
    const uint8_t* pixel = pixels + int64_t{n} * layout.bytesPerPixel;
    // The layout says which byte of a pixel feeds which axis, so any byte order works without
    // rearranging the pixels.
    const int32_t x1 = pixel[layout.axisOffset[0]], x2 = pixel[layout.axisOffset[1]],
                  x3 = pixel[layout.axisOffset[2]];
    const Cube cube = tabled ? CubeOf(cells[0][x1], cells[1][x2], cells[2][x3], record.gridCounts,
                                      record.gridCounts[3], x1, x2, x3)
                             : LocateCube(points[0], points[1], points[2], record.gridCounts,
                                          record.gridCounts[3], x1, x2, x3);
    for (int32_t c = 0; c < channels; ++c) {
      // The weights are in units of r, so dividing by r brings the sum back to a byte, rounded
      // down.
      out[int64_t{n} * channels + c] =
          static_cast<uint8_t>(TetraSum(cube, record.gridData, channels, 0, c) / cube.r);
    }
  }
}

void Clr0Interpolate4(const ColourInfoRecord& record, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                      uint8_t* out) {
  const Cube cube = LocateCube(record.axisPoints[0], record.axisPoints[1], record.axisPoints[2],
                               record.gridCounts, record.gridCounts[3], a1, a2, a3);
  const AxisCell c4 = FindCell(record.axisPoints[3], record.gridCounts[3], a4);
  const int64_t f4 = a4 - c4.lo;
  const int64_t r4 = c4.hi - c4.lo;
  for (int32_t c = 0; c < record.channels; ++c) {
    // The fourth axis is the innermost, so its lower and upper points are neighbouring layers of
    // the same cube.
    const int64_t lower = TetraSum(cube, record.gridData, record.channels, c4.index - 1, c);
    const int64_t upper = TetraSum(cube, record.gridData, record.channels, c4.index, c);
    // Dividing once by both scales loses less than rounding each layer first. In a fourth cell of
    // 0 to 64, an input of 16 weighs the upper layer 16 and the lower 48.
    out[c] = static_cast<uint8_t>((f4 * upper + (r4 - f4) * lower) / (r4 * cube.r));
  }
}

// Works in place on four-byte pixels: bytes 1 to 3 are the inputs and are replaced by the first
// three channels, while byte 0 stays as it is. The table needs at least three channels, which
// Clr0ReadClut checks.
void Clr0InterpolateClut(uint8_t* pixels, int32_t count, const ClutRecord& clut) {
  for (int32_t n = 0; n < count; ++n) {
    uint8_t* pixel = pixels + int64_t{n} * 4;
    const Cube cube = LocateCube(clut.points[0], clut.points[1], clut.points[2], clut.counts, 1, pixel[1],
                                 pixel[2], pixel[3]);
    uint8_t result[3];
    for (int c = 0; c < 3; ++c) {
      result[c] = static_cast<uint8_t>(TetraSum(cube, clut.grid, clut.channels, 0, c) / cube.r);
    }
    std::copy(result, result + 3, pixel + 1);
  }
}

void Clr0BuildGrayRamp(const Type0ColourContext& context) {
  ColourInfoRecord& record = *context.info;
  const int32_t black = context.blackChannel;
  uint8_t values[kMaxLutChannels];
  if (LutInputCount(record) == 3) {
    // The copy changes only the layout, to suit the four-byte pixel built below; its info pointer
    // still leads to the same record and tables.
    Type0ColourContext local = context;
    local.layout = {4, {1, 2, 3}};
    for (int g = 0; g < 256; ++g) {
      const uint8_t pixel[4] = {0, static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)};
      Clr0Interpolate3(local, 1, pixel, values);
      record.grayRamp[g] = values[black];
    }
    // The loop stops before 255, so only that last level may keep the extreme value: 255 for type
    // 0, 0 for the others. Lower levels are moved one step away from it.
    for (int g = 0; g < 255; ++g) {
      if (record.lutType == 0 && record.grayRamp[g] == 255) record.grayRamp[g] = 254;
      if (record.lutType != 0 && record.grayRamp[g] == 0) record.grayRamp[g] = 1;
    }
    return;
  }
  // With the other inputs at 0 the fourth input runs against the gray level, so the ramp is filled
  // backwards: input 0 gives entry 255 and input 255 gives entry 0.
  for (int g = 0; g < 256; ++g) {
    Clr0Interpolate4(record, 0, 0, 0, g, values);
    record.grayRamp[255 - g] = values[black];
  }
}

}  // namespace korvane::imaging
