// A small stand-in for the run driver: one diffused plane of a line, pair after pair, in a state
// with a plain threshold matrix, a dot-size table and the threshold curve of the screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/halftone1/diffuse_plane.h"
#include "imaging/halftone1/kind1_state.h"

namespace korvane::imaging::test {

// The firing thresholds of each screen: breakpoints (index, threshold / 4), joined by straight
// lines rounded half up.
struct CurvePreset {
  std::vector<int32_t> x;
  std::vector<int32_t> y;
};

inline CurvePreset PresetOf(int ratioMethod) {
  switch (ratioMethod) {
    case 0:
      return {{0, 1, 3, 6, 12, 13, 24, 35, 52, 53, 102, 125, 144, 160, 170, 190, 210, 255},
              {89, 89, 148, 170, 254, 170, 238, 260, 260, 280, 330, 390, 410, 460, 510, 560, 550, 642}};
    case 1:
      return {
          {0, 5, 6, 10, 11, 16, 17, 24, 25, 29, 35, 45, 50, 55, 70, 85, 102, 125, 145, 160, 180, 200, 255},
          {120, 195, 255, 292, 169, 201, 213, 237, 241, 250, 269, 295,
           293, 286, 297, 324, 342, 390, 415, 463, 547, 550, 650}};
    case 2:
      return {{0, 1, 2, 5, 8, 14, 23, 40, 41, 48, 49, 102, 180, 255},
              {70, 80, 100, 183, 242, 170, 190, 220, 280, 280, 290, 340, 550, 640}};
    default:
      return {{0,  5,  8,   9,   16,  17,  24,  28,  29,  38,  48,  49, 55,
               70, 85, 100, 120, 135, 150, 165, 180, 200, 220, 230, 255},
              {48,  127, 171, 204, 302, 208, 236, 241, 243, 271, 277, 294, 287,
               294, 327, 341, 382, 402, 430, 482, 546, 549, 586, 605, 645}};
  }
}

inline void FillCurve(int ratioMethod, int32_t (&curve)[256]) {
  const CurvePreset p = PresetOf(ratioMethod);
  size_t k = 0;
  for (int i = 0; i < 256; ++i) {
    if (i > p.x[k + 1]) ++k;
    const double y0 = 4.0 * p.y[k], y1 = 4.0 * p.y[k + 1];
    curve[i] = static_cast<int32_t>((y1 - y0) * (i - p.x[k]) / (p.x[k + 1] - p.x[k]) + y0 + 0.5);
  }
}

// Default-like dot sizes: small dots alone up to a third, medium dots taking over up to two
// thirds, large dots above. Cumulative, on the 4080 scale.
inline SmbLevel DefaultLevel(int v) {
  const int32_t any = 16 * v;
  const int32_t medium = std::clamp((v - 64) * 16 * 4 / 3, 0, any);
  const int32_t large = std::clamp((v - 150) * 16 * 255 / 105, 0, medium);
  return {any, medium, large};
}

struct Counts {
  int64_t pixels = 0;
  int64_t anyDot = 0;
  int64_t mediumOrLarger = 0;
  int64_t large = 0;
};

class PlaneFixture {
 public:
  static constexpr int kMatrixSide = 64;

  PlaneFixture(int outBit, int ratioMethod, int inkCount, int width)
      : outBit_(outBit), ratioMethod_(ratioMethod), inkCount_(inkCount), width_(width) {
    state_ = std::make_unique<Kind1HalftoneState>();
    state_->ratioMethod = ratioMethod;
    state_->inkCount = inkCount;
    FillCurve(ratioMethod, state_->thresholdCurve);
    for (int t = 0; t < kZoneTables; ++t)
      for (int i = 0; i < kSmbLevels; ++i) table_.zone[t][i] = DefaultLevel(i / 2);
    // A plain ordered-dither matrix: the ramp of thresholds in bit-reversed order, so that any
    // stretch of it holds nearly the whole ramp and a flat patch of large value L gets very nearly
    // L / 4080 of its pixels large.
    const int n = kMatrixSide * kMatrixSide;
    thresholds_.resize(n + 2);
    for (int i = 0; i < n; ++i) {
      int reversed = 0;
      for (int b = 0; b < 12; ++b) reversed |= ((i >> b) & 1) << (11 - b);
      thresholds_[i] = static_cast<int16_t>(reversed * 4080 / n);
    }
    thresholds_[n] = thresholds_[0];
    thresholds_[n + 1] = thresholds_[1];
    state_->matrix.width = kMatrixSide;
    state_->matrix.height = kMatrixSide;
    state_->matrix.thresholds = thresholds_.data();
    MtSeedByArray(kHt1SeedKey, 4, state_->mt);
    state_->lineWidth = width;
    state_->startX = 0;
    state_->pixelCount = width;
    state_->startBit = 0;
    const int W = width + (width & 1);
    state_->zones = {{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, W, W, 1}, {W, W, 0, 0}, {W, W, 0, 1}}};
    clipped_ = {{{0, 0, 0, 1}, {0, 0, 0, 0}, {0, W, W, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
    const size_t cells = static_cast<size_t>(width + 2 * kErrorMargin);
    errorMedium_.assign(cells, 0);
    errorSmall_.assign(cells, 0);
    levelRow_.assign(static_cast<size_t>(W / 2 + 8), 0);
    detailRow_.assign(static_cast<size_t>(W / 64 + 2), 0);
    const int bytes = RowBytes() + 8;
    rows_[0].assign(static_cast<size_t>(bytes), 0);
    rows_[1].assign(static_cast<size_t>(bytes), 0);
  }

  Kind1HalftoneState& state() { return *state_; }
  SmbTable& table() { return table_; }
  std::vector<uint32_t>& levelRow() { return levelRow_; }
  std::vector<uint32_t>& detailRow() { return detailRow_; }
  std::vector<int32_t>& errorMedium() { return errorMedium_; }
  std::vector<int32_t>& errorSmall() { return errorSmall_; }
  std::vector<uint8_t>& row(int r) { return rows_[r]; }
  ZoneLayout& clipped() { return clipped_; }
  int RowBytes() const { return (width_ * outBit_ + 7) / 8; }

  // Every block of the line the same ink value.
  void Flat(uint32_t u) {
    std::fill(levelRow_.begin(), levelRow_.end(), u);
    std::fill(detailRow_.begin(), detailRow_.end(), 0u);
  }

  // Diffuses the plane over line pair `pair` and writes its two rows (both into row 0 for a run
  // of one line).
  void RunPair(int pair, uint32_t pending0 = 0, uint32_t pending1 = 0, int pixelPos = 0,
               bool oneRow = false) {
    PlaneRun run{};
    run.zones = &clipped_;
    run.pending[0] = pending0;
    run.pending[1] = pending1;
    run.table = &table_;
    run.zoneTable = kZoneTableBody;
    run.pixelPos = pixelPos;
    run.matrixPos = ((pair % (kMatrixSide / 2)) * 2 * kMatrixSide) - 4;
    run.matrixPos &= kMatrixSide * kMatrixSide - 1;
    run.levelRow = levelRow_.data();
    run.detailRow = detailRow_.data();
    run.outRows[0] = rows_[0].data();
    run.outRows[1] = oneRow ? rows_[0].data() : rows_[1].data();
    run.errorRowMedium = errorMedium_.data() + kErrorMargin;
    run.errorRowSmall = errorSmall_.data() + kErrorMargin;
    Call(run);
  }

  // Codes of one row as the printer reads them: 2 bits (or 1) a pixel, first pixel on top.
  int CodeAt(int r, int x) const {
    if (outBit_ == 2) return (rows_[r][x / 4] >> (6 - 2 * (x % 4))) & 3;
    return (rows_[r][x / 8] >> (7 - x % 8)) & 1;
  }

  void Count(Counts& c) const {
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < width_; ++x) {
        const int code = CodeAt(r, x);
        ++c.pixels;
        if (outBit_ == 2) {
          c.anyDot += code >= 1;
          c.mediumOrLarger += code >= 2;
          c.large += code == 3;
        } else {
          c.large += code;
        }
      }
  }

 private:
  void Call(const PlaneRun& run) {
    Kind1HalftoneState& s = *state_;
    const bool four = inkCount_ == 4;
    if (outBit_ == 1) {
      if (ratioMethod_ == 0)
        four ? Ht1DiffusePlane<1, 0, 4>(s, run) : Ht1DiffusePlane<1, 0, 8>(s, run);
      else
        four ? Ht1DiffusePlane<1, 2, 4>(s, run) : Ht1DiffusePlane<1, 2, 8>(s, run);
      return;
    }
    switch (ratioMethod_) {
      case 0:
        four ? Ht1DiffusePlane<2, 0, 4>(s, run) : Ht1DiffusePlane<2, 0, 8>(s, run);
        break;
      case 1:
        four ? Ht1DiffusePlane<2, 1, 4>(s, run) : Ht1DiffusePlane<2, 1, 8>(s, run);
        break;
      case 2:
        four ? Ht1DiffusePlane<2, 2, 4>(s, run) : Ht1DiffusePlane<2, 2, 8>(s, run);
        break;
      default:
        four ? Ht1DiffusePlane<2, 3, 4>(s, run) : Ht1DiffusePlane<2, 3, 8>(s, run);
        break;
    }
  }

  int outBit_, ratioMethod_, inkCount_, width_;
  std::unique_ptr<Kind1HalftoneState> state_;
  SmbTable table_{};
  std::vector<int16_t> thresholds_;
  ZoneLayout clipped_{};
  std::vector<int32_t> errorMedium_, errorSmall_;
  std::vector<uint32_t> levelRow_, detailRow_;
  std::vector<uint8_t> rows_[2];
};

}  // namespace korvane::imaging::test
