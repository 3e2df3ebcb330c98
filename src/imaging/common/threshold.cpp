/*
 * Builds the diffusion threshold curve by interpolating between built-in breakpoints, and turns a
 * dither-matrix block into geometry and samples. The matrix takes two calls: Ht1ReadMatrixHeader
 * validates the block, fills the ThresholdMatrix and describes the sample data in a MatrixSource,
 * then Ht1ReadMatrixSamples uses both to fill a buffer of the size stated there. A block is tried
 * as a tagged one first and as a plain "0123" one second. Samples that lie row by row are
 * rearranged into interleaved row pairs; the others are copied as they stand. No state is kept
 * between calls.
 */
#include "imaging/common/threshold.h"

#include "imaging/common/resolution_ratio.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

struct CurvePreset {
  int32_t ratioMethod;
  int32_t outBit;  // 0: both bit depths
  std::span<const int16_t> x;
  std::span<const int16_t> y;
};

// Each X list pairs by index with its Y list, so the two need equal lengths, and X must rise
// strictly from 0 to 255 to keep the walk in Ht1BuildThresholdCurve inside it. Y may fall: here it
// drops from 254 at 12 to 170 at 13.
constexpr int16_t kX0[] = {0, 1, 3, 6, 12, 13, 24, 35, 52, 53, 102, 125, 144, 160, 170, 190, 210, 255};
constexpr int16_t kY0[] = {89,  89,  148, 170, 254, 170, 238, 260, 260,
                           280, 330, 390, 410, 460, 510, 560, 550, 642};
constexpr int16_t kX1[] = {0,  5,  6,  10, 11,  16,  17,  24,  25,  29,  35, 45,
                           50, 55, 70, 85, 102, 125, 145, 160, 180, 200, 255};
constexpr int16_t kY1[] = {120, 195, 255, 292, 169, 201, 213, 237, 241, 250, 269, 295,
                           293, 286, 297, 324, 342, 390, 415, 463, 547, 550, 650};
// The 1-bit form has one breakpoint more, (9, 150).
constexpr int16_t kX2b1[] = {0, 1, 2, 5, 8, 9, 14, 23, 40, 41, 48, 49, 102, 180, 255};
constexpr int16_t kY2b1[] = {70, 80, 100, 183, 242, 150, 170, 190, 220, 280, 280, 290, 340, 550, 640};
// With no breakpoint at 9, the fall from 242 to 170 is spread over 8 to 14: entry 9 becomes 920
// here, against 600 in the 1-bit curve.
constexpr int16_t kX2b2[] = {0, 1, 2, 5, 8, 14, 23, 40, 41, 48, 49, 102, 180, 255};
constexpr int16_t kY2b2[] = {70, 80, 100, 183, 242, 170, 190, 220, 280, 280, 290, 340, 550, 640};
constexpr int16_t kX3[] = {0,  5,  8,   9,   16,  17,  24,  28,  29,  38,  48,  49, 55,
                           70, 85, 100, 120, 135, 150, 165, 180, 200, 220, 230, 255};
constexpr int16_t kY3[] = {48,  127, 171, 204, 302, 208, 236, 241, 243, 271, 277, 294, 287,
                           294, 327, 341, 382, 402, 430, 482, 546, 549, 586, 605, 645};

constexpr int32_t kMatrixSignature = 0x472ef9cf;
constexpr int32_t kMatrixVersion = 3;
constexpr int32_t k0123Small = 65538;   // 256 x 256 + 2
constexpr int32_t k0123Large = 131074;  // 512 x 256 + 2
constexpr int32_t k0123Offset = 16;
// Room for 131,074 two-byte samples, the large form; the small form asks for the same buffer.
constexpr int32_t k0123BufferBytes = 0x40004;

// Per-ink start offsets of the plain blocks, by size and ink count.
constexpr InkOffset k0123Small4[] = {{64, 64}, {192, 36}, {128, 32}, {0, 0}};
// Six inks use the seven-ink tables too, and all seven entries are copied even then.
constexpr InkOffset k0123Small7[] = {{32, 128}, {96, 192}, {160, 64}, {0, 0},
                                     {64, 160}, {128, 32}, {192, 96}};
// The large matrix is twice as wide but no higher, so dx doubles and dy stays: {192, 36} becomes
// {384, 36}.
constexpr InkOffset k0123Large4[] = {{128, 64}, {384, 36}, {256, 32}, {0, 0}};
constexpr InkOffset k0123Large7[] = {{64, 128},  {192, 192}, {320, 64}, {0, 0},
                                     {128, 160}, {256, 32},  {384, 96}};

// Zero needs the v > 0 test, since the bit test alone would accept it.
bool IsPowerOfTwo(int32_t v) {
  return v > 0 && (v & (v - 1)) == 0;
}

int SetMatrix0123Geometry(ThresholdMatrix& matrix, int32_t count, int32_t inkCount) {
  std::span<const InkOffset> offsets;
  if (count == k0123Small) {
    matrix.width = 256;
    offsets =
        inkCount == 4 ? std::span<const InkOffset>(k0123Small4) : std::span<const InkOffset>(k0123Small7);
  } else if (count == k0123Large) {
    matrix.width = 512;
    offsets =
        inkCount == 4 ? std::span<const InkOffset>(k0123Large4) : std::span<const InkOffset>(k0123Large7);
  } else {
    return kImgBadData;
  }
  matrix.height = 256;
  if (inkCount != 4 && inkCount != 6 && inkCount != 7) return kImgBadData;
  for (size_t k = 0; k < offsets.size(); ++k) matrix.offsets[k] = offsets[k];
  matrix.sampleBytesA = 2;
  matrix.sampleBytesB = 0;
  matrix.headerByte26 = 3;
  matrix.layoutFlag = 0;
  return 0;
}

int ReadMatrix0123Header(ByteSpan block, int32_t inkCount, ThresholdMatrix& matrix, MatrixSource& source) {
  ByteReader in(block);
  if (in.U8At(0) != '0' || in.U8At(1) != '1' || in.U8At(2) != '2' || in.U8At(3) != '3') return kImgNotAMatrix;
  // Only a count above the large size gets the "too long" code. Other wrong counts, negative ones
  // included, fail in SetMatrix0123Geometry, so the cast to size_t below sees nothing but 65,538
  // or 131,074.
  const int32_t count = in.SLE32At(4);
  if (count > k0123Large) return kImgMatrixTooLong;
  if (const int code = SetMatrix0123Geometry(matrix, count, inkCount); code != 0) return code;
  if (!in.Holds(k0123Offset, static_cast<size_t>(count) * 2)) return kImgBadData;  // cut short
  source = {MatrixSource::kPlain0123, k0123Offset, count, k0123BufferBytes};
  return 0;
}

}  // namespace

int32_t HtCurveLerp(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  // Adding 0.5 before the truncating cast rounds halves up as long as the value is not negative.
  // x0 and x1 must differ.
  const double value = static_cast<double>(y1 - y0) * (x - x0) / (x1 - x0) + y0 + 0.5;
  return static_cast<int32_t>(value);
}

void Ht1BuildThresholdCurve(int32_t ratioMethod, int32_t outBit, int32_t curve[kThresholdCurveEntries]) {
  std::span<const int16_t> xs;
  std::span<const int16_t> ys;
  // Three times as wide takes the curve of twice as wide.
  const bool wide = ratioMethod == kRatioWide || ratioMethod == kRatioWideThree;
  if (ratioMethod == kRatioSquare) {
    xs = kX0, ys = kY0;
  } else if (ratioMethod == kRatioTall) {
    xs = kX1, ys = kY1;
  } else if (wide && outBit == 1) {
    xs = kX2b1, ys = kY2b1;
  } else if (wide && outBit == 2) {
    xs = kX2b2, ys = kY2b2;
  } else if (ratioMethod == kRatioWideFour) {
    xs = kX3, ys = kY3;
  } else {
    return;
  }
  // k is the left breakpoint of the current segment. One step per entry is enough because
  // breakpoints lie at least 1 apart.
  size_t k = 0;
  for (int32_t i = 0; i < kThresholdCurveEntries; ++i) {
    if (i > xs[k + 1]) ++k;  // a breakpoint stays with the segment before it
    // Scaling by four before interpolating keeps the finer steps: entry 2 of the square curve lies
    // between (1, 89) and (3, 148) and gives 474, while four times the rounded 119 would give 476.
    curve[i] = HtCurveLerp(i, xs[k], xs[k + 1], 4 * ys[k], 4 * ys[k + 1]);
  }
}

int HtMatrixBlockCheck(ByteSpan block, int32_t inkCount) {
  ByteReader in(block);
  // Byte 9 is the block's kind: kind 1 cannot serve eight inks, and kind 2 must have a zero layout
  // flag in byte 25, so its samples are read row by row.
  const bool ok = in.SLE32At(4) == kMatrixSignature && in.U8At(8) == kMatrixVersion &&
                  ((in.U8At(9) == 1 && inkCount != 8) || (in.U8At(9) == 2 && in.U8At(25) == 0));
  return ok && !in.Overran() ? 0 : kImgBadData;
}

int Ht1ReadMatrixHeader(ByteSpan block, int32_t inkCount, ThresholdMatrix& matrix, MatrixSource& source) {
  // A block that is not a usable tagged block for these inks is judged again as a plain one.
  if (HtMatrixBlockCheck(block, inkCount) != 0) return ReadMatrix0123Header(block, inkCount, matrix, source);
  ByteReader in(block);
  const int32_t kind = in.U8At(9);
  const int32_t headerLength = in.SLE16At(10);
  size_t offsetsAt = 0;
  if (kind == 1) {
    offsetsAt = inkCount == 4 ? 31 : inkCount == 6 ? 47 : inkCount == 7 ? 71 : 0;
  } else {
    // The offset lists for 4, 6, 7 and 8 inks lie back to back at four bytes an ink: 32 + 16 = 48,
    // 48 + 24 = 72, 72 + 28 = 100. An ink count without a list leaves 0 and is refused.
    offsetsAt = inkCount == 4 ? 32 : inkCount == 6 ? 48 : inkCount == 7 ? 72 : inkCount == 8 ? 100 : 0;
  }
  if (offsetsAt == 0) return kImgBadData;
  matrix.width = in.SLE16At(12);
  matrix.height = in.SLE16At(14);
  matrix.sampleBytesA = in.U8At(22);
  matrix.sampleBytesB = in.U8At(23);
  matrix.layoutFlag = in.U8At(25);
  matrix.headerByte26 = in.U8At(26);
  for (int32_t k = 0; k < inkCount; ++k) {
    const size_t at = offsetsAt + 4 * static_cast<size_t>(k);
    matrix.offsets[k].dx = in.SLE16At(at);
    matrix.offsets[k].dy = in.SLE16At(at + 2);
  }
  if (in.Overran()) return kImgBadData;
  // The position arithmetic wraps with W x H - 1 and takes rows in pairs.
  if (!IsPowerOfTwo(matrix.width) || !IsPowerOfTwo(matrix.height) || matrix.height < 2) return kImgBadData;
  // Must precede the cast to size_t, which would turn a negative length into a huge offset.
  if (headerLength < 0) return kImgBadData;
  const int32_t cells = matrix.width * matrix.height;  // at most 2^28
  // Layout 1 stores the two samples behind the last cell itself; for the other layout
  // Ht1ReadMatrixSamples appends them. The buffer holds cells + 2 samples either way, 131,076
  // bytes for 256 x 256.
  const int32_t values = matrix.layoutFlag == 1 ? cells + 2 : cells;
  if (!in.Holds(static_cast<size_t>(headerLength), static_cast<size_t>(values) * 2)) return kImgBadData;
  source = {MatrixSource::kTagged, headerLength, values, cells * 2 + 4};
  return 0;
}

// Expects matrix and source from a successful Ht1ReadMatrixHeader on the same block. After a
// failure samples may already be partly overwritten.
int Ht1ReadMatrixSamples(ByteSpan block, const ThresholdMatrix& matrix, const MatrixSource& source,
                         std::span<int16_t> samples) {
  ByteReader in(block);
  const size_t at = static_cast<size_t>(source.dataOffset);
  if (source.form == MatrixSource::kPlain0123 || matrix.layoutFlag == 1) {
    if (source.form == MatrixSource::kTagged && matrix.sampleBytesA + matrix.sampleBytesB != 2)
      return kImgBadData;
    if (static_cast<size_t>(source.valueCount) > samples.size()) return kImgBadData;
    for (int32_t i = 0; i < source.valueCount; ++i)
      samples[static_cast<size_t>(i)] = in.SLE16At(at + 2 * static_cast<size_t>(i));
    return in.Overran() ? kImgBadData : 0;
  }
  // Row by row in the file, into storage order: the two rows of a pair interleaved by column.
  const int32_t w = matrix.width;
  const int32_t h = matrix.height;
  if (matrix.sampleBytesA + matrix.sampleBytesB != 2) return kImgBadData;
  const auto width = static_cast<size_t>(w);
  const size_t cells = width * static_cast<size_t>(h);
  if (cells + 2 > samples.size()) return kImgBadData;
  size_t pos = at;
  for (int32_t y = 0; y < h; ++y) {
    const size_t pair = static_cast<size_t>(y & ~1) * width;
    const auto odd = static_cast<size_t>(y & 1);
    for (size_t x = 0; x < width; ++x) {
      const int16_t t = in.SLE16At(pos);
      pos += 2;
      if (t < 0) return kImgBadData;
      // With width 4, row 3 and column 1 land at 8 + 2 + 1 = 11, right behind row 2 of that column
      // at 10.
      samples[pair + 2 * x + odd] = t;
    }
  }
  if (in.Overran()) return kImgBadData;
  // The first column's pair is repeated behind the last cell, which is why the buffer needs cells
  // + 2 entries.
  samples[cells] = samples[0];
  samples[cells + 1] = samples[1];
  return 0;
}

}  // namespace korvane::imaging
