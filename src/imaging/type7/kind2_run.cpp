// One kind-2 run: gray levels to ink amounts, the first partial byte, zones, and the screening of
// the eight planes (planes 4 to 6 diffused in screen mode 1, the rest dithered).
#include <algorithm>
#include <cstring>

#include "imaging/common/first_block.h"
#include "imaging/common/run_setup.h"
#include "imaging/common/zones.h"
#include "imaging/type7/kind2_screen.h"

namespace korvane::imaging {
namespace {

// Screens a run of pixels from two input lines into the output rows of eight planes. ScreenRun
// prepares zones, matrix positions, vertical tables and error rows, settles a start in mid-byte,
// and has ConvertBlocks write the ink amounts to c.levelStreams. Only then do the plane passes
// run, each reading its own stream and the pending bits the first block left. The order matters:
// ClipZones needs the layout built from the line width, and the zones are clipped again once the
// first block is done.
constexpr int32_t kPixelBytes = 4;

// Byte 0 of the pixel is not used. The weights add up to 100, so three bytes of 255 give exactly
// 255.
int32_t GrayOf(const uint8_t* pixel) {
  return (30 * pixel[1] + 59 * pixel[2] + 11 * pixel[3]) / 100;
}

// The 16-bit amount of plane p at gray level g.
uint32_t AmountOf(const uint8_t* gray, int32_t g, int32_t p) {
  // A gray level owns four words of two amounts each, the even plane in the high half. Level 10,
  // plane 5 is word 4 * 10 + 2 = 42, low half.
  const uint32_t word = Clr7PackedWord(gray, 4 * g + p / 2);
  return (p & 1) == 0 ? word >> 16 : word & 0xFFFFu;
}

int ClipZones(const Kind2HalftoneContext& c, int32_t s, ZoneLayout& clipped) {
  return HtClipZoneLayout(c.zones, c.lineWidth, c.startX + c.pixelCount, s, kKind2Clip, clipped);
}

void ResetErrorRows(Kind2HalftoneContext& c) {
  const int64_t y = c.lineNumber;
  const int64_t previous = c.previousLine;
  if (previous + 2 < y) {
    std::memset(c.errorArea, 0, static_cast<size_t>(c.errorAreaSize));
  } else if (previous + 1 == y && (y & 15) == 15 && c.endX != 0 && c.endX < c.lineWidth) {
    const size_t cells = static_cast<size_t>(c.lineWidth - c.endX);
    for (int32_t k = 0; k < kHt2Planes; ++k) {
      std::memset(c.errorRowsA[k] + c.endX, 0, cells * sizeof(int32_t));
      std::memset(c.errorRowsB[k] + c.endX, 0, cells * sizeof(int32_t));
    }
  }
}

// Each block's amounts of every plane: the words of line y and line y + 1, left pixel high.
void ConvertBlocks(Kind2HalftoneContext& c, int32_t patternPos, int32_t x, const uint8_t* line[2]) {
  const int32_t end = c.startX + c.pixelCount;
  int32_t pattern[kPatternLength];
  Ht1ReplicationPattern(c.replicationCode, pattern);
  int32_t mode = c.replicationCode;
  int32_t i = patternPos;
  int32_t n = 0;
  for (; x < end; x += 2) {
    // Mode 1 makes the right pixel a copy of the left, so an odd run never reads a pixel beyond
    // its end.
    if (x == end - 1) mode = 1;  // the last single pixel fills its block alone
    int32_t g[2][2];
    for (int32_t r = 0; r < 2; ++r) {
      g[r][0] = GrayOf(line[r]);
      g[r][1] = mode != 0 ? g[r][0] : GrayOf(line[r] + kPixelBytes);
    }
    if (mode != 0) {
      // While pixels are replicated, the pattern decides whether the source moves on after this
      // block. Its position wraps to 0 at the full length or at a negative entry.
      if (pattern[i] != 0) line[0] += kPixelBytes, line[1] += kPixelBytes;
      i = i + 1 < kPatternLength && pattern[i + 1] >= 0 ? i + 1 : 0;
    } else {
      line[0] += 2 * kPixelBytes;
      line[1] += 2 * kPixelBytes;
    }
    for (int32_t p = 0; p < kHt2Planes; ++p) {
      uint32_t* stream = c.levelStreams[1 + p];
      for (int32_t r = 0; r < 2; ++r)
        stream[n + r] = AmountOf(c.grayTable, g[r][0], p) << 16 | AmountOf(c.grayTable, g[r][1], p);
    }
    n += 2;
  }
}

// The dot sizes of a lone first block at x, by the zone x lies in.
template <int OutBit>
void BlendFirstBlock(const Kind2HalftoneContext& c, int32_t x, const uint32_t amounts[4][kHt2Planes],
                     const ZoneLayout& clipped, int32_t band, FirstBlockLevels& out) {
  const auto [first, second, w, blend, none] = HtPickZone(x, clipped, c.zones, band);
  // Outside the zones the levels keep the zeros the caller set, so the block gets no dots.
  if (none) return;
  for (int32_t p = 0; p < kHt2Planes; ++p) {
    const int32_t slot = kSlotOfPlane[p];
    const Ht2DotTable& t = c.dotTables[slot];
    for (int32_t j = 0; j < 4; ++j) {
      const uint32_t v = Ht2Entry(amounts[j][p]);
      const SmbLevel& a = t.zone[first][v];
      SmbLevel& level = out.level[slot][j];
      if (!blend) {
        level = a;
        continue;
      }
      const SmbLevel& b = t.zone[second][v];
      level.large = Ht1Blend(a.large, b.large, w);
      // At one bit only the large size is blended; the other sizes keep the caller's values.
      if constexpr (OutBit == 2) {
        level.any = Ht1Blend(a.any, b.any, w);
        level.medium = Ht1Blend(a.medium, b.medium, w);
      }
    }
  }
}

template <int OutBit>
int ScreenRun(Kind2HalftoneContext& c) {
  constexpr int32_t kDiffused[3] = {4, 5, 6};
  constexpr int32_t kDithered[5] = {0, 1, 2, 7, 3};
  uint32_t pending[2 * kHt2Planes] = {};
  int32_t positions[kMaxInks];
  Ht1MatrixStarts(positions, c.matrix, c.startX, c.lineNumber);
  // Works as a wrap-around mask only when the matrix has a power of two cells: 64 cells give 63.
  const int32_t mask = c.matrix.width * c.matrix.height - 1;
  uint8_t* rows[2 * kMaxInks];
  Ht1SetOutputRows(rows, c.outputRows, c.bytesPerPlaneRow, c.lineCount, c.planeCount);
  const uint8_t* line[2] = {c.inputLines[0], c.inputLines[1]};

  HtBuildZoneLayout(c.lineWidth, c.borderWidths, c.transitionWidths, c.zones);
  int32_t pattern[kPatternLength];
  Ht1ReplicationPattern(c.replicationCode, pattern);
  ZoneLayout clipped;
  if (const int code = ClipZones(c, c.startX, clipped); code != 0) return code;
  const int32_t band = HtVerticalBand(c.lineNumber, c.verticalBandsCopy);
  if (band < 0) return kImgUnsupported;
  // Has to come before the first block and the plane passes, which all read c.dotTables.
  if (band == kZoneTableBlend)
    HtBlendVerticalTables<OutBit>(c.lineNumber, c.dotTables, kMaxInks, c.verticalBands, c.verticalBandsCopy);
  ResetErrorRows(c);

  const int32_t b = c.startBit;
  int32_t x = c.startX;
  int32_t firstIndex = 0;
  int32_t patternPos = 0;
  if (b != 0) {
    if (b % 2 == 1) {
      // The run's first pixel is the right half of a block that starts before the run: the block
      // is screened alone, both columns that pixel.
      uint32_t amounts[4][kHt2Planes];
      const int32_t g[2] = {GrayOf(line[0]), GrayOf(line[1])};
      if (pattern[0] != 0) line[0] += kPixelBytes, line[1] += kPixelBytes;
      for (int32_t p = 0; p < kHt2Planes; ++p) {
        // Entries 0 and 1 are the upper line's left and right columns, 2 and 3 the lower line's.
        amounts[0][p] = amounts[1][p] = AmountOf(c.grayTable, g[0], p);
        amounts[2][p] = amounts[3][p] = AmountOf(c.grayTable, g[1], p);
      }
      Ht1AdvanceMatrix(positions, mask);
      FirstBlockLevels levels{};
      BlendFirstBlock<OutBit>(c, c.startX, amounts, clipped, band, levels);
      Ht1DitherFirstBlock<OutBit, kMaxInks>(c.matrix.thresholds, positions, pending, b - 1, levels);
      Ht1MergeFirstByte<OutBit, kMaxInks>(rows, b, c.lineCount, pending);
      x = c.startX + 1;
      // With b = 3 the lone block covers positions 2 and 3, so the next block starts at 4, one
      // input pixel further on.
      firstIndex = b + 1;
    } else {
      Ht1MergeFirstByte<OutBit, kMaxInks>(rows, b, c.lineCount, pending);
      firstIndex = b;
    }
    // The replication pattern resumes where the start bit falls in it: entry 1 for bits 1 and 2,
    // entry 2 beyond that, or 0 when the pattern is too short to have that entry.
    if (b <= 2)
      patternPos = pattern[1] >= 0 ? 1 : 0;
    else
      patternPos = pattern[2] >= 0 ? 2 : 0;
  }
  // The first block may have used up a pixel, so the zones must be cut again from the new x.
  if (const int code = ClipZones(c, x, clipped); code != 0) return code;
  ConvertBlocks(c, patternPos, x, line);

  const auto planeRun = [&](int32_t p) {
    Kind2PlaneRun run{};
    run.zones = &clipped;
    // Each plane has two pending words, one per output line: plane 3 takes 6 and 7.
    run.pending[0] = pending[2 * p];
    run.pending[1] = pending[2 * p + 1];
    run.table = &c.dotTables[kSlotOfPlane[p]];
    run.band = band;
    run.pixelIndex = firstIndex;
    run.matrixPos = positions[p];
    run.stream = c.levelStreams[1 + p];
    run.outRows[0] = rows[2 * p];
    run.outRows[1] = rows[2 * p + 1];
    // Planes 4 to 6 diffuse into error rows p + 1; the dithered planes have none.
    if (p >= 4 && p <= 6) {
      run.errorRowSmall = c.errorRowsA[p + 1];
      run.errorRowMedium = OutBit == 2 ? c.errorRowsB[p + 1] : run.errorRowSmall;
    }
    return run;
  };
  // Outside diffusion mode these three planes are dithered as well, so all eight are screened in
  // either mode.
  for (const int32_t p : kDiffused) {
    if (c.screenMode == kScreenDiffusion)
      Ht2DiffusePlane(c, planeRun(p));
    else
      Ht2DitherPlane<OutBit>(c, planeRun(p));
  }
  for (const int32_t p : kDithered) Ht2DitherPlane<OutBit>(c, planeRun(p));
  return kImgOk;
}

}  // namespace

// The four-wide ratio is accepted only at two bits. Other combinations are refused before the
// context is touched.
int Ht2ScreenRun(Kind2HalftoneContext& c) {
  if (c.outBit == 1 && (c.ratio == kRatioSquare || c.ratio == kRatioWide)) return ScreenRun<1>(c);
  if (c.outBit == 2 && (c.ratio == kRatioSquare || c.ratio == kRatioWide || c.ratio == kRatioWideFour))
    return ScreenRun<2>(c);
  return kImgUnsupported;
}

}  // namespace korvane::imaging
