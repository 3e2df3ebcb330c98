// Blue-noise threshold matrices by void and cluster: dots are placed one at a time into the
// emptiest spot of the pattern so far, with emptiness measured by a Gaussian of the physical
// distance, so that every level of the screen spreads its dots as evenly as it can and the screen
// has no low-frequency structure to show as mottle. Distances wrap the way the engine tiles the
// matrix, so no seam shows between tiles.
#include <cmath>
#include <random>

#include "base/byte_writer.h"
#include "imaging_blocks.h"

namespace korvane::mkdata::imgdata {
namespace {

constexpr double kSigma = 1.5;         // in dots of the coarser pitch
constexpr double kReach = 3.5;         // the kernel is cut at this many sigmas
constexpr double kInitialShare = 0.1;  // cells set in the first pattern
constexpr uint32_t kMatrixSignature = 0x472EF9CF;
constexpr int kColourLevels = 4080;  // thresholds 0 to 4079 on the colour engine's 4080 scale
constexpr int kColourHeaderBytes = 132;

struct Tap {
  int dx, dy;
  double weight;
};

class Pattern {
 public:
  Pattern(int width, int height, ScreenShape shape, int rowShift)
      : width_(width),
        height_(height),
        shift_(rowShift),
        energy_(size_t(width) * size_t(height)),
        set_(size_t(width) * size_t(height)) {
    // The coarser of the two pitches is the unit, so a fine axis gets a longer reach in dots.
    const double across = shape.pitchAcross >= 1 ? 1 : shape.pitchAcross;
    const double down = shape.pitchAcross >= 1 ? 1 / shape.pitchAcross : 1;
    const int rx = static_cast<int>(kReach * kSigma / across);
    const int ry = static_cast<int>(kReach * kSigma / down);
    for (int dy = -ry; dy <= ry; ++dy) {
      for (int dx = -rx; dx <= rx; ++dx) {
        const double x = dx * across;
        const double y = dy * down;
        const double d2 = x * x + y * y;
        if (d2 <= kReach * kReach * kSigma * kSigma)
          taps_.push_back({dx, dy, std::exp(-d2 / (2 * kSigma * kSigma))});
      }
    }
  }

  size_t Cells() const { return set_.size(); }
  bool IsSet(size_t cell) const { return set_[cell] != 0; }

  void Toggle(size_t cell) {
    const double sign = set_[cell] ? -1.0 : 1.0;
    set_[cell] = !set_[cell];
    const int x = static_cast<int>(cell % size_t(width_));
    const int y = static_cast<int>(cell / size_t(width_));
    for (const Tap& tap : taps_) energy_[Wrap(x + tap.dx, y + tap.dy)] += sign * tap.weight;
  }

  // The set cell with the most neighbours, or the empty cell with the fewest; the first on a tie.
  size_t Extreme(bool set) const {
    size_t best = Cells();
    double value = 0;
    for (size_t i = 0; i < Cells(); ++i) {
      if ((set_[i] != 0) != set) continue;
      if (best == Cells() || (set ? energy_[i] > value : energy_[i] < value)) {
        best = i;
        value = energy_[i];
      }
    }
    return best;
  }

 private:
  // A pixel beyond the tile's right edge reads the next tile, which sits `shift_` rows lower.
  size_t Wrap(int x, int y) const {
    const int repeat = (x >= 0 ? x : x - width_ + 1) / width_;
    x -= repeat * width_;
    y += shift_ * repeat;
    y %= height_;
    if (y < 0) y += height_;
    return size_t(y) * size_t(width_) + size_t(x);
  }

  int width_, height_, shift_;
  std::vector<Tap> taps_;
  std::vector<double> energy_;
  std::vector<uint8_t> set_;
};

}  // namespace

std::vector<int32_t> BlueNoiseRanks(int width, int height, ScreenShape shape, int rowShift) {
  Pattern pattern(width, height, shape, rowShift);
  const size_t cells = pattern.Cells();
  std::mt19937 random(20260101u + static_cast<uint32_t>(width * 7 + height * 13 + rowShift));
  const auto initial = static_cast<size_t>(double(cells) * kInitialShare);
  for (size_t n = 0; n < initial;) {
    const size_t cell = random() % cells;
    if (!pattern.IsSet(cell)) {
      pattern.Toggle(cell);
      ++n;
    }
  }
  // Relax the first pattern: move the tightest cluster into the largest void until it stays.
  for (size_t guard = 0; guard < cells; ++guard) {
    const size_t cluster = pattern.Extreme(true);
    pattern.Toggle(cluster);
    const size_t voidCell = pattern.Extreme(false);
    pattern.Toggle(voidCell);
    if (voidCell == cluster) break;
  }
  std::vector<int32_t> ranks(cells, -1);
  // The first pattern's dots take the lowest ranks, the tightest cluster the last of them.
  Pattern copy = pattern;
  for (size_t rank = initial; rank-- > 0;) {
    const size_t cluster = copy.Extreme(true);
    copy.Toggle(cluster);
    ranks[cluster] = static_cast<int32_t>(rank);
  }
  // Then every further dot goes into the largest void.
  for (size_t rank = initial; rank < cells; ++rank) {
    const size_t voidCell = pattern.Extreme(false);
    pattern.Toggle(voidCell);
    ranks[voidCell] = static_cast<int32_t>(rank);
  }
  return ranks;
}

Block ColourMatrixBlock(const std::vector<int32_t>& ranks, int width, int height) {
  // Each ink starts elsewhere in the tile, so that no two inks put their first dots together.
  static constexpr int16_t kStarts[8][2] = {{0, 0},   {64, 48},  {32, 96}, {96, 16},
                                            {16, 64}, {80, 112}, {48, 32}, {112, 80}};
  ByteWriter out;
  const size_t size = size_t(kColourHeaderBytes) + 2 * ranks.size();
  out.LE32(static_cast<uint32_t>(size));
  out.LE32(kMatrixSignature);
  out.U8(3);  // version
  out.U8(2);  // header kind: start sets for 4, 6, 7 and 8 inks
  out.LE16(kColourHeaderBytes);
  out.LE16(static_cast<uint16_t>(width));
  out.LE16(static_cast<uint16_t>(height));
  out.Fill(0, 6);
  out.U8(2);  // two bytes a sample
  out.U8(0);
  out.U8(0);
  out.U8(0);  // row by row
  out.U8(0);
  out.Fill(0, 5);
  // Start sets at 32 (4 inks), 48 (6), 72 (7) and 100 (8).
  for (const int inks : {4, 6, 7, 8}) {
    for (int k = 0; k < inks; ++k) {
      out.LE16(static_cast<uint16_t>(kStarts[k][0] * width / 128));
      out.LE16(static_cast<uint16_t>(kStarts[k][1] * height / 128));
    }
  }
  const auto cells = static_cast<int64_t>(ranks.size());
  for (const int32_t rank : ranks) out.LE16(static_cast<uint16_t>(rank * int64_t{kColourLevels} / cells));
  return out.Take();
}

Block GrayMatrixBlock(const std::vector<int32_t>& ranks, int width, int height) {
  ByteWriter out;
  out.LE32(static_cast<uint32_t>(32 + 2 * ranks.size()));
  out.LE32(kMatrixSignature);
  out.Fill(0, 8);
  out.LE32(static_cast<uint32_t>(ranks.size()));  // levels: one per cell
  out.LE32(static_cast<uint32_t>(width));
  out.LE32(static_cast<uint32_t>(height));
  out.Fill(0, 4);
  for (const int32_t rank : ranks) out.LE16(static_cast<uint16_t>(rank));
  return out.Take();
}

}  // namespace korvane::mkdata::imgdata
