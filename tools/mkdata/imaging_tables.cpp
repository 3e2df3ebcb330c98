// The colour tables of the default imaging data, in the chunked form: a directory of tagged chunks
// behind a short header. Every node is solved from the ink model; white needs no ink at all.
#include <string>
#include <utility>

#include "base/byte_writer.h"
#include "imaging_blocks.h"

namespace korvane::mkdata::imgdata {
namespace {

constexpr int kRgbPoints = 33;   // kind 1 regrids RGB tables onto 64 nodes; 33 keep 8-step knots
constexpr int kCmykPoints = 17;  // and CMYK tables onto 32
constexpr int kGrayPoints = 64;  // the gray screen follows the table's knots, so as many as fit
constexpr uint8_t kLutType = 3;
constexpr int kNeutralGamma = 180;   // the tables are made for the host's gamma 1.8
constexpr int kLinearDensity = 100;  // density at black and white in percent: no correction
constexpr uint8_t kChannelCodes[kInkCount] = {1, 4, 2, 5, 3, 0, 7, 11};
constexpr uint8_t kBlackCode = 0;

std::vector<uint8_t> Points(int n) {
  std::vector<uint8_t> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    p[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 255 + (n - 1) / 2) / (n - 1));
  return p;
}

class ChunkedTable {
 public:
  void Add(const char (&tag)[5], const Block& body) {
    Block chunk(tag, tag + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    chunks_.emplace_back(std::string(tag, 4), std::move(chunk));
  }
  void AddDensities() {
    ByteWriter pair;
    pair.LE16(kLinearDensity);
    pair.LE16(kLinearDensity);
    Add("cdbg", pair.bytes());
    Add("mdbg", pair.bytes());
    ByteWriter gamma;
    gamma.LE16(kNeutralGamma);
    gamma.LE16(0);
    Add("gama", gamma.bytes());
  }
  Block Bytes() const {
    ByteWriter out;
    out.Text("RK");
    out.Fill(0, 13);
    out.Text("55");
    out.Fill(0, 3);
    out.LE32(static_cast<uint32_t>(chunks_.size()));
    uint32_t at = static_cast<uint32_t>(24 + 8 * chunks_.size());
    for (const auto& [tag, chunk] : chunks_) {
      out.Text(tag);
      out.LE32(at);
      at += static_cast<uint32_t>(chunk.size());
    }
    for (const auto& chunk : chunks_) out.Bytes(chunk.second);
    return out.Take();
  }

 private:
  std::vector<std::pair<std::string, Block>> chunks_;
};

// "clut": inputs, channels, type, the axis counts, (four inputs: axis 4's count,) the channel codes,
// the point lists, then the grid, first axis slowest.
Block ClutBody(int inputs, const std::vector<uint8_t>& codes, const std::vector<uint8_t>& points,
               const Block& grid) {
  const auto n = static_cast<uint8_t>(points.size());
  ByteWriter body;
  body.U8(static_cast<uint8_t>(inputs));
  body.U8(static_cast<uint8_t>(codes.size()));
  body.U8(kLutType);
  body.Fill(n, 3);
  if (inputs == 4) body.U8(n);
  body.Bytes(codes);
  for (int axis = 0; axis < inputs; ++axis) body.Bytes(points);
  body.Bytes(grid);
  return body.Take();
}

std::vector<uint8_t> AllCodes() {
  return std::vector<uint8_t>(std::begin(kChannelCodes), std::end(kChannelCodes));
}

}  // namespace

Block RgbTable(const InkSolver& solver) {
  const std::vector<uint8_t> points = Points(kRgbPoints);
  Block grid;
  grid.reserve(size_t{kRgbPoints} * kRgbPoints * kRgbPoints * kInkCount);
  Block diagonal;
  for (const uint8_t r : points) {
    for (const uint8_t g : points) {
      for (const uint8_t b : points) {
        const InkAmounts inks = solver.Solve(solver.Target({r / 255.0, g / 255.0, b / 255.0}));
        grid.insert(grid.end(), inks.begin(), inks.end());
        if (r == g && g == b) diagonal.insert(diagonal.end(), inks.begin(), inks.end());
      }
    }
  }
  ChunkedTable table;
  table.AddDensities();
  table.Add("clut", ClutBody(3, AllCodes(), points, grid));
  // The colour gray table: the inks of each gray knot, for documents rendered with it.
  ByteWriter gray;
  gray.U8(0);
  gray.U8(kInkCount);
  gray.U8(0);
  gray.U8(kRgbPoints);
  gray.Bytes(points);
  gray.Bytes(AllCodes());
  gray.Bytes(diagonal);
  table.Add("cgry", gray.bytes());
  return table.Bytes();
}

Block CmykTable(const InkSolver& solver) {
  const std::vector<uint8_t> points = Points(kCmykPoints);
  Block grid;
  grid.reserve(size_t{kCmykPoints} * kCmykPoints * kCmykPoints * kCmykPoints * kInkCount);
  for (const uint8_t c : points) {
    for (const uint8_t m : points) {
      for (const uint8_t y : points) {
        for (const uint8_t k : points) {
          // The page's inks as ideal filters over its black: the colour they stand for.
          const double paper = 1 - k / 255.0;
          const Rgb colour = {(1 - c / 255.0) * paper, (1 - m / 255.0) * paper, (1 - y / 255.0) * paper};
          const InkAmounts inks = solver.Solve(solver.Target(colour));
          grid.insert(grid.end(), inks.begin(), inks.end());
        }
      }
    }
  }
  ChunkedTable table;
  table.AddDensities();
  table.Add("clut", ClutBody(4, AllCodes(), points, grid));
  return table.Bytes();
}

Block GrayTable(const InkSolver& solver) {
  // The engine sees a gray page inverted: 255 is paper, so black falls from 255 to 0 along the
  // diagonal. Off the diagonal the mean of the three inputs stands for the level.
  const std::vector<uint8_t> points = Points(kGrayPoints);
  Block grid;
  grid.reserve(points.size() * points.size() * points.size());
  for (const uint8_t a : points) {
    for (const uint8_t b : points) {
      for (const uint8_t c : points) grid.push_back(solver.GrayBlack((a + b + c) / (3.0 * 255)));
    }
  }
  ChunkedTable table;
  table.AddDensities();
  table.Add("clut", ClutBody(3, {kBlackCode}, points, grid));
  return table.Bytes();
}

}  // namespace korvane::mkdata::imgdata
