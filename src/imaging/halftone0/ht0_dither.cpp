// Method 10: colour pixels straight to four 2-bit ink planes by ordered dither.
//
// Each pixel picks a node of a 32 x 32 x 32 colour table: the matrix value decides, per axis,
// whether it rounds up or down between two grid points, in proportion to how close it lies, so that
// the average over the matrix interpolates. Each of the node's four ink amounts is then screened
// against the matrix with three dot sizes. The planes are screened at four matrix phases (H, N - H,
// N - G and G, with G taken 48 columns on) so that the inks do not stack their dots.
#include <algorithm>
#include <cstddef>
#include <new>

#include "imaging/common/lut_resample.h"
#include "imaging/common/result_codes.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kGridPoints = 32;
constexpr int32_t kGridNodes = kGridPoints * kGridPoints * kGridPoints;
constexpr int kPlanes = 4;
// A selector with this value picks the first colour table, any other value the second. Pixels
// without a selector line carry it too.
constexpr uint8_t kNoSelector = 85;
constexpr int32_t kMatrixPhase = 48;

// Buffer 9 and the buffers 10 to 12 that live inside it.
struct DitherWork {
  uint32_t word1[256];  // large-dot threshold low, medium-or-larger high
  uint32_t word2[256];  // any-dot threshold
  uint32_t word3[256];  // the level's amounts as read
  int32_t curveA[256];
  uint8_t unused[1024];
  uint8_t gridPairs[256][2];  // {grid index, weight of the upper point}
  uint16_t levels[256][4];
  uint8_t spare[2048];
};
static_assert(sizeof(DitherWork) == 9728);
static_assert(offsetof(DitherWork, curveA) == 3072 && offsetof(DitherWork, gridPairs) == 5120 &&
              offsetof(DitherWork, levels) == 5632);

DitherWork* Work(Kind0HalftoneContext& context) {
  return static_cast<DitherWork*>(context.buffers[kHt0BufDitherWork].pointer);
}

// The record of a fixed-header table that names its dot-level block.
int DotLevelBlock(const Kind0HalftoneContext& context, int32_t& next) {
  const ColourInfoRecord& info = context.colourInfo[0];
  if (info.smbId > 0) {
    next = info.smbId;
    return kImgOk;
  }
  if (info.attachedData == nullptr) return kImgBadData;
  // A negative size becomes an empty span here; converted straight to size_t it would turn into a
  // huge length.
  ByteReader in(ByteSpan(info.attachedData, static_cast<size_t>(std::max(info.attachedSize, 0))));
  if (in.LE32At(0) != 4) return kImgBadData;
  const uint32_t form = in.LE16At(4);
  if (form == 1) {
    next = in.LE16At(6);
  } else if (form == 2 && in.LE32At(8) == kCurveTag) {
    next = in.LE16At(context.band.inkSystem != 0 ? 16 : 18);
  } else {
    return kImgBadData;
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

// Resamples each colour table onto one shared set of 32 grid points, so that DitherLine can use a
// single level-to-cell table for all three axes and both colour tables.
int LoadGrid(Kind0HalftoneContext& context, ByteSpan block) {
  ByteReader in(block);
  if (in.LE16At(0) != kGridPoints || in.Overran()) return kImgBadMode;
  int32_t* points = context.dither.gridPoints;
  for (size_t i = 0; i < kGridPoints; ++i) points[i] = in.U8At(2 + i);
  // The points must run from 0 to 255 and rise strictly: LoadMatrix divides by the gap between
  // neighbours and relies on each level lying on a point or between two.
  if (in.Overran() || points[0] != 0 || points[kGridPoints - 1] != 255) return kImgBadData;
  for (int i = 1; i < kGridPoints; ++i) {
    if (points[i] <= points[i - 1]) return kImgBadData;
  }
  // Without a second colour result the first table serves both.
  if (context.colourResultCount != 2) context.colourInfo[1] = context.colourInfo[0];
  for (int which = 0; which < 2; ++which) {
    ColourInfoRecord& info = context.colourInfo[which];
    if (info.gridData == nullptr) return kImgBadParameter;
    // The new table is described in a copy, because info still describes the source that the
    // resampling reads. It is replaced only once the new table stands.
    ColourInfoRecord target = info;
    for (int axis = 0; axis < 3; ++axis) {
      target.gridCounts[axis] = kGridPoints;
      for (int i = 0; i < kGridPoints; ++i) target.axisPoints[axis][i] = static_cast<uint8_t>(points[i]);
    }
    target.gridCounts[3] = 1;
    BufferRecord& grid = context.buffers[which == 0 ? kHt0BufPairs : kHt0BufGridLut2];
    ImgReleaseBufferQuietly(grid);
    if (const int code = ImgAllocBuffer(grid, int64_t{4} * kGridNodes, 1)) return code;
    if (const int code = LutRegridPacked(info, target, static_cast<uint32_t*>(grid.pointer))) return code;
    target.gridData = static_cast<uint8_t*>(grid.pointer);
    target.channels = 4;
    info = target;
  }
  return kImgOk;
}

// Builds the work buffer that LoadLevels completes and DitherLine reads. It must follow LoadGrid,
// whose axis points it turns into the level-to-cell table.
int LoadMatrix(Kind0HalftoneContext& context, ByteSpan block) {
  if (const int code = Ht0ReadDitherMatrix(context, block)) return code;
  BufferRecord& work = context.buffers[kHt0BufDitherWork];
  ImgReleaseBufferQuietly(work);
  if (const int code = ImgAllocBuffer(work, sizeof(DitherWork), 1)) return code;
  DitherWork& w = *new (work.pointer) DitherWork{};
  // These three records only point into the work buffer, so they have to be set anew whenever it
  // is allocated.
  context.buffers[kHt0BufCurveA] = {sizeof w.curveA, w.curveA, nullptr};
  context.buffers[kHt0BufGridWeights] = {sizeof w.gridPairs, w.gridPairs, nullptr};
  context.buffers[kHt0BufDitherLevels] = {sizeof w.levels, w.levels, nullptr};
  // Per level: the grid cell it lies in and the weight of the cell's lower point, in 1/255 (255 on a
  // grid point itself).
  const uint8_t* p = context.colourInfo[0].axisPoints[0];
  // k is the next grid point not yet passed. Point 0 is level 0, so k is at least 1 when the else
  // branch runs; point 31 is level 255, so p[k] stays inside the 32 points.
  int32_t k = 0;
  for (int32_t i = 0; i < 256; ++i) {
    if (k < kGridPoints && i == p[k]) {
      w.gridPairs[i][0] = static_cast<uint8_t>(k);
      w.gridPairs[i][1] = 255;
      ++k;
    } else {
      w.gridPairs[i][0] = static_cast<uint8_t>(k - 1);
      // With points at 0 and 8, level 2 gets (8 - 2) * 255 / 8 = 191. DitherLine then steps up for
      // the even values 192 to 254, 32 out of 128, which matches the quarter of the way that level
      // 2 has gone.
      w.gridPairs[i][1] = static_cast<uint8_t>((p[k] - i) * 255 / (p[k] - p[k - 1]));
    }
  }
  const int32_t h = context.band.resolutionX;
  if (h != 360 && h != 720) return kImgBadData;
  std::copy_n(Ht0ThresholdCurve(Ht0Curve::kA), 256, w.curveA);
  return kImgOk;
}

// Turns the dot-level curve into thresholds in matrix units, one set per ink amount, so that
// Screen needs only comparisons. The work buffer must exist already, hence LoadMatrix comes first.
int LoadLevels(Kind0HalftoneContext& context, ByteSpan block) {
  if (context.band.resolutionX == 2880) return kImgUnsupported;
  DitherWork* w = Work(context);
  if (w == nullptr) return kImgBadData;
  ByteReader in(block);
  const bool tagged = in.LE32At(4) == kCurveTag && !in.Overran();
  int32_t type = kCurveTypeUnknown;
  if (tagged) type = static_cast<int32_t>(in.LE32At(kCurveTypeOffset));
  if (!tagged && CurveBlockType(block) == kCurveTypeLegacy) type = kCurveTypeLegacy;
  int32_t channels = 3, points = 256, bits = 8, shift = 0, flag = 0;
  size_t data = kCurveDataOffset;
  switch (type) {
    case kCurveTypeLegacy:
      data = 0;
      break;
    case kCurveType0:
      channels = in.SLE16At(kCurveChannelsOffset);
      points = in.SLE16At(kCurvePointsOffset);
      break;
    case kCurveType2:
      channels = in.U8At(kCurveChannelsOffset);
      points = in.SLE16At(kCurvePointsOffset);
      bits = in.U8At(kCurveSampleBitsOffset) * 8;
      break;
    case kCurveTypeShared:
      channels = in.SLE16At(kCurveChannelsOffset);
      points = in.SLE16At(kCurvePointsOffset);
      bits = in.SLE16At(kCurveSampleBitsOffset);
      shift = in.SLE16At(kCurveShiftOffset);
      flag = in.SLE16At(kCurveFlagOffset);
      break;
    default:
      return kImgBadCurveFormat;
  }
  if (channels != 3 || (bits != 8 && bits != 16)) return kImgBadCurveFormat;
  if (flag != 0 || (points != 256 && points != 512)) return kImgBadCurveScale;
  const size_t width = bits == 16 ? 2 : 1;
  // Only a positive shift moves the values; no sample has more than 16 bits to shift out.
  const int32_t rightShift = std::clamp(shift, 0, 16);
  const int32_t cells = context.matrixCells;
  for (int32_t v = 0; v < 256; ++v) {
    // 512 points keep the even ones, and the last point for the last level.
    const int32_t point = points == 512 ? (v == 255 ? 511 : 2 * v) : v;
    uint32_t amount[3];
    for (size_t k = 0; k < 3; ++k) {
      const size_t at = data + width * (3 * static_cast<size_t>(point) + k);
      amount[k] = static_cast<uint32_t>(width == 2 ? in.LE16At(at) : in.U8At(at)) >> rightShift;
      // The thresholds are indexed by amount.
      if (amount[k] > 255) return kImgBadData;
    }
    const uint32_t a = amount[0], b = amount[1], c = amount[2];
    const auto s = [cells](uint32_t x) {
      return static_cast<uint32_t>(static_cast<int64_t>(x) * cells / 255);
    };
    // The thresholds stack from the largest dot down. With 1024 cells and a = 51, b = 102, c = 51
    // the scaled parts are 204, 409 and 204, so large = 204, mediumUp = 613 and any = 817. Matrix
    // values below 204 give a large dot, those up to 612 a medium one, those up to 816 a small
    // one, and the rest nothing.
    const uint32_t large = s(c);
    const uint32_t mediumUp = s(c) + s(b);
    const uint32_t any = mediumUp + s(a);
    // mediumUp and a + b + c go into the upper halves of 32-bit words, where anything beyond 16
    // bits would be lost.
    if (mediumUp > 0xFFFF || any > 0xFFFF || a + b + c > 0xFFFF) return kImgBadData;
    w->word1[v] = large | mediumUp << 16;
    w->word2[v] = any;
    w->word3[v] = a | (a + b + c) << 16;
    w->levels[v][0] = static_cast<uint16_t>(a);
    w->levels[v][1] = static_cast<uint16_t>(b);
    w->levels[v][2] = static_cast<uint16_t>(c);
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

// Answers the two-bit code for one ink: 0 none, 1 small, 2 medium, 3 large. The lower the matrix
// value x, the bigger the dot.
uint32_t Screen(const DitherWork& w, uint32_t amount, int32_t x) {
  if (x >= static_cast<int32_t>(w.word2[amount])) return 0;
  if (x >= static_cast<int32_t>(w.word1[amount] >> 16)) return 1;
  if (x < static_cast<int32_t>(w.word1[amount] & 0xFFFF)) return 3;
  return 2;
}

bool IsBlack(const uint8_t* pixel) {
  return pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 0;
}

// Screens one line, or part of one, into four planes that lie bytesPerRow apart. start is the
// absolute column, which keeps the matrix aligned when a line comes in parts; startBit counts
// two-bit codes, not bits.
void DitherLine(Kind0HalftoneContext& context, const uint8_t* input, const uint8_t* selectors,
                uint8_t* output, int32_t bytesPerRow, int32_t startBit, int32_t count, int32_t start,
                int32_t line) {
  const DitherWork& w = *Work(context);
  const int32_t height = context.matrixHeight;
  // Columns wrap by masking, which needs a matrix width that is a power of two.
  const int32_t columnMask = context.matrixWidth - 1;
  // The second remainder brings a negative line number to a valid row: with height 64, line -3
  // uses row 61.
  const int32_t* matrixRow = static_cast<const int32_t*>(context.buffers[kHt0BufMatrix].pointer) +
                             static_cast<int64_t>((line % height + height) % height) * context.matrixWidth;
  const int32_t n = context.matrixCells - 1;
  const auto* lut1 = reinterpret_cast<const uint32_t*>(context.colourInfo[0].gridData);
  const auto* lut2 = reinterpret_cast<const uint32_t*>(context.colourInfo[1].gridData);
  const int32_t replication = context.band.replicationCode;
  const bool averaging = replication == -1;
  const int32_t factor = std::max(replication + 1, 1);

  uint8_t* planes[kPlanes];
  for (int k = 0; k < kPlanes; ++k) planes[k] = output + static_cast<int64_t>(k) * bytesPerRow + startBit / 4;
  int32_t position = startBit % 4;
  uint32_t bytes[kPlanes];
  // Codes already in the first byte ahead of position stay. At startBit 6 the output begins in
  // byte 1 at position 2, and the mask 0xF0 keeps that byte's two upper codes.
  for (int k = 0; k < kPlanes; ++k) bytes[k] = planes[k][0] & ~(0xFFu >> (2 * position)) & 0xFFu;

  uint32_t previousJ = 0x00640064;
  uint32_t previousK = 0x00034034;
  // Nodes run from 0 to 31, so 35 is near none of them: the first pixel that is not white is never
  // averaged with the seeds above.
  int32_t previousIndex[3] = {35, 35, 35};
  int32_t repeat = 0;
  for (int32_t d = start; d < start + count; ++d) {
    uint8_t colour[3];
    uint8_t selector = kNoSelector;
    if (averaging) {
      // When just one of the pair is black the result is black, not a mid tone, so thin black
      // detail survives the halving. Other pairs average with halves rounded up: 200 and 101 give
      // 151.
      const bool oneBlack = IsBlack(input) != IsBlack(input + 4);
      for (int c = 0; c < 3; ++c)
        colour[c] = oneBlack ? 0 : static_cast<uint8_t>((input[1 + c] + input[5 + c] + 1) >> 1);
      input += 8;
    } else {
      for (int c = 0; c < 3; ++c) colour[c] = input[1 + c];
      if (selectors != nullptr) selector = *selectors;
      if (++repeat == factor) {
        input += 4;
        if (selectors != nullptr) ++selectors;
        repeat = 0;
      }
    }
    uint32_t codes[kPlanes] = {0, 0, 0, 0};
    // White also leaves the previous node and amounts alone, so the pixel after a white gap is
    // compared with the last one before it that was not white.
    if (colour[0] + colour[1] + colour[2] != 765) {  // white prints nothing
      const int32_t h = matrixRow[d & columnMask];
      const int32_t g = matrixRow[(d + kMatrixPhase) & columnMask];
      int32_t index[3];
      bool near = true;
      for (int c = 0; c < 3; ++c) {
        const uint8_t* pair = w.gridPairs[colour[c]];
        // On a grid point the weight is 255, which h & 0xFE cannot reach, so level 255 stays on
        // node 31 and never steps outside the table. Bit 0 of h is kept for the rounding below.
        index[c] = pair[0] + ((h & 0xFE) >= pair[1] ? 1 : 0);
        near = near && std::abs(index[c] - previousIndex[c]) <= 1;
      }
      const uint32_t word =
          (selector == kNoSelector ? lut1 : lut2)[index[2] + 32 * index[1] + 1024 * index[0]];
      // Two inks travel in each word, one per 16-bit half: planes 0 and 2 in j, planes 1 and 3 in
      // k. The empty byte above each amount takes the carry when two amounts are added.
      uint32_t j = word & 0x00FF00FF;
      uint32_t k = (word >> 8) & 0x00FF00FF;
      if (near) {
        // Neighbours on nearby nodes are averaged, which hides the grid's steps in smooth areas.
        const uint32_t bias = (h & 1) == 0 ? 0x00010001 : 0;
        // A half sums to at most 255 + 255 + 1 = 511 and cannot spill into the other; the mask
        // removes the bit that the shift brings down from the upper half. An even h rounds up and
        // an odd one down: 40 and 61 become 51 or 50.
        j = ((j + bias + previousJ) >> 1) & 0x00FF00FF;
        k = ((k + bias + previousK) >> 1) & 0x00FF00FF;
      }
      // The averaged amounts are kept, not the table's own, so along a run of near nodes each
      // pixel carries a fading share of those before it.
      previousJ = j;
      previousK = k;
      std::copy_n(index, 3, previousIndex);
      codes[0] = Screen(w, j & 0xFF, h);
      codes[1] = Screen(w, k & 0xFF, n - h);
      codes[2] = Screen(w, j >> 16, n - g);
      codes[3] = Screen(w, k >> 16, g);
    }
    for (int p = 0; p < kPlanes; ++p) bytes[p] |= codes[p] << (6 - 2 * position);
    if (++position == 4) {
      for (int p = 0; p < kPlanes; ++p) {
        *planes[p]++ = static_cast<uint8_t>(bytes[p]);
        bytes[p] = 0;
      }
      position = 0;
    }
  }
  // A part-filled last byte goes out with zeros behind its final code; a later part of the line
  // reads it back and adds its own codes.
  if (position != 0) {
    for (int p = 0; p < kPlanes; ++p) *planes[p] = static_cast<uint8_t>(bytes[p]);
  }
}

}  // namespace

// Each call handles one block and names the one the next call must bring: the ids first, then the
// colour grid, the matrix and the dot levels. The step is counted before the work, so the call
// after a failed one moves on to the next step, and a fifth call answers kImgBadData.
int Ht0DitherLoadBlock(Kind0HalftoneContext& context, ByteSpan block, int32_t& next) {
  switch (++context.loadStep) {
    case 1: {
      if (const int code = Ht0ReadBlockIds(context, block)) return code;
      next = context.blockIds[0];
      if (context.band.pixelCount <= 0) return kImgBadData;
      const int64_t bytes = 4 * static_cast<int64_t>(context.band.pixelCount) + 8 * kHt0RowMargin;
      for (int row = kHt0BufErrorRow; row < kHt0BufErrorRow + 4; ++row) {
        if (const int code = ImgAllocBuffer(context.buffers[row], bytes, 1)) return code;
      }
      return kImgOk;
    }
    case 2: {
      const uint16_t id =
          context.blockIds[Ht0PickByRatio(context.band.resolutionX, context.band.resolutionY)];
      if (id == kHt0NoBlock) return kImgBadData;
      next = id;
      return LoadGrid(context, block);
    }
    case 3:
      if (const int code = DotLevelBlock(context, next)) return code;
      return LoadMatrix(context, block);
    case 4:
      next = kNoMoreBlocks;
      return LoadLevels(context, block);
    default:
      return kImgBadData;
  }
}

// Checks the part of the line against the band and the plane rows, then dithers two lines when
// lineCount is 2 and one line for any other count.
int Ht0DitherLines(Kind0HalftoneContext& context, const uint8_t* const* lines, uint8_t* const* rows,
                   int32_t bytesPerRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                   int32_t lineCount, int32_t lineNumber) {
  const int64_t end = static_cast<int64_t>(startPixel) + pixelCount;
  if (startPixel < 0 || pixelCount < 0 || end > context.band.pixelCount) return kImgOutsideLine;
  if (Work(context) == nullptr || context.buffers[kHt0BufMatrix].pointer == nullptr ||
      context.colourInfo[0].gridData == nullptr || context.colourInfo[1].gridData == nullptr ||
      lines == nullptr || rows == nullptr || startBit < 0 ||
      (2 * (static_cast<int64_t>(startBit) + pixelCount) + 7) / 8 > bytesPerRow) {
    return kImgUnsupported;
  }
  context.previousLine = lineNumber;
  context.previousEnd = startPixel + pixelCount;
  const int32_t count = lineCount == 2 ? 2 : 1;
  // Selector lines come with a second colour table only.
  const bool selectors = context.colourResultCount == 2;
  // Both lines' pointers are checked before either line is dithered, so a null one leaves the rows
  // untouched.
  for (int32_t i = 0; i < count; ++i) {
    if (lines[i] == nullptr || rows[i] == nullptr) return kImgUnsupported;
  }
  for (int32_t i = 0; i < count; ++i) {
    // Pixel lines take slots 0 and 1 and selector lines slots 2 and 3, even when only one line is
    // passed. A null selector line means the first colour table throughout.
    DitherLine(context, lines[i], selectors ? lines[2 + i] : nullptr, rows[i], bytesPerRow, startBit,
               pixelCount, startPixel, lineNumber + i);
  }
  if (count == 2 && pixelCount > 0) {
    // Plane 2 prints the union of both lines on each: its ink goes down as a pair.
    uint8_t* a = rows[0] + 2 * static_cast<int64_t>(bytesPerRow) + startBit / 4;
    uint8_t* b = rows[1] + 2 * static_cast<int64_t>(bytesPerRow) + startBit / 4;
    const int32_t first = startBit % 4;
    // This is the last byte touched, counted from the first: 7 pixels from position 2 end in byte
    // (2 * 9 - 1) / 8 = 2.
    const int64_t last = (2 * (static_cast<int64_t>(first) + pixelCount) - 1) / 8;
    for (int64_t i = 0; i <= last; ++i) {
      const uint8_t mask = i == 0 ? static_cast<uint8_t>(0xFFu >> (2 * first)) : 0xFF;
      // The bits are joined, not the larger code chosen: a small dot (1) on one line and a medium
      // one (2) on the other give a large one (3) on both.
      const uint8_t merged = (a[i] | b[i]) & mask;
      a[i] = static_cast<uint8_t>((a[i] & ~mask) | merged);
      b[i] = static_cast<uint8_t>((b[i] & ~mask) | merged);
    }
  }
  return kImgOk;
}

}  // namespace korvane::imaging
