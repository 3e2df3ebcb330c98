/*
 * Builds a colour halftone engine from its records and data blocks, then passes runs of lines to
 * it. Creation copies the records into a context; each load call then performs the next step by a
 * counter in that context and names the block wanted next. Step 0 allocates the state and packs
 * the colour tables into ink words, step 1 reads the threshold matrix, steps 2 and 3 the dot sizes
 * of body and border. Lines can be screened only after a step has answered kNoMoreBlocks, which
 * sets loadComplete. Destruction releases the buffers and finally the context's own memory.
 */
#include "imaging/halftone1/kind1_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/common/curve_block.h"
#include "imaging/common/engines.h"
#include "imaging/common/lut_resample.h"
#include "imaging/common/resolution_ratio.h"
#include "imaging/common/result_codes.h"
#include "imaging/common/threshold.h"
#include "imaging/halftone1/dot_sizes.h"
#include "imaging/halftone1/ink_curves.h"
#include "imaging/halftone1/kind1_zones.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kRgbNodes = 64 * 64 * 64;
constexpr int32_t kCmykNodes = 32 * 32 * 32 * 32;
// Eight bytes a node plus four: 64 x 64 x 64 x 8 = 0x200000. The CMYK size follows the same rule
// with 32 steps on four axes.
constexpr int32_t kRgbTableBytes = 0x200004;
constexpr int32_t kCmykTableBytes = 0x800004;
constexpr int32_t kMaxTableChannels = 8;  // a node of the dense tables holds at most eight bytes
// Also the cap for border and transition widths in SetZoneWidths.
constexpr int32_t kMaxLineWidth = 1 << 20;
constexpr int32_t kUnboundedPage = 0x7ffffffe;
constexpr int32_t kUnitDotsPer25 = 0;  // border widths in 1/25 inch
constexpr int32_t kUnitDots = 16;      // border widths in dots

// The load steps, in the order the blocks arrive.
enum LoadStepIndex : int32_t {
  kStepTables = 0,
  kStepMatrix = 1,
  kStepBodyDots = 2,
  kStepBorderDots = 3,
};

// Rounds an odd width up to the next even one: 43 becomes 44, 44 stays.
int32_t EvenUp(int32_t v) {
  return v + (v & 1);
}

// The memory is recorded in the context, so a step that fails halfway leaves its buffers to
// Ht1Destroy.
int AllocateBuffer(Kind1HalftoneContext& context, int32_t which, int64_t bytes) {
  return ImgAllocBuffer(context.buffers[which], bytes, 1);
}

// Allocates the state, then the ink tables, error rows and level rows it points into.
// context.state is set as soon as the state exists, before the later allocations that can still
// fail.
int AllocateState(Kind1HalftoneContext& context, bool cmyk) {
  if (const int code = AllocateBuffer(context, kBufferState, sizeof(Kind1HalftoneState)); code != 0)
    return code;
  Kind1HalftoneState& state = *new (context.buffers[kBufferState].pointer) Kind1HalftoneState{};
  context.state = &state;
  if (context.tableCount != 1 && context.tableCount != 2) return kImgBadData;
  const int64_t tableBytes = cmyk ? kCmykTableBytes : kRgbTableBytes;
  if (const int code = AllocateBuffer(context, kBufferInkTables, context.tableCount * tableBytes);
      code != 0) {
    return code;
  }
  auto* tables = static_cast<uint8_t*>(context.buffers[kBufferInkTables].pointer);
  state.lutA = reinterpret_cast<uint32_t*>(tables);
  // With one colour table both pointers lead to the same memory, so anything that rewrites the
  // tables in place must visit it once only.
  state.lutB = context.tableCount == 2 ? reinterpret_cast<uint32_t*>(tables + tableBytes) : state.lutA;

  const int32_t width = context.band.pixelCount;
  // The cap also keeps width + 64 and 2 * width below inside an int.
  if (width < 0 || width > kMaxLineWidth) return kImgBadData;
  // Each row has 30 cells of margin on both sides for the neighbours the diffusion touches.
  const int32_t n = (width + 64) & ~3;
  // 64 x n bytes are sixteen rows of n four-byte cells. Rounding down to a multiple of four still
  // leaves n at least width + 61: a width of 101 gives 164.
  if (const int code = AllocateBuffer(context, kBufferErrorRows, int64_t{64} * n); code != 0) return code;
  state.errorArea = static_cast<int32_t*>(context.buffers[kBufferErrorRows].pointer);
  state.errorAreaSize = context.buffers[kBufferErrorRows].size;
  for (int32_t k = 0; k < kMaxInks; ++k) {
    // Plane k owns two neighbouring rows, 2k and 2k + 1. The pointers skip the left margin, so
    // small negative indexes remain inside the row.
    state.errorRowsB[k] = state.errorArea + kErrorMargin + (2 * k) * n;
    state.errorRowsA[k] = state.errorArea + kErrorMargin + (2 * k + 1) * n;
  }

  // One bit a pixel for the detail row and two bytes a pixel for each level row, both in whole
  // 32-bit words: a width of 100 gives 16 and 204 bytes. Multiples of four keep every row start
  // aligned for its uint32_t pointer.
  const int32_t detailBytes = ((width / 8 + 1) & ~3) + 4;
  const int32_t levelBytes = ((2 * width) & ~3) + 4;
  if (const int code =
          AllocateBuffer(context, kBufferLevelRows, detailBytes + int64_t{kMaxInks} * levelBytes);
      code != 0) {
    return code;
  }
  auto* rows = static_cast<uint8_t*>(context.buffers[kBufferLevelRows].pointer);
  state.detailRow = reinterpret_cast<uint32_t*>(rows);
  for (int32_t k = 0; k < kMaxInks; ++k) {
    state.levelRows[k] = reinterpret_cast<uint32_t*>(rows + detailBytes + k * levelBytes);
  }
  return 0;
}

// Runs the freshly loaded tables of one zone through the calibration curves, if the first colour
// record has any. Must follow Ht1LoadSmbBlock, which fills those tables and sets extraSlotFlag.
int ApplyInkCurves(Kind1HalftoneContext& context, int32_t zoneTable) {
  const ColourInfoRecord& record = context.colourInfo[0];
  if (record.calibrationFlag == 0) return 0;
  if (record.calibCurves == nullptr) return kImgUnsupported;
  InkCurves curves{};
  // Curves are looked up for all codes, but Ht1ApplyInkCurves refuses a null one only when the ink
  // system prints that code or slot 8 needs it.
  for (int32_t code = 0; code < kCalibCodes; ++code)
    curves.curve[code] = CurveFindInkCurve(record.calibCurves, code);
  curves.fractionBits = record.calibCurves->fractionBits;
  Kind1HalftoneState& state = *context.state;
  return Ht1ApplyInkCurves(state.smbTables, curves, context.band.inkSystem, zoneTable, state.extraSlotFlag);
}

void ClearSideWidths(Kind1HalftoneState& state) {
  state.borderWidths = {};
  state.transitionWidths = {};
}

// Works on a copy of the state's matrix, which is stored back only when header and samples have
// both been read. The header has to come first, since it gives the size of the sample buffer.
int LoadMatrix(Kind1HalftoneContext& context, ByteSpan block) {
  Kind1HalftoneState& state = *context.state;
  MatrixSource source{};
  ThresholdMatrix matrix = state.matrix;
  if (const int code = Ht1ReadMatrixHeader(block, state.inkCount, matrix, source); code != 0) return code;
  BufferRecord& samples = context.buffers[kBufferThresholds];
  ImgReleaseBufferQuietly(samples);
  if (const int code = AllocateBuffer(context, kBufferThresholds, source.bufferBytes); code != 0) return code;
  auto* thresholds = static_cast<int16_t*>(samples.pointer);
  // bufferBytes counts bytes and the span counts 16-bit samples, hence the division by two.
  const int code = Ht1ReadMatrixSamples(
      block, matrix, source, std::span<int16_t>(thresholds, static_cast<size_t>(source.bufferBytes) / 2));
  if (code != 0) return code;
  matrix.thresholds = thresholds;
  state.matrix = matrix;
  return 0;
}

// Sides flagged for borders must carry widths of 0 or more; unflagged sides get none.
int CheckBorderFlags(Kind1HalftoneContext& context) {
  // References into the context, because unflagged sides are set to zero in its own copies of the
  // records. The caller's records keep their values.
  BandRecord& band = context.band;
  ColourInfoRecord& record = context.colourInfo[0];
  // At least one side must be flagged here; a band with no flags has already finished loading in
  // step 2.
  if (band.borderFlags < 1 || band.borderFlags > 15) return kImgUnsupported;
  struct Side {
    int32_t bit;
    int32_t* transition;
    int32_t* border;
  };
  // Each side has two widths from different records: the transition from the colour record, the
  // border from the band.
  const Side sides[] = {{kBorderRight, &record.right, &band.borderRight},
                        {kBorderLeft, &record.left, &band.borderLeft},
                        {kBorderBottom, &record.lower, &band.borderBottom},
                        {kBorderTop, &record.upper, &band.borderTop}};
  for (const Side& side : sides) {
    if ((band.borderFlags & side.bit) != 0) {
      if (*side.transition < 0 || *side.border < 0) return kImgBadData;
    } else {
      *side.transition = 0;
      *side.border = 0;
    }
  }
  return 0;
}

// Turns the sides' widths into even dot counts in the state. Borders are converted from the band's
// unit, while transitions are taken as dots whatever that unit is.
int SetZoneWidths(Kind1HalftoneContext& context) {
  const BandRecord& band = context.band;
  const ColourInfoRecord& record = context.colourInfo[0];
  Kind1HalftoneState& state = *context.state;
  auto width = [&](int32_t value, int32_t resolution) -> int32_t {
    // A value of 3 at resolution 360 gives 1080 / 25 = 43 dots, which EvenUp makes 44. The 64-bit
    // product cannot overflow before the cap is applied.
    int64_t dots = band.borderUnit == kUnitDotsPer25 ? int64_t{value} * resolution / 25 : value;
    if (dots < 0) return 0;
    if (dots > kMaxLineWidth) dots = kMaxLineWidth;  // no page is wider; keeps the sums inside an int
    return EvenUp(static_cast<int32_t>(dots));
  };
  auto even = [](int32_t value) {
    return value < 0 ? 0 : EvenUp(value > kMaxLineWidth ? kMaxLineWidth : value);
  };
  if (band.borderUnit != kUnitDotsPer25 && band.borderUnit != kUnitDots) return kImgBadData;
  const int32_t flags = band.borderFlags;
  auto flagged = [&](int32_t bit) { return (flags & bit) != 0; };
  // Top and bottom are measured along the page and use the vertical resolution; right and left use
  // the horizontal one.
  state.borderWidths = {flagged(kBorderTop) ? width(band.borderTop, band.resolutionY) : 0,
                        flagged(kBorderBottom) ? width(band.borderBottom, band.resolutionY) : 0,
                        flagged(kBorderRight) ? width(band.borderRight, band.resolutionX) : 0,
                        flagged(kBorderLeft) ? width(band.borderLeft, band.resolutionX) : 0};
  state.transitionWidths = {
      flagged(kBorderTop) ? even(record.upper) : 0, flagged(kBorderBottom) ? even(record.lower) : 0,
      flagged(kBorderRight) ? even(record.right) : 0, flagged(kBorderLeft) ? even(record.left) : 0};
  return 0;
}

// Opposite borders may touch but not overlap: 60 and 40 fit a width of 100, 60 and 42 do not.
// Transitions are not counted here.
int CheckZoneFit(int32_t width, int32_t pageLength, const SideWidths& borders) {
  if (int64_t{width} < int64_t{borders.right} + borders.left) return kImgUnsupported;
  if (int64_t{pageLength} < int64_t{borders.top} + borders.bottom) return kImgUnsupported;
  return 0;
}

// Step 0: the state, the ink tables from the colour tables, the threshold curve; names the matrix.
int LoadTables(Kind1HalftoneContext& context, int32_t* outNext) {
  // Takes no bytes from the block; everything comes from the records in the context. The ratio and
  // ink count are stored in the state here because packing and the matrix step depend on them.
  const BandRecord& band = context.band;
  const bool cmyk = band.pixelLayout == kLayoutCmyk4;
  if (const int code = AllocateState(context, cmyk); code != 0) return code;
  Kind1HalftoneState& state = *context.state;
  state.ratioMethod = ImgResolutionRatio(band.resolutionX, band.resolutionY);
  if (state.ratioMethod == kRatioUnsupported) return kImgBadData;
  state.inkCount = Ht1InkCount(band.inkSystem);
  if (state.inkCount < 0) return kImgBadData;
  const int32_t channels = context.colourInfo[0].channels;
  // The regridding writes a node's channel bytes into a table sized for eight.
  if (channels < 1 || channels > kMaxTableChannels ||
      (context.tableCount == 2 &&
       (context.colourInfo[1].channels < 1 || context.colourInfo[1].channels > kMaxTableChannels))) {
    return kImgBadData;
  }
  for (int32_t t = 0; t < context.tableCount; ++t) {
    auto* destination = reinterpret_cast<uint8_t*>(t == 0 ? state.lutA : state.lutB);
    const int code = cmyk ? LutRegridCmyk(context.colourInfo[t], destination)
                          : LutRegridRgb(context.colourInfo[t], destination);
    if (code != 0) return code;
  }
  // From here on both records are filled, whichever number of tables was given.
  if (context.tableCount == 1) context.colourInfo[1] = context.colourInfo[0];
  // Rewrites the regridded nodes in place, so it must run after the loop above and only once for
  // each table.
  Ht1PackInkLuts(state, context.tableCount, state.inkCount, channels, cmyk ? kCmykNodes : kRgbNodes);
  const ColourInfoRecord& record = context.colourInfo[0];
  // One position table serves all axes; it is built from the first axis of the first record.
  Ht1BuildNodePositions(state.nodePositions, record.axisPoints[0], record.gridCounts[0]);
  Ht1BuildThresholdCurve(state.ratioMethod, band.outBit, state.thresholdCurve);
  // Three times as wide has a curve but neither matrix nor body: refused once its curve is built.
  if (state.ratioMethod == kRatioWideThree) return kImgBadData;
  *outNext = kMatrixBlockOfRatio[state.ratioMethod];
  return 0;
}

// Step 1: the threshold matrix; names the body's dot-size block, or ends a 1-bit load without one.
int LoadMatrixAndName(Kind1HalftoneContext& context, ByteSpan block, int32_t* outNext) {
  if (const int code = LoadMatrix(context, block); code != 0) return code;
  Kind1HalftoneState& state = *context.state;
  // A negative id means that no dot-size block exists.
  const int32_t smb = Ht1FindSmbId(context.colourInfo[0]);
  if (smb >= 0) {
    *outNext = smb;
    return 0;
  }
  // Two-bit output has to tell small, medium and large dots apart, which the identity levels
  // cannot do since all three amounts are equal.
  if (context.band.outBit == 2) return kImgBadData;
  Ht1SetIdentitySmb(state.smbTables);
  ClearSideWidths(state);
  Ht1ResetVerticalBands(state);
  *outNext = kNoMoreBlocks;
  return 0;
}

// Step 2: the body's dot sizes; names the border's block when the band has borders.
int LoadBodyDotSizes(Kind1HalftoneContext& context, ByteSpan block, int32_t* outNext) {
  Kind1HalftoneState& state = *context.state;
  int code = Ht1LoadSmbBlock(block, kZoneTableBody, state.levelScratch, state.smbTables,
                             context.band.inkSystem, &state.extraSlotFlag);
  // The curves move levels that the call above has just loaded, so the order of the two is fixed.
  if (code == 0) code = ApplyInkCurves(context, kZoneTableBody);
  if (code != 0) return code;
  // The body alone has no border zones; step 3 replaces these zeros when the band has borders.
  ClearSideWidths(state);
  Ht1ResetVerticalBands(state);
  if (context.band.borderFlags == 0) {
    *outNext = kNoMoreBlocks;
    return 0;
  }
  // Borders are accepted for 2-bit output only.
  if (context.band.outBit == 1) return kImgBadData;
  *outNext = context.colourInfo[0].bSmbId;
  return 0;
}

// Step 3: the border's dot sizes, the zone widths and the vertical bands.
int LoadBorderDotSizes(Kind1HalftoneContext& context, ByteSpan block, int32_t* outNext) {
  Kind1HalftoneState& state = *context.state;
  // Saved first, because Ht1LoadSmbBlock clears the flag before it reads the block.
  const int32_t hadExtraSlot = state.extraSlotFlag;
  int code = Ht1LoadSmbBlock(block, kZoneTableBorder, state.levelScratch, state.smbTables,
                             context.band.inkSystem, &state.extraSlotFlag);
  if (code != 0) return code;
  // Black split into slot 8 for the body must be split for the border too.
  if (hadExtraSlot == 1 && state.extraSlotFlag == 0) return kImgBadData;
  if ((code = ApplyInkCurves(context, kZoneTableBorder)) != 0) return code;
  // Comes before SetZoneWidths, which would quietly turn a negative border into 0 where this check
  // refuses it.
  if ((code = CheckBorderFlags(context)) != 0) return code;
  // Without a bottom border the page end does not limit the zones, and the length check in
  // CheckZoneFit then always passes. Ht1Dispatch stores the band's page length again for each run.
  state.pageLength =
      (context.band.borderFlags & kBorderBottom) != 0 ? context.band.pageLength : kUnboundedPage;
  if ((code = SetZoneWidths(context)) != 0) return code;
  if ((code = CheckZoneFit(context.band.pixelCount, state.pageLength, state.borderWidths)) != 0) return code;
  // Last, when the widths in the state are final and known to fit.
  Ht1BuildVerticalBands(state);
  *outNext = kNoMoreBlocks;
  return 0;
}

}  // namespace

int32_t Ht1RatioMethod(int32_t h, int32_t v) {
  return ImgResolutionRatio(h, v);
}

namespace {

// Packs each node's channel bytes into its ink words; a node with fewer channels than the words
// hold reads no ink for the rest. `Full` when every node has a byte for each: they are then read
// where they lie. A node's words never overlap the bytes of it still to be read.
template <int32_t NodeWords, bool Full>
void PackNodes(uint32_t* table, const uint8_t* source, int32_t nodes, int32_t lutChannels, int32_t inkCount) {
  constexpr int32_t kNodeBytes = 4 * NodeWords;
  for (int32_t j = 0; j < nodes; ++j) {
    // Computed in size_t from the node number; nodes lie lutChannels bytes apart in the source,
    // whatever size the packed node has.
    const uint8_t* q = source + static_cast<size_t>(j) * static_cast<size_t>(lutChannels);
    // The zeros stand for the channels a node lacks: with six channels and eight inks, the last
    // two inks read 0.
    uint8_t part[kNodeBytes] = {};
    if constexpr (!Full) {
      for (int32_t i = 0; i < kNodeBytes && i < lutChannels; ++i) part[i] = q[i];
      q = part;
    }
    // The first channel goes to the top byte. Channel bytes 01 to 08 give the words 0x01020304 and
    // 0x06050708, and with six inks the second is 0x06050000.
    table[j * NodeWords] = uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | q[3];
    if constexpr (NodeWords == 2) {
      // In the second word the fifth and sixth inks change places.
      table[j * 2 + 1] =
          uint32_t{q[5]} << 24 | uint32_t{q[4]} << 16 | (inkCount == 6 ? 0u : (uint32_t{q[6]} << 8 | q[7]));
    }
  }
}

}  // namespace

// Turns the byte nodes of each colour table into one 32-bit word for four inks or two words for
// six to eight, in the same memory. Other ink counts leave the tables as they are.
void Ht1PackInkLuts(Kind1HalftoneState& state, int32_t tableCount, int32_t inkCount, int32_t lutChannels,
                    int32_t nodes) {
  const int32_t nodeWords = inkCount == 4 ? 1 : (inkCount >= 6 && inkCount <= 8 ? 2 : 0);
  if (nodeWords == 0 || lutChannels < 1) return;
  const int32_t nodeBytes = 4 * nodeWords;
  // Bounded by tableCount because lutB is lutA when there is one table, and packing that memory
  // twice would scramble it.
  for (int32_t t = 0; t < tableCount && t < 2; ++t) {
    uint32_t* table = t == 0 ? state.lutA : state.lutB;
    auto* bytes = reinterpret_cast<uint8_t*>(table);
    const uint8_t* source = bytes;
    if (lutChannels < nodeBytes) {
      // Fewer bytes per node than the packed node takes: read from the table's end, so that the
      // rewrite from the front never overtakes what is still to be read.
      const size_t shift = static_cast<size_t>(nodeBytes - lutChannels) * static_cast<size_t>(nodes);
      // Source and target can overlap, which memmove allows. Six channels packed into eight bytes
      // shift the data by two bytes a node, 524288 bytes for the RGB grid.
      std::memmove(bytes + shift, bytes, static_cast<size_t>(lutChannels) * static_cast<size_t>(nodes));
      source = bytes + shift;
    }
    // Channels beyond what the words hold are skipped: four inks use the first four bytes of a
    // wider node.
    const bool full = lutChannels >= nodeBytes;
    if (nodeWords == 2) {
      (full ? PackNodes<2, true> : PackNodes<2, false>)(table, source, nodes, lutChannels, inkCount);
    } else {
      (full ? PackNodes<1, true> : PackNodes<1, false>)(table, source, nodes, lutChannels, inkCount);
    }
  }
}

// Maps each 8-bit value to its place on the grid, 256 units to a node interval. With nodes 0, 16
// and 255, value 0 gives 0, value 8 gives 256 - 127 = 129 and value 16 gives 256.
void Ht1BuildNodePositions(int32_t positions[256], const uint8_t* nodeList, int32_t nodeCount) {
  // Both limits keep the reads inside the node list and the top position at 0 or more.
  if (nodeCount < 1) nodeCount = 1;
  if (nodeCount > kMaxAxisPoints) nodeCount = kMaxAxisPoints;
  const int32_t top = (nodeCount - 1) * 256;
  int32_t i = 0;
  int32_t base = 0;
  for (int32_t v = 0; v < 256; ++v) {
    int32_t position = top;  // past the last node: the last node
    // On a node the position is exact. i then moves on, so it is the next node to reach, and base
    // is the position of that node.
    if (i < nodeCount && v == nodeList[i]) {
      position = i * 256;
      base += 256;
      ++i;
    } else if (i < nodeCount && v < nodeList[i]) {
      // Counts back from the node above. The divisor is above zero even when nodes repeat: v has
      // already passed nodeList[i - 1], so v < nodeList[i] means that the two differ.
      position = i == 0 ? 0 : base + (v - nodeList[i]) * 255 / (nodeList[i] - nodeList[i - 1]);
    }
    // A grid that is not strictly increasing would place values off the table.
    positions[v] = position < 0 ? 0 : (position > top ? top : position);
  }
}

// The record's own id comes first; otherwise the id is read from the attached data, at an offset
// that depends on its kind. Callers treat any negative result as no block.
int32_t Ht1FindSmbId(const ColourInfoRecord& record) {
  if (record.smbId >= 0) return record.smbId;
  if (record.attachedData == nullptr || record.attachedSize <= 0) return -1;
  // The area states its own length; it is read no further than either that or what is there.
  ByteReader whole(ByteSpan(record.attachedData, static_cast<size_t>(record.attachedSize)));
  const int64_t length = whole.SLE32At(0);
  if (whole.Overran() || length < 4) return -1;
  // A second reader, cut to the shorter of the two lengths. An area that states 10 bytes with kind
  // 2 fails on the read at offset 16 and yields -1.
  ByteReader in(
      ByteSpan(record.attachedData, static_cast<size_t>(std::min<int64_t>(length, record.attachedSize))));
  const int32_t kind = in.LE16At(4);
  size_t at = 0;
  if (kind == 1) {
    at = 6;
  } else if (kind == 2) {
    at = 16;
  } else if (kind == 3 && length >= 22) {
    at = 20;
  } else {
    return -1;
  }
  // Read as signed, so a stored negative id also comes back as no block.
  const int32_t id = in.SLE16At(at);
  return in.Overran() ? -1 : id;
}

// Checks the band, then builds the context inside a zeroed block of its own. attachedData is read
// in step 1 and calibCurves in steps 2 and 3, so what they point at must still be there then.
int Ht1CreateContext(const BandRecord& band, const ColourInfoRecord* first, const ColourInfoRecord* second,
                     int32_t* outFirstBlock, Kind1HalftoneContext** outContext) {
  // Gray pages and kind 0's ink systems are halftone kind 0's.
  if (band.pixelLayout == kLayoutGray || band.inkSystem == kInkOneBlack ||
      band.inkSystem == kInkFourPlaneDither)
    return kImgUnsupported;
  if (band.outBit != 1 && band.outBit != 2) return kImgUnsupported;
  if (first == nullptr || outFirstBlock == nullptr || outContext == nullptr) return kImgUnsupported;
  ImgBuffer block;
  if (const int r = block.Allocate(sizeof(Kind1HalftoneContext), true); r != kImgOk) return r;
  auto& context = *new (block.bytes()) Kind1HalftoneContext{};
  // The context keeps the handle of the memory it lies in, and Ht1Destroy releases it through that
  // handle. Nothing after this point may fail, as the local buffer no longer owns the block.
  context.raw = block.Detach().raw;
  context.band = band;
  context.colourInfo[0] = *first;
  context.tableCount = 1;
  if (second != nullptr) {
    context.colourInfo[1] = *second;
    context.tableCount = 2;
  }
  context.engineKind = band.outBit == 1 ? kEngineKind1Bit : kEngineKind2Bit;
  *outFirstBlock = first->firstHalftoneBlock;
  *outContext = &context;
  return 0;
}

// Performs one load step. The counter alone decides which step runs, so blocks must arrive in the
// order in which outNext named them.
int Ht1LoadStep(Kind1HalftoneContext& context, ByteSpan block, int32_t* outNext) {
  const BandRecord& band = context.band;
  if ((band.screenMode != kScreenDiffusion && band.screenMode != kScreenDither) ||
      (band.outBit != 1 && band.outBit != 2)) {
    return kImgUnsupported;
  }
  // Advanced before the step runs, so a failed step is not repeated: the next call goes on to the
  // following one, and calls after the fourth step end in kImgBadData.
  const int32_t step = context.loadStep++;
  if (step > 0 && context.state == nullptr) return kImgBadData;  // step 0 failed before the state existed
  int code = kImgBadData;
  switch (step) {
    case kStepTables:
      code = LoadTables(context, outNext);
      break;
    case kStepMatrix:
      code = LoadMatrixAndName(context, block, outNext);
      break;
    case kStepBodyDots:
      code = LoadBodyDotSizes(context, block, outNext);
      break;
    case kStepBorderDots:
      code = LoadBorderDotSizes(context, block, outNext);
      break;
    default:
      break;
  }
  // outNext is looked at only on success, since a failing step may not have written it.
  if (code == 0 && *outNext == kNoMoreBlocks) context.loadComplete = 1;
  return code;
}

// The entry points of the halftone handle.

int Ht1Create(const BandRecord* band, const EngineInfoList* engines, int32_t, int32_t* outFirstBlock,
              void** outContext) {
  // outFirstBlock and the first colour record are checked for null in Ht1CreateContext. On failure
  // outContext is left untouched.
  if (band == nullptr || engines == nullptr || outContext == nullptr) return kImgUnsupported;
  Kind1HalftoneContext* context = nullptr;
  const int code =
      Ht1CreateContext(*band, static_cast<const ColourInfoRecord*>(engines->first),
                       static_cast<const ColourInfoRecord*>(engines->second), outFirstBlock, &context);
  if (code == 0) *outContext = context;
  return code;
}

int Ht1LoadBlock(void* opaque, ByteSpan block, int32_t* outNext) {
  if (opaque == nullptr || outNext == nullptr) return kImgUnsupported;
  auto& context = *static_cast<Kind1HalftoneContext*>(opaque);
  // Contexts of other kinds accept any block without reading it and leave outNext as it was.
  if (context.engineKind != kEngineKind1Bit && context.engineKind != kEngineKind2Bit) return 0;
  // The step raises loadStep, so the value 1 tested below marks the first block. If step 0 ended
  // before the state was allocated there is nothing to seed.
  const int code = Ht1LoadStep(context, block, outNext);
  // Seeded once, right after the first step, so every engine starts from the same sequence.
  if (context.state != nullptr && context.loadStep == kStepTables + 1)
    MtSeedByArray(kHt1SeedKey, 4, context.state->mt);
  return code;
}

// Passes a run on to Ht1Dispatch, which refuses it until loading is complete. The last two
// arguments are ignored.
int Ht1ProcessLines(void* opaque, const uint8_t* const* lines, uint8_t* const* planeRows,
                    int32_t bytesPerPlaneRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                    int32_t lineCount, int32_t y, int32_t, int32_t) {
  if (opaque == nullptr) return kImgUnsupported;
  auto& context = *static_cast<Kind1HalftoneContext*>(opaque);
  switch (context.engineKind) {
    case kEngineKind1Bit:
    case kEngineKind2Bit:
      return Ht1Dispatch(context, lines, planeRows, bytesPerPlaneRow, startBit, pixelCount, startPixel,
                         lineCount, y);
    // These kinds report success without writing any output.
    case kEngineKindIdle10:
    case kEngineKindIdle11:
      return 0;
    default:
      return kImgBadData;
  }
}

// Releases everything even when one release fails, and reports the first failure. No destructor is
// called here for the state or the context, so their members must not own memory that only a
// destructor would free.
int Ht1Destroy(void* opaque) {
  if (opaque == nullptr) return 0;
  auto& context = *static_cast<Kind1HalftoneContext*>(opaque);
  int result = 0;
  for (BufferRecord& buffer : context.buffers) {
    const int code = ImgReleaseBuffer(buffer);
    if (result == 0) result = code;
  }
  // Must be last: the buffer records just walked are part of this block. The handle is invalid
  // afterwards.
  const int code = ImgReleaseRaw(context.raw);
  return result != 0 ? result : code;
}

}  // namespace korvane::imaging
