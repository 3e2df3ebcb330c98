// The two tables that steer screening: the diffusion threshold curve and the ordered-dither matrix.
#pragma once

#include <cstdint>
#include <span>

#include "base/byte_reader.h"
#include "imaging/common/screening.h"

namespace korvane::imaging {

// Rounded straight-line interpolation between two breakpoints.
int32_t HtCurveLerp(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

// The curve of a resolution ratio and bit depth from its built-in breakpoints; a combination
// without a preset leaves the curve as it is.
void Ht1BuildThresholdCurve(int32_t ratioMethod, int32_t outBit, int32_t curve[kThresholdCurveEntries]);

// Where a matrix block's samples are and how they are read.
struct MatrixSource {
  enum Form : int32_t { kTagged, kPlain0123 } form;
  int32_t dataOffset;   // first sample
  int32_t valueCount;   // samples the block stores
  int32_t bufferBytes;  // what the sample buffer must hold
};

// 0 when the block is a usable tagged matrix block for the ink count, else 768.
int HtMatrixBlockCheck(ByteSpan block, int32_t inkCount);

// Reads the geometry and per-ink offsets of a matrix block, tagged or "0123", into matrix (the
// samples pointer is left alone). 0, or 768, 1022, 1023 as the block's form answers.
int Ht1ReadMatrixHeader(ByteSpan block, int32_t inkCount, ThresholdMatrix& matrix, MatrixSource& source);

// Fills samples (source.bufferBytes / 2 entries) in storage order from the block. 0 or 768.
int Ht1ReadMatrixSamples(ByteSpan block, const ThresholdMatrix& matrix, const MatrixSource& source,
                         std::span<int16_t> samples);

}  // namespace korvane::imaging
