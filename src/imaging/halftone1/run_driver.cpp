/*
 * Screens one run of a line pair: an odd start position gets a separate first block, the rest is
 * converted and then screened plane by plane. The shared state carries matrix, tables, level rows
 * and error rows between these steps, so their order matters: tables and zones first, then the
 * first output byte, then conversion, then the planes. A table of template instances maps output
 * depth, ratio method, ink count and pixel kind to a driver.
 */
#include "imaging/halftone1/run_driver.h"

#include "imaging/common/records.h"
#include "imaging/common/result_codes.h"
#include "imaging/common/run_setup.h"
#include "imaging/halftone1/convert_blocks_impl.h"
#include "imaging/halftone1/diffuse_plane.h"
#include "imaging/halftone1/dither.h"
#include "imaging/halftone1/groups.h"
#include "imaging/halftone1/kind1_first_block.h"
#include "imaging/halftone1/kind1_run_setup.h"
#include "imaging/halftone1/kind1_zones.h"

namespace korvane::imaging {
namespace {

// Reads the pixel of one line that stands for a whole first block; halved input keeps the one of
// the first two pixels with less ink, as the block conversion does.
template <bool Cmyk, bool Halving>
void ReadFirstPixel(const uint8_t*& line, const uint8_t*& tags, const int32_t pattern[kPatternLength],
                    int32_t code, int32_t out[4], uint8_t& tag) {
  constexpr int32_t kFirstByte = Cmyk ? 0 : 1;
  constexpr int32_t kChannels = Cmyk ? 4 : 3;
  // For CMYK the tag cursor does not move and is not read; the tag is the constant 85.
  constexpr int32_t kTagStep = Cmyk ? 0 : 1;
  auto weight = [](const uint8_t* p) {
    return Cmyk ? 4 * p[0] + 4 * p[1] + p[2] + 16 * p[3] : 4 * p[1] + 8 * p[2] + p[3];
  };
  const uint8_t* pixel = line;
  const uint8_t* pixelTag = tags;
  if (Halving && code == -1) {
    if (weight(line + 4) < weight(line)) pixel = line + 4, pixelTag = tags + kTagStep;
    line += 8, tags += 2 * kTagStep;
  } else if (pattern[0] != 0) {
    // With pattern[0] at 0 the cursor stays put, so the block conversion that follows starts on
    // this same pixel again.
    line += 4, tags += kTagStep;
  }
  for (int32_t c = 0; c < kChannels; ++c) out[c] = pixel[kFirstByte + c];
  tag = Cmyk ? 85 : *pixelTag;
}

}  // namespace

template <class Group, bool Cmyk>
int Ht1ScreenRun(Kind1HalftoneState& state) {
  constexpr int32_t kInks = Group::kInkCount;
  constexpr int32_t kOutBit = Group::kOutBit;
  const ThresholdMatrix matrix = state.matrix;
  const int32_t s = state.startBit;
  const int32_t x0 = state.startX;
  const int32_t y = state.lineNumber;
  const int32_t code = state.replicationCode;
  uint32_t pending[2 * kMaxInks] = {};

  // Drawn on every run, first block or not, so that the sequence of draws does not depend on
  // where the host starts its runs.
  const uint32_t start = Ht1RandomStart(state.mt);

  // The line is judged against the copy of the bands, and before the tables are used: a transition
  // line first has zone table 2 rewritten in the state, and the first block and the planes are
  // then given those tables.
  const int32_t band = HtVerticalBand(y, state.verticalBandsCopy);
  if (band < 0) return kImgUnsupported;
  if (band == kZoneTableBlend)
    Ht1BlendVertical<kOutBit>(y, state.smbTables, state.verticalBands, state.verticalBandsCopy);

  int32_t positions[kMaxInks];
  Ht1MatrixStarts(positions, matrix, x0, y);
  uint8_t* outRows[2 * kMaxInks];
  Ht1SetOutputRows(outRows, state.outputRows, state.bytesPerPlaneRow, state.lineCount, kInks);
  const int32_t mask = matrix.width * matrix.height - 1;
  const uint8_t* cursors[4];
  Ht1SetInputLines(cursors, state);
  int32_t pattern[kPatternLength];
  Ht1ReplicationPattern(code, pattern);

  Ht1BuildZones(state);
  ZoneLayout clipped;
  if (const int result = Ht1ClipZones(state, x0, clipped); result != 0) return result;
  Ht1ResetErrorRows(state, Group::kErrorRows);

  // Where the planes continue: column x, word position p, pattern entry patternIndex.
  int32_t x = x0;
  int32_t p = s;
  const int32_t patternAt = s <= 2 ? 1 : 2;
  // The pattern entry at which conversion starts: 0 for s = 0, 1 for s = 1 or 2, 2 for s = 3, and
  // back to 0 when the chosen entry is negative.
  const int32_t patternIndex = s == 0 ? 0 : (pattern[patternAt] >= 0 ? patternAt : 0);
  if (s != 0 && state.pixelCount > 0) {
    // Only an odd s needs a first block; s = 2 goes straight to the merge below with pending still
    // all zero.
    if ((s & 1) != 0) {
      FirstBlockPixels px{};
      ReadFirstPixel<Cmyk, Group::kHalving>(cursors[0], cursors[2], pattern, code, px.c[0], px.tag[0]);
      ReadFirstPixel<Cmyk, Group::kHalving>(cursors[1], cursors[3], pattern, code, px.c[2], px.tag[2]);
      for (int32_t c = 0; c < 4; ++c) px.c[1][c] = px.c[0][c], px.c[3][c] = px.c[2][c];
      px.tag[1] = px.tag[0];
      px.tag[3] = px.tag[2];
      FirstBlockInks inks{};
      if constexpr (Cmyk) {
        // The top seven bits of the draw give q in 0 to 127 and a second value in 128 to 255. The
        // RGB side uses twice q: a top byte of 0x83 gives q = 65 here and 130 there.
        const int32_t q = static_cast<int32_t>(start >> 25);
        Ht1FirstBlockCmyk<kInks>(px, state, q, q + 128, inks);
      } else {
        Ht1FirstBlockRgb<kInks>(px, state, static_cast<int32_t>((start >> 24) & 0xFE), inks);
      }
      Ht1AdvanceMatrix(positions, mask);
      const bool halved = Group::kHalving && code == -1;
      const bool atNext = s == 3 || (s == 1 && halved && Group::kHalvedFirstBlockAtNext);
      FirstBlockLevels levels{};
      Ht1BlendFirstBlock<kOutBit, kInks>(atNext ? x0 + 1 : x0, inks, clipped, state.zones, band,
                                         state.smbTables, levels);
      Ht1DitherFirstBlock<kOutBit, kInks>(matrix.thresholds, positions, pending, s - 1, levels);
      // The first block has used up one column, so the planes go on at an even position: s = 1
      // continues at p = 2, s = 3 at p = 4.
      x = x0 + 1;
      p = s + 1;
    }
    Ht1MergeFirstByte<kOutBit, kInks>(outRows, s, state.lineCount, pending);
  }

  // The planes start at x, which is x0 + 1 after a first block, so the zones must be cut again
  // from there.
  if (const int result = Ht1ClipZones(state, x, clipped); result != 0) return result;
  if (const int result = Ht1ConvertBlocks<Group, Cmyk>(state, patternIndex, x, cursors); result != 0) {
    return result;
  }
  // A run of no pixels has no bytes of its own to write.
  if (state.pixelCount == 0) return 0;

  // Gathers the inputs of plane k, with two pending words and two output rows per ink. It holds
  // the address of the local clipped, so a PlaneRun must not outlive this call.
  auto planeRun = [&](int32_t k) {
    return PlaneRun{&clipped,
                    {pending[2 * k], pending[2 * k + 1]},
                    &state.smbTables[kSlotOfPlane[k]],
                    band,
                    p,
                    positions[k],
                    state.levelRows[k],
                    state.detailRow,
                    {outRows[2 * k], outRows[2 * k + 1]},
                    state.errorRowsB[k],
                    state.errorRowsA[k]};
  };
  using Order = Ht1PlaneOrder<kOutBit, kInks>;
  for (int32_t k : Order::kDiffused) {
    if (state.screenMode == kScreenDiffusion) {
      Ht1DiffusePlane<kOutBit, Group::kRatioMethod, kInks>(state, planeRun(k));
    } else {
      Ht1DitherPlane<kOutBit>(state, planeRun(k));
    }
  }
  for (int32_t k : Order::kDithered) Ht1DitherPlane<kOutBit>(state, planeRun(k));
  return 0;
}

namespace {

struct DriverEntry {
  int32_t outBit;
  int32_t ratioMethod;
  int32_t inkCount;
  Ht1RunDriver rgb;
  Ht1RunDriver cmyk;
};

// Taking the addresses instantiates both drivers of a group. The template body is in this file, so
// a new group needs an entry in kDrivers before Ht1SelectDriver can return it.
template <int B, int R, int I>
constexpr DriverEntry Entry() {
  return {B, R, I, &Ht1ScreenRun<Ht1Group<B, R, I>, false>, &Ht1ScreenRun<Ht1Group<B, R, I>, true>};
}

// The twelve groups. Group B2R0I4 takes CMYK pixels through the CMYK driver of its form like every
// other group, rather than reading them as RGB.
constexpr DriverEntry kDrivers[] = {
    Entry<1, 0, 4>(), Entry<2, 0, 4>(), Entry<1, 0, 8>(), Entry<2, 0, 8>(),
    Entry<2, 1, 4>(), Entry<2, 1, 8>(), Entry<1, 2, 4>(), Entry<2, 2, 4>(),
    Entry<1, 2, 8>(), Entry<2, 2, 8>(), Entry<2, 3, 4>(), Entry<2, 3, 8>(),
};

}  // namespace

Ht1RunDriver Ht1SelectDriver(int32_t outBit, int32_t ratioMethod, int32_t inkCount, bool cmyk) {
  for (const DriverEntry& e : kDrivers) {
    if (e.outBit == outBit && e.ratioMethod == ratioMethod && e.inkCount == inkCount)
      return cmyk ? e.cmyk : e.rgb;
  }
  return nullptr;
}

}  // namespace korvane::imaging
