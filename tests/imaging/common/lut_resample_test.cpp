#include "imaging/common/lut_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "imaging/common/colour_table.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// A record over a grid owned by the test.
struct Table {
  Table(int inputs, std::vector<uint8_t> points, int channels,
        const std::function<uint8_t(int, int)>& value) {
    const int n = static_cast<int>(points.size());
    int nodes = 1;
    for (int a = 0; a < inputs; ++a) nodes *= n;
    grid.resize(size_t(nodes) * channels);
    for (int p = 0; p < nodes; ++p) {
      for (int c = 0; c < channels; ++c) grid[size_t(p) * channels + c] = value(p, c);
    }
    record.channels = channels;
    record.densityBlack = record.densityWhite = 100;
    record.gridData = grid.data();
    for (int a = 0; a < 4; ++a) {
      record.gridCounts[a] = a < inputs ? n : 1;
      if (a < inputs) std::copy(points.begin(), points.end(), record.axisPoints[a]);
      record.axisScales[a] = 1.0f;
    }
  }
  std::vector<uint8_t> grid;
  ColourInfoRecord record{};
};

TEST(LutResample, OldGridPointsThatAreNodesAreReproduced) {
  // 130 is node 30 of the 64-node list; 16 channels of 27 nodes carry every byte value but 1.
  auto value = [](int p, int c) {
    const int v = (p * 16 + c) % 256;
    return static_cast<uint8_t>(v == 1 ? 2 : v);
  };
  for (const int black : {100, 160}) {
    Table table(3, {0, 130, 255}, 16, value);
    table.record.densityBlack = black;
    std::vector<uint8_t> out(size_t(64) * 64 * 64 * 16);
    ASSERT_EQ(LutRegridRgb(table.record, out.data()), kImgOk);
    EXPECT_EQ(table.record.gridCounts[0], 64);
    EXPECT_EQ(table.record.axisPoints[2][30], 130);
    const int old[3] = {0, 30, 63};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
          const size_t node = (size_t(old[i]) * 64 + old[j]) * 64 + old[k];
          for (int c = 0; c < 16; ++c) {
            ASSERT_EQ(out[node * 16 + c], value((i * 3 + j) * 3 + k, c)) << black << " " << node << " " << c;
          }
        }
      }
    }
  }
}

TEST(LutResample, StrayOnesOfTheLightInksBecomeZero) {
  // Channels 0 and 1 are 2 at black and 0 elsewhere; at node 23 (value 100) the diagonal weight
  // 50 of 128 leaves back(78 x 512) = (32 + 7 + 16) >> 5 = 1.
  Table table(3, {0, 255}, 8, [](int p, int c) { return static_cast<uint8_t>(p == 0 && c < 2 ? 2 : 0); });
  std::vector<uint8_t> out(size_t(64) * 64 * 64 * 8);
  ASSERT_EQ(LutRegridRgb(table.record, out.data()), kImgOk);
  const size_t node = (size_t(23) * 64 + 23) * 64 + 23;
  EXPECT_EQ(out[node * 8 + 0], 0);
  EXPECT_EQ(out[node * 8 + 1], 1);
}

TEST(LutResample, AxisScalesStretchTheLastCmykNodes) {
  Table table(4, {0, 255}, 4, [](int, int) { return uint8_t{100}; });
  std::vector<uint8_t> out(size_t(32) * 32 * 32 * 32 * 4);
  ASSERT_EQ(LutRegridCmyk(table.record, out.data()), kImgOk);
  for (size_t n = 0; n < out.size(); n += 4099) ASSERT_EQ(out[n], 100) << n;

  Table scaled(4, {0, 255}, 4, [](int, int) { return uint8_t{100}; });
  for (float& s : scaled.record.axisScales) s = 1.1f;
  ASSERT_EQ(LutRegridCmyk(scaled.record, out.data()), kImgOk);
  auto at = [&](int a, int b, int c, int d) { return out[((((size_t(a) * 32 + b) * 32 + c) * 32 + d)) * 4]; };
  EXPECT_EQ(at(28, 0, 0, 0), 100);     // 227 scales to 250: inside the table
  EXPECT_EQ(at(29, 0, 0, 0), 101);     // 236 scales to 260: G = 5, 100 x (5 / 255 + 1)
  EXPECT_EQ(at(31, 31, 31, 31), 120);  // 281 on every axis: G = 52, 100 x 1.2039
}

// An option byte of -101 or less gives axis scales below 0 ((d + 100) x 0.01). No node may then
// fall before the table's first point: a node whose position comes out negative is read at 0, as a
// scale of exactly 0 (option byte -100) reads every node there.
TEST(LutResample, AxisScalesBelowZeroReadTheFirstPoint) {
  // Two points per axis; each corner carries its own bytes, so a node read elsewhere shows.
  auto corner = [](int p, int c) { return static_cast<uint8_t>(10 + 16 * p + c); };
  const size_t nodes = size_t(32) * 32 * 32 * 32;
  auto at = [](const std::vector<uint8_t>& out, int a, int b, int c, int d, int ch) {
    return out[((((size_t(a) * 32 + b) * 32 + c) * 32 + d)) * 4 + ch];
  };
  for (const float scale : {-0.28f, -0.01f}) {
    SCOPED_TRACE(scale);
    Table table(4, {0, 255}, 4, corner);
    for (float& s : table.record.axisScales) s = scale;
    std::vector<uint8_t> out(nodes * 4);
    ASSERT_EQ(LutRegridCmyk(table.record, out.data()), kImgOk);
    // Every node is the table's first point: corner 0's bytes.
    for (size_t n = 0; n < nodes; n += 997) {
      for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(out[n * 4 + ch], corner(0, ch)) << n;
    }
    EXPECT_EQ(at(out, 31, 31, 31, 31, 3), corner(0, 3));
  }
  // One axis below zero and the others at 1.0: that axis collapses onto its first point, so the
  // result is the unscaled table's layer 0 repeated along it.
  Table plain(4, {0, 255}, 4, corner);
  std::vector<uint8_t> unscaled(nodes * 4);
  ASSERT_EQ(LutRegridCmyk(plain.record, unscaled.data()), kImgOk);
  Table oneAxis(4, {0, 255}, 4, corner);
  oneAxis.record.axisScales[0] = -0.28f;
  std::vector<uint8_t> out(nodes * 4);
  ASSERT_EQ(LutRegridCmyk(oneAxis.record, out.data()), kImgOk);
  for (int a : {0, 1, 17, 31}) {
    for (int b : {0, 9, 31}) {
      for (int d : {0, 20, 31}) {
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_EQ(at(out, a, b, 31 - b, d, ch), at(unscaled, 0, b, 31 - b, d, ch))
              << a << " " << b << " " << d;
      }
    }
  }
  // The last nodes of the unscaled table are the far corner (p = 15), untouched by any stretch.
  EXPECT_EQ(at(unscaled, 31, 31, 31, 31, 0), corner(15, 0));
}

// The four-input resample written node by node: each node's tetrahedron, its eight corners' values
// in the density-corrected domain, the blend along the fourth axis, the way back, the stretch and
// the stray ones, nothing shared between nodes.
std::vector<uint8_t> PlainCmykNodes(const ColourInfoRecord& r, const std::vector<std::array<int, 3>>& lines) {
  const int n = r.gridCounts[0];
  const uint8_t* p = r.axisPoints[0];
  auto cell = [&](int v) {
    int c = 0;
    while (c < n - 2 && v >= p[c + 1]) ++c;
    return c;
  };
  const uint64_t black = r.densityBlack, white = r.densityWhite;
  auto transfer = [&](uint64_t x) {
    return 65280 * x / ((black - white) * (8160 - x) / 100 * (8160 - x) / 8160 + 8160 * white / 100);
  };
  int64_t base[257];
  for (int k = 0; k < 256; ++k) {
    int64_t x = 0;
    while (transfer(x) < std::min<uint64_t>(transfer(8160), 256 * k)) ++x;
    base[k] = x;
  }
  base[256] = base[255];  // delta 255 is 0
  auto back = [&](int64_t s) {
    const int64_t k = s >> 8;
    return static_cast<uint8_t>((((s & 255) * (base[k + 1] - base[k]) >> 8) + base[k] + 16) >> 5);
  };
  const int ch = r.channels;
  std::vector<uint8_t> out;
  for (const auto& line : lines) {
    for (int d = 0; d < kCmykNodes; ++d) {
      const int at[4] = {line[0], line[1], line[2], d};
      int v[4];
      bool stretched = false;
      int64_t overshoot = 0;
      for (int a = 0; a < 4; ++a) {
        const int x = std::max(static_cast<int>(double{r.axisScales[a]} * kCmykNodeList[at[a]] + 0.5), 0);
        stretched = stretched || x > 255;
        if (x > 255) overshoot += int64_t{x - 255} * (x - 255);
        v[a] = std::min(x, 255);
      }
      auto offset = [&](int a) { return v[a] - p[cell(v[a])]; };
      auto length = [&](int a) { return p[cell(v[a]) + 1] - p[cell(v[a])]; };
      const int l = length(0);
      const Tetrahedron t =
          ChooseTetrahedron(offset(0), offset(1) * l / length(1), offset(2) * l / length(2), l);
      const int64_t e = offset(3), f = length(3);
      uint8_t node[kMaxLutChannels];
      for (int c = 0; c < ch; ++c) {
        int64_t lower = 0, upper = 0;
        for (int q = 0; q < 4; ++q) {
          int64_t point = 0;
          for (int a = 0; a < 3; ++a) point = point * n + cell(v[a]) + (t.corner[q] >> (2 - a) & 1);
          point = point * n + cell(v[3]);
          lower += t.weight[q] * int64_t(transfer(32 * uint64_t{r.gridData[point * ch + c]}));
          upper += t.weight[q] * int64_t(transfer(32 * uint64_t{r.gridData[(point + 1) * ch + c]}));
        }
        node[c] = back((e * upper + (f - e) * lower) / (l * f));
        if (stretched && (ch == 4 || c == 0 || c == 2 || c == 4 || c == 5)) {
          const double boost = static_cast<double>(IntegerSqrt(overshoot)) / 255.0 + 1.0;
          node[c] = static_cast<uint8_t>(std::min<int64_t>(255, static_cast<int64_t>(node[c] * boost)));
        }
      }
      for (const int c : {0, 2, 5}) {
        if (ch > 5 && node[c] == 1) node[c] = 0;
      }
      out.insert(out.end(), node, node + ch);
    }
  }
  return out;
}

// Random tables of uneven axes, fewer and more points than nodes (so that a node's cell may skip
// points), light-ink and four-ink channels, densities and stretches: every node along the fourth
// axis of random lines agrees with the node-by-node resample.
TEST(LutResample, CmykNodesAgreeWithTheResampleNodeByNode) {
  uint32_t seed = 11;
  auto next = [&](uint32_t bound) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % bound; };
  const float scales[] = {1.0f, 1.0f, 1.12f, 0.93f, 1.3f, -0.05f};
  for (int trial = 0; trial < 9; ++trial) {
    const int n = trial % 3 == 0 ? 2 + int(next(6)) : trial % 3 == 1 ? 9 + int(next(12)) : 33 + int(next(32));
    std::vector<uint8_t> points = {0, 255};
    while (int(points.size()) < n) {
      const auto point = static_cast<uint8_t>(1 + next(254));
      if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
    }
    std::sort(points.begin(), points.end());
    const int channels = trial % 4 == 3 ? 4 : trial % 4 == 1 ? 7 : 8;
    Table table(4, points, channels, [&](int, int) { return static_cast<uint8_t>(next(256)); });
    table.record.densityWhite = 100 + int(next(60));
    table.record.densityBlack = table.record.densityWhite + int(next(120));
    for (float& s : table.record.axisScales) s = scales[next(6)];
    const ColourInfoRecord before = table.record;
    std::vector<uint8_t> out(size_t(kCmykNodes) * kCmykNodes * kCmykNodes * kCmykNodes * channels);
    ASSERT_EQ(LutRegridCmyk(table.record, out.data()), kImgOk);

    std::vector<std::array<int, 3>> lines = {{0, 0, 0}, {31, 31, 31}, {31, 0, 17}};
    for (int k = 0; k < 200; ++k) lines.push_back({int(next(32)), int(next(32)), int(next(32))});
    const std::vector<uint8_t> expected = PlainCmykNodes(before, lines);
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      const size_t first = ((size_t(line[0]) * 32 + line[1]) * 32 + line[2]) * 32 * channels;
      for (int b = 0; b < kCmykNodes * channels; ++b) {
        ASSERT_EQ(out[first + b], expected[i * kCmykNodes * channels + b])
            << "trial " << trial << " points " << n << " node " << line[0] << " " << line[1] << " " << line[2]
            << " " << b / channels << " channel " << b % channels;
      }
    }
  }
}

TEST(LutResample, WrongTablesAreRefused) {
  Table rgb(3, {0, 255}, 4, [](int, int) { return uint8_t{0}; });
  Table cmyk(4, {0, 255}, 4, [](int, int) { return uint8_t{0}; });
  std::vector<uint8_t> out(size_t(32) * 32 * 32 * 32 * 4);
  EXPECT_EQ(LutRegridCmyk(rgb.record, out.data()), kImgWrongAxes);
  EXPECT_EQ(LutRegridRgb(cmyk.record, out.data()), kImgWrongAxes);
  rgb.record.densityWhite = 99;
  EXPECT_EQ(LutRegridRgb(rgb.record, out.data()), kImgBadData);
  Table darkWhite(3, {0, 255}, 4, [](int, int) { return uint8_t{0}; });
  darkWhite.record.densityBlack = 90;
  EXPECT_EQ(LutRegridRgb(darkWhite.record, out.data()), kImgBadData);
}

TEST(LutResample, PackedGridForTheDither) {
  Table table(3, {0, 255}, 4, [](int p, int c) { return static_cast<uint8_t>(p == 7 ? 200 + c : 0); });
  ColourInfoRecord target{};
  const uint8_t points[3] = {0, 128, 255};
  for (int a = 0; a < 3; ++a) {
    target.gridCounts[a] = 3;
    std::copy(points, points + 3, target.axisPoints[a]);
  }
  uint32_t words[27];
  ASSERT_EQ(LutRegridPacked(table.record, target, words), kImgOk);
  EXPECT_EQ(words[26], 200u | 201u << 8 | 202u << 16 | 203u << 24);
  // Halfway along the diagonal: weight 64 of 128 on white, (64 x 200 + 64) >> 7 = 100.
  EXPECT_EQ(words[13] & 0xFF, 100u);
  EXPECT_EQ(words[0], 0u);
}

TEST(LutResample, SquareRootAndTableLookUp) {
  const int64_t cases[][2] = {{0, 0},  {-4, 0},    {1, 1},     {24, 4},
                              {25, 5}, {2704, 52}, {2705, 52}, {1LL << 40, 1 << 20}};
  for (const auto& c : cases) EXPECT_EQ(IntegerSqrt(c[0]), c[1]) << c[0];

  std::vector<int32_t> table(35 + 2 * 4115, 0);
  const int32_t pairs[] = {3, 1, 5, -1, 12, 0};
  std::copy(std::begin(pairs), std::end(pairs), table.begin() + 1);
  EXPECT_EQ(LutFindTableEntry(table.data(), table.size(), 3), table.data() + 35 + 4115);
  EXPECT_EQ(LutFindTableEntry(table.data(), table.size(), 5), nullptr);
  EXPECT_EQ(LutFindTableEntry(table.data(), table.size(), 7), table.data() + 35);  // 12 stands for the rest
  EXPECT_EQ(LutFindTableEntry(table.data(), 40, 3), nullptr);                      // beyond the table
}

}  // namespace
}  // namespace korvane::imaging

namespace korvane::imaging {
namespace {

TEST(LutResample, TheGrayCurveDecidesTheDiagonal) {
  Table table(3, {0, 255}, 2, [](int, int) { return uint8_t{50}; });
  GrayCurveRecord curve{};
  curve.kind = 8;
  curve.levelCount = 2;
  curve.channelCount = 1;
  curve.levels[0] = 0;
  curve.levels[1] = 255;
  uint16_t values[2] = {10, 200};
  curve.values = values;
  table.record.grayCurve = &curve;
  std::vector<uint8_t> out(size_t(64) * 64 * 64 * 2);
  ASSERT_EQ(LutRegridRgb(table.record, out.data()), kImgOk);
  auto diagonal = [&](int i, int c) { return out[((size_t(i) * 64 + i) * 64 + i) * 2 + c]; };
  EXPECT_EQ(diagonal(0, 0), 10);
  EXPECT_EQ(diagonal(63, 0), 200);
  // Node 30 is 130: s = (130 x Fw[200] + 125 x Fw[10]) / 255 = 27356 with Fw[x] = 256 x, and
  // back(s << 7) = (3392 + (220 x 32 >> 8) + 16) >> 5 = 107.
  EXPECT_EQ(diagonal(30, 0), 107);
  EXPECT_EQ(diagonal(30, 1), 50);  // a channel the curve does not hold keeps the table's value
  EXPECT_EQ(out[((size_t(30) * 64 + 30) * 64 + 29) * 2], 50);

  curve.kind = 12;
  Table again(3, {0, 255}, 2, [](int, int) { return uint8_t{50}; });
  again.record.grayCurve = &curve;
  EXPECT_EQ(LutRegridRgb(again.record, out.data()), kImgBadData);
}

}  // namespace
}  // namespace korvane::imaging
