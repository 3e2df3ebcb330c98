// Halftone kind 2's entry points, its load steps and the work areas they set up.
#include <algorithm>
#include <cstring>

#include "imaging/common/engines.h"
#include "imaging/common/records.h"
#include "imaging/common/threshold.h"
#include "imaging/common/zones.h"
#include "imaging/type7/kind2_context.h"

namespace korvane::imaging {
namespace {

// Sets up a gray halftone context from a band and a colour record, loads its tables from two to
// four blocks, screens one or two lines per call and finally frees it. Ht2LoadBlock is a state
// machine over loadStep: a call consumes one block and names the next through outNext, first
// curves, then the matrix, then, only when inkIds.flag is 1, the ink combination and the weights
// table. Ht2ProcessLines refuses to run until the last of these has set loadComplete. The work
// areas belong to c.buffers; the thresholds, level streams and error rows are pointers into them
// and end with FreeBuffers.
enum LoadStep : int32_t { kWantCurves = 0, kWantMatrix = 1, kWantCombination = 2, kWantIcTable = 3 };
constexpr int32_t kInkCombinationBlock = 991;
constexpr int32_t kHt2InputLayout = 3;

// Kind 1's ink counts, less the four-ink systems, which kind 2 has no planes for.
int32_t PlaneCount(int32_t inkSystem) {
  return inkSystem == 1 || inkSystem == 5 ? -1 : Ht1InkCount(inkSystem);
}

// Rounds up to a multiple of 4 strictly above v, so there is always at least one spare unit: 13
// gives 16, and 16 gives 20.
int32_t RoundUpTo4Plus(int64_t v) {
  return static_cast<int32_t>(v + 4 - v % 4);
}

// Rebuilds from the stored curve points, overwriting the whole table, so calling it again does not
// sum the levels twice.
void ExpandSlot(Kind2HalftoneContext& c, int32_t slot) {
  SmbLevel* table = c.dotTables[slot].zone[kZoneTableBody];
  Ht2ExpandCurve(c.smbTables[static_cast<size_t>(slot)][kZoneTableBody].data(), table);
  Ht2CumulateLevels(table, kHt2Levels);
}

// Goes on through the remaining buffers after a failure and answers with the first error met.
int FreeBuffers(Kind2HalftoneContext& c) {
  int answer = kImgOk;
  for (BufferRecord& b : c.buffers) {
    if (const int code = ImgReleaseBuffer(b); answer == kImgOk) answer = code;
  }
  return answer;
}

// The handle lies inside the block it frees, so c must not be touched afterwards.
int ReleaseContext(Kind2HalftoneContext* c) {
  return ImgReleaseRaw(c->raw);
}

// A replication code is the factor less one, and startX must be a multiple of that factor. The
// output must also start on a group boundary: with code 3 a one-bit byte holds two groups of four
// pixels, hence 0 or 4, while at two bits one group fills the byte, hence 0 only.
bool StartsAreAligned(const Kind2HalftoneContext& c) {
  const int32_t x = c.startX;
  const int32_t b = c.startBit;
  switch (c.replicationCode) {
    case 0:
      return true;
    case 1:
      return x % 2 == 0 && b % 2 == 0;
    case 3:
      return x % 4 == 0 && (c.outBit == 1 ? (b == 0 || b == 4) : b == 0);
    case 7:
      return x % 8 == 0 && b == 0;
    case 15:
      return x % 16 == 0 && b == 0;
    default:
      return false;
  }
}

int CheckRun(const Kind2HalftoneContext& c) {
  // PlaneCount's -1 is not refused while loading; it ends here, at the first run.
  if (c.planeCount != kHt2Planes || (c.screenMode != kScreenDiffusion && c.screenMode != kScreenDither))
    return kImgUnsupported;
  // Pixels are read as four bytes, red to blue in bytes 1 to 3.
  if (c.inputChannels != kHt2InputLayout) return kImgUnsupported;
  if (c.bytesPerPlaneRow < 0 || c.lineNumber < 0) return kImgUnsupported;
  if (!StartsAreAligned(c)) return kImgUnsupported;
  if (c.secondRowFlag != 0 && c.secondRowFlag != 1) return kImgUnsupported;
  if (c.startX < 0 || c.pixelCount < 0 || int64_t{c.lineWidth} < int64_t{c.startX} + c.pixelCount)
    return kImgUnsupported;
  // One-bit output takes the wide ratio in both screen modes but the square ratio only when
  // dithered. Two-bit output excludes just the tall ratio, as Ht2Create has already turned away
  // two others.
  if (c.outBit == 1) {
    if (!(c.ratio == kRatioWide || (c.ratio == kRatioSquare && c.screenMode == kScreenDither)))
      return kImgUnsupported;
  } else if (c.outBit == 2) {
    if (c.ratio == kRatioTall) return kImgUnsupported;
  } else {
    return kImgUnsupported;
  }
  if (c.lineCount != 1 && c.lineCount != 2) return kImgUnsupported;
  // startBit counts pixels within the first output byte, not bits: at two bits a byte holds four
  // pixels, so 0 to 3 are valid.
  if (c.startBit < 0 || c.startBit >= 8 / c.outBit) return kImgUnsupported;
  if (c.inputLines[0] == nullptr || c.outputRows[0] == nullptr) return kImgUnsupported;
  if (c.lineCount == 2 && (c.inputLines[1] == nullptr || c.outputRows[1] == nullptr)) return kImgUnsupported;
  if (c.secondRowFlag == 1 && c.outputRows[1] == nullptr) return kImgUnsupported;
  return kImgOk;
}

}  // namespace

// Draws advance the one generator in the context, so adding, dropping or reordering a draw changes
// the random numbers of everything screened after it.
uint32_t Ht2Random(Kind2HalftoneContext& c) {
  return Ht1Random(c.mt);
}

void Ht2BuildThresholdCurve(int32_t ratio, int32_t outBit, int32_t curve[kThresholdCurveEntries]) {
  // The presets are kind 1's.
  if (ratio < kRatioSquare || ratio > kRatioWideFour) return;
  Ht1BuildThresholdCurve(ratio, outBit, curve);
}

// Reads 512 points and fills all 65535 entries, 128 per segment. Segments end at entry 65407; the
// loop below fills the rest.
void Ht2ExpandCurve(const LevelTriple* p, SmbLevel* table) {
  for (int32_t k = 0; k < 511; ++k) {
    for (int32_t j = 0; j < 128; ++j) {
      // Interpolating back from the right-hand point makes the division truncate towards that
      // point. Between 10 and 20 at j = 32, d is -96 and -960 / 128 gives -7, so the entry is 13;
      // counting forward from 10 would give 12.
      const int64_t d = j - 128;  // e - 128 (k + 1)
      const auto at = [&](int32_t a, int32_t b) {
        return static_cast<int32_t>(b + (int64_t{b} - a) * d / 128);
      };
      table[128 * k + j] = {at(p[k].first, p[k + 1].first), at(p[k].second, p[k + 1].second),
                            at(p[k].third, p[k + 1].third)};
    }
  }
  // Past the last segment the amounts keep the last point: left at 0 they would print nothing.
  for (int32_t e = kHt2LastSegmentEnd; e < kHt2Levels; ++e)
    table[e] = {p[511].first, p[511].second, p[511].third};
}

// Turns separate small, medium and large amounts into running sums, so {10, 20, 5} becomes {35,
// 25, 5}. It works in place and must run once per expansion: a second pass would give {65, 30, 5}.
void Ht2CumulateLevels(SmbLevel* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    SmbLevel& l = table[i];
    l = {l.any + l.medium + l.large, l.medium + l.large, l.large};
  }
}

int Ht2ReadInkCurves(Kind2HalftoneContext& c, ByteSpan block) {
  ByteReader in(block);
  const int32_t type = in.SLE32At(kCurveTypeOffset);
  int code = kImgOk;
  if (type == kCurveTypeShared) {
    LevelTriple triple{};
    code = CurveLoadSharedOne(block, triple, c.levelScratch);
    // A shared curve is expanded again for every ink, so later code can index dotTables by slot
    // whichever curve type was loaded.
    for (int32_t slot = 0; slot < kMaxInks; ++slot) {
      SmbLevel* table = c.dotTables[slot].zone[kZoneTableBody];
      Ht2ExpandCurve(c.levelScratch, table);
      Ht2CumulateLevels(table, kHt2Levels);
      std::copy_n(c.levelScratch + kSmbLevels, kSmbLevels,
                  c.smbTables[static_cast<size_t>(slot)][kZoneTableBody].begin());
      c.curveTriples[slot] = triple;
    }
  } else if (type == kCurveTypePerInk) {
    code = CurveLoadPerInkZone(block, kZoneTableBody,
                               std::span<LevelTriple, kCurvePlanes>(c.curveTriples, kCurvePlanes),
                               c.smbTables, c.band.inkSystem, c.extraSlotFlag);
    for (int32_t slot = 0; slot < kSmbSlots; ++slot) ExpandSlot(c, slot);
  } else {
    return kImgBadData;
  }
  return code;
}

// The header comes first because it gives the buffer size the samples need. Sizes are in bytes and
// samples are 16-bit, hence the division by 2.
int Ht2LoadMatrix(Kind2HalftoneContext& c, ByteSpan block) {
  MatrixSource source{};
  if (const int code = Ht1ReadMatrixHeader(block, kHt2Planes, c.matrix, source); code != 0) return code;
  if (const int code = ImgAllocBuffer(c.buffers[kHt2ThresholdBuffer], source.bufferBytes, 1); code != 0)
    return code;
  auto* samples = static_cast<int16_t*>(c.buffers[kHt2ThresholdBuffer].pointer);
  c.matrix.thresholds = samples;
  return Ht1ReadMatrixSamples(block, c.matrix, source,
                              std::span<int16_t>(samples, static_cast<size_t>(source.bufferBytes / 2)));
}

int Ht2AllocWorkRows(Kind2HalftoneContext& c) {
  const int64_t w = std::max(c.band.lineWidth, 0);
  // Rounding this first row to a multiple of 4 keeps the word rows behind it aligned. A width of
  // 100 gives 16 bytes here and 404 for each plane, 3248 in all.
  const int64_t byteRow = RoundUpTo4Plus(w / 8 + 1);
  // One word per pixel and one more, since a two-pixel block takes two words: 5 pixels make 3
  // blocks and need 6 words.
  const int64_t wordRow = 4 * w + 4;
  if (const int code = ImgAllocBuffer(c.buffers[kHt2StreamBuffer], byteRow + kHt2Planes * wordRow, 1);
      code != 0)
    return code;
  auto* base = static_cast<uint8_t*>(c.buffers[kHt2StreamBuffer].pointer);
  c.levelStreams[0] = reinterpret_cast<uint32_t*>(base);
  for (int32_t p = 0; p < kHt2Planes; ++p)
    c.levelStreams[1 + p] = reinterpret_cast<uint32_t*>(base + byteRow + p * wordRow);

  // The 60 extra cells leave a margin on both sides of a row, so errors can spread past the line's
  // ends. The 64 bytes per cell column below are 8 planes times 2 rows times 4 bytes.
  const int64_t e = RoundUpTo4Plus(w + 60);
  if (const int code = ImgAllocBuffer(c.buffers[kHt2ErrorBuffer], 64 * e, 1); code != 0) return code;
  c.errorAreaSize = c.buffers[kHt2ErrorBuffer].size;
  c.errorArea = static_cast<int32_t*>(c.buffers[kHt2ErrorBuffer].pointer);
  for (int32_t k = 0; k < kHt2Planes; ++k) {
    // A plane's two rows are neighbours, B before A, and both pointers skip the left margin, so
    // small negative indices stay inside the area.
    c.errorRowsB[k] = c.errorArea + kErrorMargin + (2 * k) * e;
    c.errorRowsA[k] = c.errorArea + kErrorMargin + (2 * k + 1) * e;
  }
  return kImgOk;
}

int Ht2Create(const BandRecord* band, const EngineInfoList* engines, int32_t, int32_t* outFirstBlock,
              void** outContext) {
  if (engines == nullptr || outFirstBlock == nullptr || outContext == nullptr) return kImgUnsupported;
  if (engines->second != nullptr) return kImgBadData;
  if (Clr7CheckBandRecord(band) != 0) return kImgUnsupported;
  // The cast checks nothing: the caller must have put a Type7ColourInfoRecord in first.
  const auto* colour = static_cast<const Type7ColourInfoRecord*>(engines->first);
  if (colour == nullptr) return kImgUnsupported;

  ImgBuffer block;
  if (const int r = block.Allocate(sizeof(Kind2HalftoneContext), true); r != kImgOk) return r;
  auto* c = block.As<Kind2HalftoneContext>();
  // Ownership passes from the local guard to the context here; every later error path has to call
  // ReleaseContext itself.
  c->raw = block.Detach().raw;
  // The values are positional and must follow Kind2Band's order: pixelLayout becomes
  // inputChannels, pixelCount becomes lineWidth, and the closing 0 is secondRowFlag.
  c->band = {band->resolutionX, band->resolutionY, band->screenMode, band->outBit,          band->pixelLayout,
             band->inkSystem,   band->pixelCount,  band->pageLength, band->replicationCode, 0};
  c->grayTable = Clr7PackedRows(*colour);
  // This is a copy, because the later load steps write to the record.
  c->inkIds = colour->inkIds;
  c->ratio = ImgResolutionRatio(band->resolutionX, band->resolutionY);
  if (c->ratio == kRatioWideThree || c->ratio == kRatioUnsupported) {
    ReleaseContext(c);
    return kImgBadData;
  }
  c->loadStep = kWantCurves;
  *outContext = c;
  *outFirstBlock = colour->firstHalftoneBlock;
  return kImgOk;
}

int Ht2LoadBlock(void* context, ByteSpan block, int32_t* outNext) {
  if (context == nullptr || outNext == nullptr) return kImgUnsupported;
  auto& c = *static_cast<Kind2HalftoneContext*>(context);
  c.loadComplete = 0;
  switch (c.loadStep) {
    case kWantCurves: {
      c.loadStep = kWantMatrix;
      c.planeCount = PlaneCount(c.band.inkSystem);
      c.extraSlotFlag = 0;
      if (const int code = Ht2ReadInkCurves(c, block); code != 0) return code;
      *outNext = kMatrixBlockOfRatio[c.ratio];
      return kImgOk;
    }
    case kWantMatrix: {
      c.loadStep = kWantCombination;
      if (const int code = Ht2LoadMatrix(c, block); code != 0) return code;
      if (const int code = Ht2AllocWorkRows(c); code != 0) return code;
      // The depth comes from the band because c.outBit is not set until a run.
      Ht2BuildThresholdCurve(c.ratio, c.band.outBit, c.thresholdCurve);
      // Seeding happens here and not in Ht2ProcessLines, so the random sequence carries on from
      // one run to the next.
      MtSeedByArray(kHt1SeedKey, 4, c.mt);
      c.borderWidths = c.transitionWidths = SideWidths{};
      // Every line a body line: kind 2 prints no borders.
      c.verticalBands = {{0, 0, 0, 0x7ffffffe, 0x7ffffffe, 0x7ffffffe}};
      c.verticalBandsCopy = c.verticalBands;
      *outNext = c.inkIds.flag == 1 ? kInkCombinationBlock : kNoMoreBlocks;
      // Without ink-ID blocks the matrix is the last block and loading ends at this step.
      c.loadComplete = *outNext == kNoMoreBlocks ? 1 : 0;
      return kImgOk;
    }
    case kWantCombination: {
      c.loadStep = kWantIcTable;
      if (const int code = Ht2ReadInkCombination(block, c.inkIds); code != 0) return code;
      if (const int code = Ht2ScatterInkValues(c.inkIds); code != 0) return code;
      *outNext = c.inkIds.inkIdBlock;
      return kImgOk;
    }
    case kWantIcTable: {
      if (const int code = Ht2ReadIcTable(block, c.icTable); code != 0) return code;
      // The rebuild is given only the context, so the weights table must already be in c.icTable.
      if (const int code = Ht2RebuildDotTables(c); code != 0) return code;
      *outNext = kNoMoreBlocks;
      c.loadComplete = 1;
      return kImgOk;
    }
    default:
      return kImgBadData;
  }
}

int Ht2ProcessLines(void* context, const uint8_t* const* lines, uint8_t* const* planeRows,
                    int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                    int32_t lineCount, int32_t y, int32_t, int32_t) {
  if (context == nullptr || lines == nullptr || planeRows == nullptr) return kImgUnsupported;
  auto& c = *static_cast<Kind2HalftoneContext*>(context);
  // Loading must be complete: a run before the matrix has no thresholds, one before the ink-ID
  // blocks would print with dot sizes the printer's inks do not have.
  if (c.loadComplete != 1) return kImgBadData;
  // CheckRun and the screening read the context, not the arguments, so the run fields are filled
  // before either is called.
  c.startBit = startBit;
  c.pixelCount = pixelCount;
  c.startX = startPixel;
  c.endX = startPixel + pixelCount;
  c.bytesPerPlaneRow = bytesPerPlaneRow;
  c.outputRows = planeRows;
  c.lineCount = lineCount;
  // Must come before lineNumber is overwritten, or the previous line would be lost.
  c.previousLine = c.lineNumber;
  c.lineNumber = y;
  c.outBit = c.band.outBit;
  c.lineWidth = c.band.lineWidth;
  c.pageLength = c.band.pageLength;
  c.replicationCode = c.band.replicationCode;
  c.secondRowFlag = c.band.secondRowFlag;
  c.screenMode = c.band.screenMode;
  c.inputChannels = c.band.inputChannels;

  // lines[1] is read only for a two-line run; a one-line caller may pass a single pointer, and its
  // line then stands in for the second.
  const uint8_t* const one[2] = {lines[0], lineCount == 2 ? lines[1] : lines[0]};
  c.inputLines = one;
  if (const int code = CheckRun(c); code != 0) {
    c.inputLines = nullptr;
    return code;
  }
  const uint8_t* const block[4] = {one[0], one[1], one[0], one[1]};
  c.inputLines = block;
  const int code = Ht2ScreenRun(c);
  // The array is local to this call, so the context must not keep pointing at it.
  c.inputLines = nullptr;
  return code;
}

int Ht2Destroy(void* context) {
  if (context == nullptr) return kImgUnsupported;
  auto* c = static_cast<Kind2HalftoneContext*>(context);
  // The buffers go first because their records are stored in the context.
  if (const int code = FreeBuffers(*c); code != 0) return code;
  return ReleaseContext(c);
}

}  // namespace korvane::imaging
