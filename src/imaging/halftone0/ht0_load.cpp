// Kind 0's block loading shared by both methods: the block-id list, the choice by resolution
// ratio, the dither matrix, and the error-diffusion steps of method 12 up to the dot levels.
#include <algorithm>

#include "base/checked.h"
#include "imaging/common/result_codes.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging {
namespace {

// Bytes 4 to 7 of a threshold-matrix block with its own header.
constexpr uint32_t kMatrixSignature = 0x472EF9CF;
// No kind-0 matrix needs more levels than a 16-bit threshold can tell apart, plus one.
constexpr int64_t kMaxMatrixLevels = 65536;
constexpr int64_t kMaxMatrixCells = int64_t{1} << 24;
constexpr int32_t kMatrixTailBytes = 1024;

// The record in a fixed-header table's attached data that names the dot-level block.
constexpr uint32_t kDotLevelRefMarker = 4;
constexpr int32_t kDotLevelRefForm1 = 1;
constexpr int32_t kDotLevelRefForm2 = 2;

bool IsPowerOfTwo(int64_t v) {
  return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

int Ht0ReadBlockIds(Kind0HalftoneContext& context, ByteSpan block) {
  ByteReader in(block);
  std::fill(std::begin(context.blockIds), std::end(context.blockIds), kHt0NoBlock);
  for (size_t i = 0; i < kHt0BlockIds - 1; ++i) {
    const uint16_t id = in.LE16At(2 * i);
    if (in.Overran()) return kImgBadData;
    if (id == kHt0NoBlock) return kImgOk;
    context.blockIds[i] = id;
  }
  return kImgBadData;  // fifteen numbers and no end mark
}

int Ht0PickByRatio(int32_t horizontal, int32_t vertical) {
  const int64_t h = horizontal;
  const int64_t v = vertical;
  if (h == 1440 && v == 720) return 3;
  if (h >= 4 * v) return 3;
  if (h == 2 * v || h > v) return 2;
  if (2 * h == v) return 4;
  return 1;
}

int Ht0ReadDitherMatrix(Kind0HalftoneContext& context, ByteSpan block) {
  ByteReader in(block);
  int64_t width = 0;
  int64_t height = 0;
  int64_t levels = 0;
  size_t valuesAt = 4;
  if (in.LE32At(4) == kMatrixSignature) {
    levels = in.LE32At(16);
    width = in.LE32At(20);
    height = in.LE32At(24);
    valuesAt = 32;
  } else {
    width = in.U8At(0) == 255 ? 256 : in.U8At(0);
    height = in.U8At(1) == 255 ? 256 : in.U8At(1);
    levels = width * height;
  }
  // The line engines take the column as pixel AND (width - 1).
  if (in.Overran() || !IsPowerOfTwo(width) || height <= 0 || levels > kMaxMatrixLevels ||
      width * height > kMaxMatrixCells || !in.Holds(valuesAt, static_cast<size_t>(2 * width * height))) {
    return kImgBadData;
  }
  const int64_t cells = width * height;
  BufferRecord& matrix = context.buffers[kHt0BufMatrix];
  ImgReleaseBufferQuietly(matrix);
  if (const int code = ImgAllocBuffer(matrix, 4 * cells + kMatrixTailBytes, 1)) return code;
  auto* values = static_cast<int32_t*>(matrix.pointer);
  for (int64_t i = 0; i < cells; ++i) values[i] = in.LE16At(valuesAt + 2 * static_cast<size_t>(i));
  // The 1,024 bytes behind the matrix belong to the same block and are freed with it.
  context.buffers[kHt0BufMatrixTail] = {kMatrixTailBytes, values + cells, nullptr};
  context.matrixWidth = static_cast<int32_t>(width);
  context.matrixHeight = static_cast<int32_t>(height);
  context.matrixCells = static_cast<int32_t>(cells);
  context.matrixLevels = static_cast<int32_t>(levels);
  return kImgOk;
}

int Ht0PickDiffusionCurve(Kind0HalftoneContext& context) {
  const int32_t h = context.band.resolutionX;
  const int32_t v = context.band.resolutionY;
  const bool selector = context.curveSelector != 0;
  Ht0Curve curve;
  if (h == 360) {
    curve = Ht0Curve::kA;
  } else if (h == 720) {
    curve = Ht0Curve::kB;
  } else if (h == 1440) {
    curve = selector ? Ht0Curve::kD : Ht0Curve::kC;
  } else if (h == 2880) {
    curve = v == 1440 ? Ht0Curve::kC : (selector ? Ht0Curve::kF : Ht0Curve::kE);
  } else {
    return kImgBadData;
  }
  const int16_t* values = Ht0ThresholdCurve(curve);
  std::copy_n(values, 256, context.thresholdCurve);
  return kImgOk;
}

namespace {

// The dot-level block of method 12: named by the colour table's record, else by a reference in
// the table's attached data; -1 when there is none.
int NextCurveBlockId(const Kind0HalftoneContext& context, int32_t& next) {
  const ColourInfoRecord& info = context.colourInfo[0];
  if (info.smbId > 0) {
    next = info.smbId;
    return kImgOk;
  }
  if (info.attachedData == nullptr) {
    next = kNoMoreBlocks;
    return kImgOk;
  }
  ByteReader in(ByteSpan(info.attachedData, static_cast<size_t>(std::max(info.attachedSize, 0))));
  if (in.LE32At(0) != kDotLevelRefMarker || in.LE32At(8) != kCurveTag) return kImgBadData;
  const int32_t form = in.LE16At(4);
  if (form == kDotLevelRefForm1) {
    next = in.LE16At(6);
  } else if (form == kDotLevelRefForm2) {
    next = in.LE16At(context.band.inkSystem != 0 ? 16 : 18);
  } else {
    return kImgBadData;
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

}  // namespace

int Ht0DiffuseLoadBlock(Kind0HalftoneContext& context, ByteSpan block, int32_t& next) {
  if (context.band.screenMode != kScreenDiffusion && context.band.screenMode != kScreenDither)
    return kImgUnsupported;
  switch (++context.loadStep) {
    case 1: {
      if (const int code = Ht0ReadBlockIds(context, block)) return code;
      const uint16_t id =
          context.blockIds[Ht0PickByRatio(context.band.resolutionX, context.band.resolutionY)];
      if (id == kHt0NoBlock) return kImgBadData;
      next = id;
      // One error per pixel and the margins on both sides of the line.
      const int64_t bytes = 4 * static_cast<int64_t>(context.band.pixelCount) + 8 * kHt0RowMargin;
      if (context.band.pixelCount <= 0) return kImgBadData;
      return ImgAllocBuffer(context.buffers[kHt0BufErrorRow], bytes, 1);
    }
    case 2: {
      if (const int code = NextCurveBlockId(context, next)) return code;
      if (const int code = Ht0ReadDitherMatrix(context, block)) return code;
      return Ht0PickDiffusionCurve(context);
    }
    case 3: {
      next = kNoMoreBlocks;
      if (const int code = Ht0ReadDotLevels(context, block)) return code;
      if (const int code = Ht0ApplyCalibCurves(context, context.colourInfo[0])) return code;
      return Ht0BuildDiffusionTables(context);
    }
    default:
      return kImgBadData;
  }
}

}  // namespace korvane::imaging
