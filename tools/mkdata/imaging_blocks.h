// The imaging data blocks of the default resource folder, each as the bytes of one block file.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging_model.h"

namespace korvane::mkdata::imgdata {

using Block = std::vector<uint8_t>;

// Chunked colour tables: RGB and gray three-input, CMYK four-input, eight channels in table order
// (gray: black alone).
Block RgbTable(const InkSolver& solver);
Block CmykTable(const InkSolver& solver);
Block GrayTable(const InkSolver& solver);

// A shared dot-size curve block of 512 points, 16-bit samples with four fraction bits.
Block DotSizeBlock(const DotSizes& sizes, const InkModel& model);

// Pixel pitch across as a share of the pitch down: 0.5 when there are twice as many dots across.
struct ScreenShape {
  double pitchAcross;
};

// The rank of every cell of a blue-noise matrix, row by row; `rowShift` is how far each horizontal
// repeat of the tile moves down.
std::vector<int32_t> BlueNoiseRanks(int width, int height, ScreenShape shape, int rowShift);

// The colour halftone's matrix: thresholds 0 to 4079, eight inks each starting elsewhere.
Block ColourMatrixBlock(const std::vector<int32_t>& ranks, int width, int height);
// The gray halftone's matrix: its levels are the ranks themselves.
Block GrayMatrixBlock(const std::vector<int32_t>& ranks, int width, int height);

}  // namespace korvane::mkdata::imgdata
