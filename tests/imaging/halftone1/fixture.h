// A colour halftone state put together by hand: constant ink tables, linear dot sizes and a
// matrix whose thresholds are spread evenly over the full-dot scale, so that the coverage a run
// should reach follows from arithmetic.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/halftone1/kind1_state.h"
#include "imaging/halftone1/kind1_zones.h"

namespace korvane::imaging::testing {

class StateFixture {
 public:
  static constexpr int32_t kMatrixSide = 16;

  // A line width, the ink bytes every node holds (planes 0 to 7 in node order q0..q7 of the
  // colour table), and dot sizes any = 8i, medium = 4i, large = 2i (capped at full dot).
  explicit StateFixture(int32_t width, bool cmyk = false) : state_(std::make_unique<Kind1HalftoneState>()) {
    Kind1HalftoneState& s = *state_;
    const size_t nodes = cmyk ? 32u * 32 * 32 * 32 : 64u * 64 * 64;
    lut_.assign(2 * nodes + 1, 0);
    s.lutA = s.lutB = lut_.data();
    s.inkCount = 8;
    for (int32_t v = 0; v < 256; ++v) s.nodePositions[v] = v * (cmyk ? 31 : 63) * 256 / 255 / 256 * 256;
    for (int32_t slot = 0; slot < kSmbSlots; ++slot) {
      for (int32_t z = 0; z < kZoneTables; ++z) {
        for (int32_t i = 0; i < kSmbLevels; ++i) {
          auto cap = [](int32_t v) { return v > kFullDot ? kFullDot : v; };
          s.smbTables[slot].zone[z][i] = {cap(8 * i), cap(4 * i), cap(2 * i)};
        }
      }
    }
    // Threshold of cell (x, y): a permutation of 0..255 spread over 0..4079, in storage order.
    thresholds_.assign(kMatrixSide * kMatrixSide + 2, 0);
    for (int32_t y = 0; y < kMatrixSide; ++y) {
      for (int32_t x = 0; x < kMatrixSide; ++x) {
        const int32_t cell = ((x + 16 * y) * 167) & 255;  // an odd factor permutes 0..255
        thresholds_[static_cast<size_t>((y & ~1) * kMatrixSide + 2 * x + (y & 1))] =
            static_cast<int16_t>(cell * 4079 / 255);
      }
    }
    thresholds_[kMatrixSide * kMatrixSide] = thresholds_[0];
    thresholds_[kMatrixSide * kMatrixSide + 1] = thresholds_[1];
    s.matrix.width = s.matrix.height = kMatrixSide;
    for (int32_t k = 0; k < kMaxInks; ++k) s.matrix.offsets[k] = {3 * k, 5 * k};
    s.matrix.thresholds = thresholds_.data();
    MtSeedByArray(kHt1SeedKey, 4, s.mt);

    const int32_t n = (width + 64) & ~3;
    errors_.assign(static_cast<size_t>(16 * n), 0);
    s.errorArea = errors_.data();
    s.errorAreaSize = static_cast<int32_t>(errors_.size() * 4);
    for (int32_t k = 0; k < kMaxInks; ++k) {
      s.errorRowsB[k] = s.errorArea + 30 + 2 * k * n;
      s.errorRowsA[k] = s.errorArea + 30 + (2 * k + 1) * n;
    }
    detail_.assign(static_cast<size_t>(width / 32 + 2), 0);
    s.detailRow = detail_.data();
    for (int32_t k = 0; k < kMaxInks; ++k) {
      levels_[k].assign(static_cast<size_t>(width / 2 + 2), 0);
      s.levelRows[k] = levels_[k].data();
    }
    Ht1ResetVerticalBands(s);
    s.lineWidth = width;
    s.outBit = 2;
    s.screenMode = 3;
    s.inputChannels = cmyk ? 4 : 3;
  }

  Kind1HalftoneState& state() { return *state_; }

  // Dot sizes of every slot and zone table: level i = f(i).
  template <class F>
  void SetLevels(F f) {
    for (SmbTable& table : state_->smbTables) {
      for (auto& zone : table.zone) {
        for (int32_t i = 0; i < kSmbLevels; ++i) zone[i] = f(i);
      }
    }
  }

  // Every node holds these ink bytes, q0 first.
  void SetInks(const uint8_t (&q)[8]) {
    const uint32_t w0 = uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | q[3];
    const uint32_t w1 = uint32_t{q[5]} << 24 | uint32_t{q[4]} << 16 | uint32_t{q[6]} << 8 | q[7];
    for (size_t i = 0; i + 1 < lut_.size(); i += 2) lut_[i] = w0, lut_[i + 1] = w1;
  }

  // Sets the run fields as the dispatcher would.
  void SetRun(const uint8_t* const* lines, uint8_t* const* rows, int32_t bytesPerPlaneRow, int32_t startBit,
              int32_t startX, int32_t count, int32_t lineNumber, int32_t lineCount = 2) {
    Kind1HalftoneState& s = *state_;
    s.inputLines = lines;
    s.outputRows = rows;
    s.bytesPerPlaneRow = bytesPerPlaneRow;
    s.startBit = startBit;
    s.startX = startX;
    s.pixelCount = count;
    s.endX = startX + count;
    s.lineCount = lineCount;
    s.previousLine = s.lineNumber;
    s.lineNumber = lineNumber;
  }

 private:
  std::unique_ptr<Kind1HalftoneState> state_;
  std::vector<uint32_t> lut_;
  std::vector<int16_t> thresholds_;
  std::vector<int32_t> errors_;
  std::vector<uint32_t> detail_;
  std::vector<uint32_t> levels_[kMaxInks];
};

// The 2-bit code of pixel i of a plane row.
inline int32_t Code2(const uint8_t* row, int32_t i) {
  return (row[i / 4] >> (6 - 2 * (i % 4))) & 3;
}
inline int32_t Code1(const uint8_t* row, int32_t i) {
  return (row[i / 8] >> (7 - i % 8)) & 1;
}

}  // namespace korvane::imaging::testing
