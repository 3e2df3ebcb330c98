#include "imaging/common/lut_resample.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/common/colour_table.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {

const uint8_t kRgbNodeList[kRgbNodes] = {0,   5,   10,  15,  20,  24,  28,  32,  37,  41,  45,  49,  54,
                                         58,  62,  66,  71,  75,  79,  83,  88,  92,  96,  100, 105, 109,
                                         113, 117, 122, 126, 130, 134, 139, 143, 147, 151, 156, 160, 164,
                                         168, 173, 177, 181, 185, 190, 194, 198, 202, 207, 211, 215, 219,
                                         223, 227, 231, 234, 237, 240, 243, 246, 249, 251, 253, 255};
const uint8_t kCmykNodeList[kCmykNodes] = {0,   4,   9,   15,  21,  28,  36,  44,  53,  61,  70,
                                           78,  87,  95,  104, 112, 121, 129, 138, 146, 155, 164,
                                           173, 182, 191, 200, 209, 218, 227, 236, 245, 255};

namespace {

// Where each input value falls among a table's old axis points (all axes alike).
struct CellTable {
  int32_t cell[256];
  int32_t weight[256];  // RGB form: the 7-bit position within the cell, 128 at the cell's end
  int32_t offset[256];  // CMYK form: v - p[c] and the cell's length
  int32_t length[256];
  int32_t n;
  int32_t channels;
  const uint8_t* grid;
};

void BuildCells(const ColourInfoRecord& record, CellTable& cells) {
  const uint8_t* p = record.axisPoints[0];
  const int32_t n = record.gridCounts[0];
  int32_t c = 0;
  for (int32_t v = 0; v < 256; ++v) {
    while (c < n - 2 && v >= p[c + 1]) ++c;
    const int32_t length = p[c + 1] - p[c];
    cells.cell[v] = c;
    cells.offset[v] = v - p[c];
    cells.length[v] = length;
    cells.weight[v] = v == 255 ? 128 : ((v - p[c]) * 128 + length / 2) / length;
  }
  cells.n = n;
  cells.channels = record.channels;
  cells.grid = record.gridData;
}

// The density-corrected transfer domain: Fw maps a byte into it, back() returns.
struct Transfer {
  int32_t forward[256];
  int32_t base[256];
  int32_t delta[256];
  uint8_t Back(int64_t s) const {
    const int64_t k = s >> 15;
    return static_cast<uint8_t>(((((s >> 7) & 255) * delta[k] >> 8) + base[k] + 16) >> 5);
  }
};

uint64_t TransferValue(uint64_t x, uint64_t black, uint64_t white) {
  return 65280 * x / ((black - white) * (8160 - x) / 100 * (8160 - x) / 8160 + 8160 * white / 100);
}

// The back mapping indexes its tables by s >> 15, which stays within 0 to 255 only when the white
// density is at least 100; below that the table is outside the format.
int BuildTransfer(const ColourInfoRecord& record, Transfer& transfer) {
  const int64_t black = record.densityBlack, white = record.densityWhite;
  if (black < white || white < 100) return kImgBadData;
  const auto c = static_cast<uint64_t>(black), b = static_cast<uint64_t>(white);
  for (uint64_t i = 0; i < 256; ++i) transfer.forward[i] = static_cast<int32_t>(TransferValue(32 * i, c, b));
  const uint64_t top = TransferValue(8160, c, b);
  uint64_t x = 0;
  for (uint64_t k = 0; k < 256; ++k) {
    const uint64_t goal = std::min<uint64_t>(top, 256 * k);
    while (TransferValue(x, c, b) < goal) {
      if (++x > 8160) return kImgBadData;
    }
    transfer.base[k] = static_cast<int32_t>(x);
  }
  for (int k = 0; k < 255; ++k) transfer.delta[k] = transfer.base[k + 1] - transfer.base[k];
  transfer.delta[255] = 0;
  return kImgOk;
}

// A value that should have been 0 but came out as 1 leaves a stray dot in channels 0, 2 and 5 of
// tables with light inks.
void ClearStrayOnes(uint8_t* node, int32_t channels) {
  if (channels <= 5) return;
  for (const int c : {0, 2, 5}) {
    if (node[c] == 1) node[c] = 0;
  }
}

void Resample3(uint8_t* destination, const CellTable& cells, const Transfer& transfer, const uint8_t* nodes,
               int32_t count) {
  const int32_t n = cells.n;
  const int32_t channels = cells.channels;
  int64_t out = 0;
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = 0; j < count; ++j) {
      for (int32_t k = 0; k < count; ++k, out += channels) {
        const uint8_t v[3] = {nodes[i], nodes[j], nodes[k]};
        const Tetrahedron t =
            ChooseTetrahedron(cells.weight[v[0]], cells.weight[v[1]], cells.weight[v[2]], 128);
        int64_t corner[4];
        for (int q = 0; q < 4; ++q) {
          const int bits = t.corner[q];
          corner[q] =
              ((int64_t{cells.cell[v[0]] + (bits >> 2 & 1)} * n + cells.cell[v[1]] + (bits >> 1 & 1)) * n +
               cells.cell[v[2]] + (bits & 1)) *
              channels;
        }
        for (int32_t c = 0; c < channels; ++c) {
          int64_t s = 0;
          for (int q = 0; q < 4; ++q) s += int64_t{t.weight[q]} * transfer.forward[cells.grid[corner[q] + c]];
          destination[out + c] = transfer.Back(s);
        }
        ClearStrayOnes(destination + out, channels);
      }
    }
  }
}

// The tetrahedron's weighted sum of one grid point along the fourth axis, every channel: the
// corners are the first three axes' corner offsets moved to that point.
void CornerSums(const CellTable& cells, const Transfer& transfer, const Tetrahedron& t,
                const int64_t (&cornerFirst)[4], int32_t point, int64_t* sums) {
  const int32_t channels = cells.channels;
  const uint8_t* corner[4];
  for (int q = 0; q < 4; ++q) corner[q] = cells.grid + (cornerFirst[q] + point) * channels;
  for (int32_t c = 0; c < channels; ++c) {
    int64_t s = 0;
    for (int q = 0; q < 4; ++q) s += int64_t{t.weight[q]} * transfer.forward[corner[q][c]];
    sums[c] = s;
  }
}

void Resample4(uint8_t* destination, const CellTable& cells, const Transfer& transfer,
               const int32_t (&positions)[4][kCmykNodes]) {
  const int32_t n = cells.n;
  const int32_t channels = cells.channels;
  const int64_t stride[4] = {int64_t{n} * n * n, int64_t{n} * n, n, 1};
  int64_t out = 0;
  int32_t at[4];
  for (at[0] = 0; at[0] < kCmykNodes; ++at[0]) {
    for (at[1] = 0; at[1] < kCmykNodes; ++at[1]) {
      for (at[2] = 0; at[2] < kCmykNodes; ++at[2]) {
        // What the first three axes give holds for every node along the fourth: the cells, the
        // tetrahedron and the corners' offsets without the fourth axis's cell.
        int32_t v[4];
        bool stretchedFirst = false;
        int64_t overshootFirst = 0;
        for (int a = 0; a < 3; ++a) {
          const int32_t x = positions[a][at[a]];
          stretchedFirst = stretchedFirst || x >= 256;
          if (x > 255) overshootFirst += int64_t{x - 255} * (x - 255);
          v[a] = std::min(x, 255);
        }
        const int32_t l = cells.length[v[0]];
        const int32_t f1 = cells.offset[v[0]];
        const int32_t f2 = cells.offset[v[1]] * l / cells.length[v[1]];
        const int32_t f3 = cells.offset[v[2]] * l / cells.length[v[2]];
        const Tetrahedron t = ChooseTetrahedron(f1, f2, f3, l);
        int64_t cornerFirst[4];
        for (int q = 0; q < 4; ++q) {
          const int bits = t.corner[q];
          cornerFirst[q] = (cells.cell[v[0]] + (bits >> 2 & 1)) * stride[0] +
                           (cells.cell[v[1]] + (bits >> 1 & 1)) * stride[1] +
                           (cells.cell[v[2]] + (bits & 1)) * stride[2];
        }
        // A node along the fourth axis blends the tetrahedron's sums at the two grid points of
        // its cell. There are fewer points than nodes, and the nodes rise along the axis, so a
        // point's sums serve every node of its cells: the next cell's lower point is this one's
        // upper.
        int64_t sumArea[2][kMaxLutChannels];
        int64_t* lower = sumArea[0];
        int64_t* upper = sumArea[1];
        int32_t lowerPoint = -1;  // none yet
        for (at[3] = 0; at[3] < kCmykNodes; ++at[3], out += channels) {
          const int32_t x = positions[3][at[3]];
          const bool stretched = stretchedFirst || x >= 256;
          int64_t overshoot = overshootFirst;
          if (x > 255) overshoot += int64_t{x - 255} * (x - 255);
          v[3] = std::min(x, 255);
          const int64_t e = cells.offset[v[3]];
          const int64_t f = cells.length[v[3]];
          const int32_t point = cells.cell[v[3]];
          if (point != lowerPoint) {
            if (lowerPoint >= 0 && point == lowerPoint + 1) {
              std::swap(lower, upper);
            } else {
              CornerSums(cells, transfer, t, cornerFirst, point, lower);
            }
            CornerSums(cells, transfer, t, cornerFirst, point + 1, upper);
            lowerPoint = point;
          }
          uint8_t* node = destination + out;
          for (int32_t c = 0; c < channels; ++c) {
            const int64_t s = (e * upper[c] + (f - e) * lower[c]) / (int64_t{l} * f);
            node[c] = transfer.Back(s << 7);
          }
          if (stretched) {
            // Past the end of an axis the table cannot say more; push the dark inks further, by
            // how far the node lies beyond the corner.
            const double boost = static_cast<double>(IntegerSqrt(overshoot)) / 255.0 + 1.0;
            for (int32_t c = 0; c < channels; ++c) {
              if (channels == 4 || c == 0 || c == 2 || c == 4 || c == 5) {
                node[c] = static_cast<uint8_t>(std::min<int64_t>(255, static_cast<int64_t>(node[c] * boost)));
              }
            }
          }
          ClearStrayOnes(node, channels);
        }
      }
    }
  }
}

// The gray curve, where the table has one, decides the diagonal of a three-input table.
int ApplyGrayCurve(uint8_t* destination, const ColourInfoRecord& record, const Transfer& transfer,
                   const uint8_t* nodes, int32_t count) {
  const GrayCurveRecord* curve = record.grayCurve;
  if (curve == nullptr) return kImgOk;
  if (curve->kind != 8 || curve->values == nullptr || curve->levelCount < 1) return kImgBadData;
  const int32_t q = curve->channelCount;
  const int32_t channels = std::min(q, record.channels);
  for (int32_t i = 0; i < curve->levelCount * q; ++i) {
    if (curve->values[i] > 255) return kImgBadData;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = nodes[i];
    int32_t j = 0;
    while (j < curve->levelCount - 1 && curve->levels[j] < v) ++j;
    uint8_t* node = destination + ((int64_t{i} * count + i) * count + i) * record.channels;
    const uint16_t* value = curve->values;
    for (int32_t c = 0; c < channels; ++c) {
      if (v == curve->levels[j] || j == 0 || curve->levels[j] < v) {
        node[c] = static_cast<uint8_t>(value[j * q + c]);
        continue;
      }
      const int64_t lo = curve->levels[j - 1], hi = curve->levels[j];
      const int64_t s = ((v - lo) * transfer.forward[value[j * q + c]] +
                         (hi - v) * transfer.forward[value[(j - 1) * q + c]]) /
                        (hi - lo);
      node[c] = transfer.Back(s << 7);
    }
  }
  return kImgOk;
}

int LutResample(uint8_t* destination, const ColourInfoRecord& record, const CellTable& cells,
                const uint8_t* nodes, int32_t count) {
  if (record.channels != cells.channels || record.densityBlack < record.densityWhite) return kImgBadData;
  ImgBuffer transferArea;
  if (const int r = transferArea.Allocate(sizeof(Transfer), false); r != kImgOk) return r;
  Transfer& transfer = *transferArea.As<Transfer>();
  if (const int r = BuildTransfer(record, transfer); r != kImgOk) return r;
  // The gray curve lies along the gray diagonal of a three-input table; a four-input table has no
  // such diagonal, so a curve it carries is left unused.
  if (LutInputCount(record) == 3) {
    Resample3(destination, cells, transfer, nodes, count);
    if (const int r = ApplyGrayCurve(destination, record, transfer, nodes, count); r != kImgOk) return r;
  } else {
    // A scale below 0 (a density offset under -100) would put nodes before the table's first
    // point, where it has no cell; they take the first point, as nodes past the last take the last.
    int32_t positions[4][kCmykNodes];
    for (int a = 0; a < 4; ++a) {
      for (int32_t i = 0; i < count; ++i) {
        const auto position =
            static_cast<int32_t>(static_cast<double>(record.axisScales[a]) * nodes[i] + 0.5);
        positions[a][i] = std::max(position, 0);
      }
    }
    Resample4(destination, cells, transfer, positions);
  }
  return transferArea.Release();
}

int Regrid(ColourInfoRecord& record, uint8_t* destination, int32_t inputs, const uint8_t* nodes,
           int32_t count) {
  if (LutInputCount(record) != inputs) return kImgWrongAxes;
  if (destination == nullptr || record.gridData == nullptr || !LutShapeIsValid(record)) return kImgBadData;
  ImgBuffer cellArea;
  if (const int r = cellArea.Allocate(sizeof(CellTable), false); r != kImgOk) return r;
  CellTable& cells = *cellArea.As<CellTable>();
  BuildCells(record, cells);
  for (int a = 0; a < inputs; ++a) {
    record.gridCounts[a] = count;
    std::copy(nodes, nodes + count, record.axisPoints[a]);
  }
  if (const int r = LutResample(destination, record, cells, nodes, count); r != kImgOk) return r;
  return cellArea.Release();
}

}  // namespace

int LutRegridRgb(ColourInfoRecord& record, uint8_t* destination) {
  return Regrid(record, destination, 3, kRgbNodeList, kRgbNodes);
}

int LutRegridCmyk(ColourInfoRecord& record, uint8_t* destination) {
  return Regrid(record, destination, 4, kCmykNodeList, kCmykNodes);
}

int LutRegridPacked(const ColourInfoRecord& source, const ColourInfoRecord& target, uint32_t* words) {
  if (source.channels != 4 || source.gridData == nullptr || words == nullptr || !LutShapeIsValid(source)) {
    return kImgBadData;
  }
  ImgBuffer cellArea;
  if (const int r = cellArea.Allocate(sizeof(CellTable), false); r != kImgOk) return r;
  CellTable& cells = *cellArea.As<CellTable>();
  BuildCells(source, cells);
  const int32_t n = cells.n;
  const int32_t* counts = target.gridCounts;
  int64_t out = 0;
  for (int32_t i = 0; i < counts[0]; ++i) {
    for (int32_t j = 0; j < counts[1]; ++j) {
      for (int32_t k = 0; k < counts[2]; ++k, ++out) {
        const uint8_t v[3] = {target.axisPoints[0][i], target.axisPoints[1][j], target.axisPoints[2][k]};
        const Tetrahedron t =
            ChooseTetrahedron(cells.weight[v[0]], cells.weight[v[1]], cells.weight[v[2]], 128);
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c) {
          int64_t s = 0;
          for (int q = 0; q < 4; ++q) {
            const int bits = t.corner[q];
            const int64_t point =
                (int64_t{cells.cell[v[0]] + (bits >> 2 & 1)} * n + cells.cell[v[1]] + (bits >> 1 & 1)) * n +
                cells.cell[v[2]] + (bits & 1);
            s += int64_t{t.weight[q]} * cells.grid[point * 4 + c];
          }
          word |= static_cast<uint32_t>((s + 64) >> 7) << (8 * c);
        }
        words[out] = word;
      }
    }
  }
  return cellArea.Release();
}

int64_t IntegerSqrt(int64_t a) {
  if (a <= 0) return 0;
  int64_t r = std::max<int64_t>(a, 1);
  for (;;) {
    const int64_t next = (r + a / r) / 2;
    if (next >= r) return r;
    r = next;
  }
}

const int32_t* LutFindTableEntry(const int32_t* table, size_t tableInts, int32_t key) {
  if (table == nullptr) return nullptr;
  for (size_t pair = 0; pair < 17; ++pair) {
    const size_t at = 1 + 2 * pair;
    if (at + 1 >= tableInts) return nullptr;
    if (table[at] != key && table[at] != 12) continue;
    const int64_t index = table[at + 1];
    if (index < 0) return nullptr;
    const uint64_t entry = 35 + static_cast<uint64_t>(index) * 4115;
    return entry + 4115 <= tableInts ? table + entry : nullptr;
  }
  return nullptr;
}

}  // namespace korvane::imaging
