// Kind 0's dot levels and the per-level tables of method 12.
//
// The dot-level block says, for each of 256 gray levels, how much of the area each dot kind should
// cover (65535 = every pixel). From it and the gray line of the colour table come the tables the
// line engines read: the matrix thresholds below which a large or medium dot is placed, and the
// small-dot share that error diffusion spreads between them.
#include <algorithm>
#include <array>

#include "imaging/common/result_codes.h"
#include "imaging/halftone0/ht0_context.h"

namespace korvane::imaging {
namespace {

// Held unsigned because the scaling below multiplies 16-bit amounts by it: 65535 * 65535 =
// 4294836225 still fits 32 unsigned bits but would overflow a signed int.
constexpr uint32_t kFullDot = 65535;
constexpr int kLevels = 256;

// Where the samples of a dot-level block lie and how to scale them. ReadFormat fills it without
// touching the samples, and data and secondData are byte offsets from the start of the block. The
// point count is not checked there; the two table readers accept only 256 or 512.
struct DotLevelFormat {
  int32_t type = 0;
  int32_t channels = 0;
  int32_t points = 0;
  int32_t bits = 0;
  int32_t shift = 0;
  // Chooses the sample value that counts as full in Normalise: (256 << shift) - 1 when set, 255 <<
  // shift when zero.
  int32_t flag = 0;
  size_t data = 0;      // first sample
  bool planar = false;  // per-ink record: three arrays one after another
  // The black-only second table of a type-2 block.
  bool second = false;
  // The second* fields mean something only while second is true; secondValues is the number of
  // samples stored per point.
  int32_t secondBits = 0;
  int32_t secondShift = 0;
  int32_t secondValues = 0;
  size_t secondData = 0;
};

// Sample width codes of a type-2 block: 1 byte, or 2 bytes with eight fraction bits.
int Type2Width(uint8_t code, int32_t& bits, int32_t& shift) {
  if (code == 1) {
    bits = 8;
    shift = 0;
  } else if (code == 2) {
    bits = 16;
    shift = 8;
  } else {
    return kImgBadCurveFormat;
  }
  return kImgOk;
}

// Tells the layouts apart by the tag at byte 4, or by CurveBlockType for a block without one.
// Fields are read first and tested for overrun after the switch, so nothing in format may be used
// unless the result is kImgOk.
int ReadFormat(ByteSpan block, DotLevelFormat& format) {
  ByteReader in(block);
  const bool tagged = in.LE32At(4) == kCurveTag && !in.Overran();
  const bool legacy = !tagged && CurveBlockType(block) == kCurveTypeLegacy;
  format.type = tagged ? static_cast<int32_t>(in.LE32At(kCurveTypeOffset)) : kCurveTypeLegacy;
  format.data = kCurveDataOffset;
  if (!tagged && !legacy) return kImgBadCurveFormat;
  switch (format.type) {
    case kCurveTypeLegacy:
      // The untagged layout has no header: 256 points of three bytes from offset 0. Shift and flag
      // stay 0, so Normalise takes 255 as full and byte 128 becomes 32896.
      format.channels = 3;
      format.points = 256;
      format.bits = 8;
      format.data = 0;
      break;
    case kCurveType0:
      format.channels = in.SLE16At(kCurveChannelsOffset);
      format.points = in.SLE16At(kCurvePointsOffset);
      format.bits = 8;
      break;
    case kCurveType2: {
      format.channels = in.U8At(kCurveChannelsOffset);
      format.points = in.SLE16At(kCurvePointsOffset);
      const uint8_t firstWidth = in.U8At(kCurveSampleBitsOffset);
      if (const int code = Type2Width(firstWidth, format.bits, format.shift)) return code;
      if (const int code =
              Type2Width(in.U8At(kCurveSampleBitsOffset + 1), format.secondBits, format.secondShift)) {
        return code;
      }
      // With the flag set, full is 255 for one-byte samples (shift 0) and 65535 for two-byte ones
      // (shift 8), so the latter are already on the final scale.
      format.flag = 1;
      format.second = true;
      format.secondValues = in.U8At(kCurveChannelsOffset + 1);
      // The width code doubles as the sample's byte count. With code 2, 256 points and 3 channels
      // the second table starts 1536 bytes after the first. A negative point count is raised to 0
      // before the cast, which would otherwise turn it into a huge offset.
      format.secondData = kCurveDataOffset + static_cast<size_t>(firstWidth) *
                                                 static_cast<size_t>(std::max(format.points, 0)) *
                                                 static_cast<size_t>(format.channels);
      break;
    }
    case kCurveTypeShared:
      format.channels = in.SLE16At(kCurveChannelsOffset);
      format.points = in.SLE16At(kCurvePointsOffset);
      format.bits = in.SLE16At(kCurveSampleBitsOffset);
      format.shift = in.SLE16At(kCurveShiftOffset);
      format.flag = in.SLE16At(kCurveFlagOffset);
      break;
    case kCurveTypePerInk: {
      format.points = in.SLE16At(kCurvePointsOffset);
      format.bits = in.SLE16At(kCurveSampleBitsOffset);
      format.shift = in.SLE16At(kCurveShiftOffset);
      format.flag = in.SLE16At(kCurveFlagOffset);
      // Kind 0 prints black only: the record of channel code 0.
      const int32_t count = std::clamp<int32_t>(in.SLE16At(kCurveDirCountOffset), 0, kCurveMaxDirEntries);
      // Stays -1 until an entry with channel code 0 is found; the first such entry wins, and a
      // directory without one is refused.
      int64_t record = -1;
      for (int32_t i = 0; i < count && record < 0; ++i) {
        const size_t at = kCurveDirOffset + kCurveDirEntryBytes * static_cast<size_t>(i);
        if (in.U8At(at) == 0) {
          // The offset follows the one-byte channel code directly. A value with the top bit set
          // turns negative and is refused here, before it is widened to size_t.
          record = static_cast<int32_t>(in.LE32At(at + 1));
          if (record < 0) return kImgBadCurveFormat;
        }
      }
      if (record < 0 || in.Overran()) return kImgBadCurveFormat;
      format.channels = in.SLE16At(static_cast<size_t>(record) + kChannelValuesPerPointOffset);
      format.data = static_cast<size_t>(record) + kChannelArraysOffset;
      format.planar = true;
      break;
    }
    default:
      return kImgBadCurveFormat;
  }
  if (in.Overran()) return kImgBadData;
  // The table readers build a small, medium and large amount for each point from exactly three
  // channels; the legacy case has set its own count.
  if (format.type != kCurveTypeLegacy && format.channels != 3) return kImgBadCurveFormat;
  return kImgOk;
}

// Brings values with `shift` fraction bits to the full-dot scale and keeps every second point of a
// 512-point table.
int Normalise(std::span<LevelTriple> levels, int32_t points, int32_t shift, int32_t flag) {
  // The limit keeps the shifts below within 32 bits. The callers have already restricted points to
  // 256 or 512, so the scaling loop stays inside the 512-entry scratch table.
  if (shift < 0 || shift > 15) return kImgBadCurveScale;
  // Shift 8 gives 65535 with the flag, where scaling is skipped, and 65280 without it, where a
  // sample of 65280 is stretched to 65535.
  const uint32_t full = flag != 0 ? (256u << shift) - 1 : 255u << shift;
  if (full != kFullDot) {
    for (int32_t i = 0; i < points; ++i) {
      for (int32_t* v : {&levels[i].first, &levels[i].second, &levels[i].third}) {
        *v = static_cast<int32_t>(kFullDot * static_cast<uint32_t>(*v) / full);
      }
    }
  }
  if (points == 512) {
    // Safe in place because the source index 2i is always ahead of the entries already written.
    // Level 0 stays, level 255 takes point 510, and point 511 is dropped.
    for (int i = 1; i < kLevels; ++i) levels[i] = levels[2 * i];
  } else if (points != 256) {
    return kImgBadCurveScale;
  }
  return kImgOk;
}

int ReadFirstTable(ByteSpan block, const DotLevelFormat& format, int32_t outBits,
                   std::span<LevelTriple, 512> levels) {
  // A per-ink record must have 16-bit samples; the other layouts may have 8 or 16.
  if (format.planar ? format.bits != 16 : format.bits != 8 && format.bits != 16) return kImgBadCurveFormat;
  if (format.points != 256 && format.points != 512) return kImgBadCurveScale;
  ByteReader in(block);
  const auto points = static_cast<size_t>(format.points);
  const bool wide = format.bits == 16;
  const auto sample = [&](size_t index) -> int32_t {
    return wide ? in.LE16At(format.data + 2 * index) : in.U8At(format.data + index);
  };
  for (size_t i = 0; i < points; ++i) {
    // For 256 points, point 5 comes from samples 5, 261 and 517 in a planar record and from
    // samples 15, 16 and 17 in an interleaved one. Where one dot size is printed from a shared
    // table, the amount goes into the first slot, which later feeds the small-dot share, and not
    // into the matrix thresholds.
    if (format.planar) {
      levels[i] = {sample(i), sample(points + i), sample(2 * points + i)};
    } else if (format.type == kCurveTypeShared && outBits == 1) {
      // One dot size only: the large-dot amount is all a 1-bit plane can print.
      levels[i] = {sample(3 * i + 2), 0, 0};
    } else {
      levels[i] = {sample(3 * i), sample(3 * i + 1), sample(3 * i + 2)};
    }
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

// Only 16-bit samples are accepted here, although Type2Width also knows a one-byte width. One
// value per point fills the small slot; two fill small and large and leave medium at 0; three fill
// all the slots.
int ReadSecondTable(ByteSpan block, const DotLevelFormat& format, std::span<LevelTriple, 512> levels) {
  if (format.secondBits != 16 || format.secondValues < 1 || format.secondValues > 3)
    return kImgBadSecondTable;
  if (format.points != 256 && format.points != 512) return kImgBadCurveScale;
  ByteReader in(block);
  const auto values = static_cast<size_t>(format.secondValues);
  for (size_t i = 0; i < static_cast<size_t>(format.points); ++i) {
    const size_t at = format.secondData + 2 * values * i;
    const int32_t a = in.LE16At(at);
    const int32_t b = values > 1 ? in.LE16At(at + 2) : 0;
    const int32_t c = values > 2 ? in.LE16At(at + 4) : 0;
    if (values == 1) levels[i] = {a, 0, 0};
    if (values == 2) levels[i] = {a, 0, b};
    if (values == 3) levels[i] = {a, b, c};
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

}  // namespace

int Ht0ReadDotLevels(Kind0HalftoneContext& context, ByteSpan block) {
  // Mode 1 makes the table build use dotLevels1. Only a second table can change it, so the mode is
  // reset for each block.
  context.dotMode = kHt0DotMode1;
  DotLevelFormat format;
  if (const int code = ReadFormat(block, format)) return code;
  // Room for 512 points, since Normalise thins the table to 256 only after it has been read.
  std::array<LevelTriple, 512> scratch{};
  if (const int code = ReadFirstTable(block, format, context.band.outBit, scratch)) return code;
  if (const int code = Normalise(scratch, format.points, format.shift, format.flag)) return code;
  std::copy_n(scratch.begin(), kLevels, context.dotLevels1);
  if (!format.second) return kImgOk;

  scratch = {};
  if (const int code = ReadSecondTable(block, format, scratch)) return code;
  // A second table that was read has 16-bit samples and shift 8, so with flag 1 its values pass
  // unscaled and only a 512-point table is thinned.
  if (const int code = Normalise(scratch, format.points, format.secondShift, 1)) return code;
  // If the small amounts are zero at all 256 levels, the large amounts move into the small slot
  // and mode 2 lets error diffusion place them. A single nonzero small amount gives mode 3. With a
  // 16-bit first table this test is skipped and two values mean mode 3.
  if (format.bits == 8 && format.secondValues == 2) {
    const bool noSmallOrMedium =
        std::all_of(scratch.begin(), scratch.begin() + kLevels,
                    [](const LevelTriple& t) { return t.first == 0 && t.second == 0; });
    if (noSmallOrMedium) {
      for (int i = 0; i < kLevels; ++i) scratch[i] = {scratch[i].third, scratch[i].second, 0};
    }
    context.dotMode = noSmallOrMedium ? kHt0DotMode2 : kHt0DotMode3;
  } else if (format.secondValues == 1) {
    context.dotMode = kHt0DotMode2;
  } else if (format.secondValues == 2) {
    context.dotMode = kHt0DotMode3;
  }
  // With three values per point the mode is still 1, so the table build reads dotLevels1 rather
  // than this copy.
  std::copy_n(scratch.begin(), kLevels, context.dotLevels2);
  return kImgOk;
}

// Resamples both level tables through the black calibration curve. It must run after the levels
// are read and before Ht0BuildDiffusionTables, which derives everything from them. Without the
// flag or a curve, the levels stay as they are.
int Ht0ApplyCalibCurves(Kind0HalftoneContext& context, const ColourInfoRecord& info) {
  if (info.calibrationFlag == 0) return kImgOk;
  const int32_t* curve = CurveFindInkCurve(info.calibCurves, 0);
  if (curve == nullptr) return kImgOk;
  const int32_t s = info.calibCurves->fractionBits;
  // Up to 16 fraction bits, 255 << s fits a signed 32-bit integer.
  if (s < 1 || s > 16) return kImgBadData;
  for (LevelTriple* table : {context.dotLevels1, context.dotLevels2}) {
    // Level n may draw on any input position, so the lookups need the uncorrected values; reading
    // from the table itself would mix in entries already replaced.
    std::array<LevelTriple, kLevels> old;
    std::copy_n(table, kLevels, old.begin());
    for (int n = 0; n < kLevels; ++n) {
      // The curve says at which input position level n is to be printed.
      const int32_t x = std::max(curve[n], 0);
      // Positions at or past the last level take its value, which also keeps k + 1 at 255 or below
      // for the interpolation.
      if (x >= 255 << s) {
        table[n] = old[255];
        continue;
      }
      // With s = 8, a curve value of 25728 gives k = 100 and f = 128, half way between levels 100
      // and 101.
      const int32_t k = x >> s;
      const int32_t f = x & ((1 << s) - 1);
      table[n] = {CurveLerpFixed(old[k].first, old[k + 1].first, f, s),
                  CurveLerpFixed(old[k].second, old[k + 1].second, f, s),
                  CurveLerpFixed(old[k].third, old[k + 1].third, f, s)};
    }
  }
  return kImgOk;
}

namespace {

// The table values at one knot of the gray line. Levels between two knots interpolate each field
// on its own, so their threshold is not looked up again from their interpolated share.
struct KnotRecord {
  uint32_t large;
  uint32_t mediumAndLarge;
  int32_t share;
  int32_t threshold;
};

// The knots are the gray line of the colour table: byte position and black amount of each grid step.
int GrayKnots(const ColourInfoRecord& info, std::span<uint8_t, kMaxAxisPoints> positions,
              std::span<uint8_t, kMaxAxisPoints> values, int32_t& count) {
  const int32_t k = info.gridCounts[0];
  const bool fourInputs = info.gridCounts[3] > 1;
  // The axes must have equal step counts, because the gray line is walked with one fixed stride.
  if (k < 2 || k > kMaxAxisPoints || info.gridCounts[1] != k || info.gridCounts[2] != k ||
      (fourInputs && info.gridCounts[3] != k) || info.gridData == nullptr) {
    return kImgBadData;
  }
  const int32_t channels = std::min(info.channels, kMaxLutChannels);
  int32_t black = -1;
  for (int32_t c = 0; c < channels && black < 0; ++c) {
    if (info.channelCodes[c] == kBlackChannelCode) black = c;
  }
  if (black < 0) return kImgBadData;
  const uint8_t* grid = info.axisPoints[0];
  // The build loop relies on these checks: ends at 0 and 255 put every level on or between knots,
  // and strictly rising positions keep the divisor in Lerp above zero.
  if (grid[0] != 0 || grid[k - 1] != 255) return kImgBadData;
  for (int32_t i = 1; i < k; ++i) {
    if (grid[i] <= grid[i - 1]) return kImgBadData;
  }
  // With 17 steps the three-input stride is 17 * 18 + 1 = 307, so step 16 reaches entry 4912, the
  // last of 17 * 17 * 17.
  for (int32_t i = 0; i < k; ++i) {
    // The gray point (i, i, i) of a three-input table, (0, 0, 0, i) of a four-input one.
    const int64_t entry = fourInputs ? i : static_cast<int64_t>(i) * (k * (k + 1) + 1);
    positions[i] = grid[i];
    values[i] = info.gridData[entry * channels + black];
  }
  count = k;
  return kImgOk;
}

// The weights add up to at most 255, so even counts of 65536 stay within 32 bits. The result is
// rounded down: 100 at 16 and 200 at 32 give 125 at 20.
uint32_t Lerp(uint32_t a, uint32_t b, int32_t j, int32_t from, int32_t to) {
  return (a * static_cast<uint32_t>(to - j) + b * static_cast<uint32_t>(j - from)) /
         static_cast<uint32_t>(to - from);
}
int32_t Lerp(int32_t a, int32_t b, int32_t j, int32_t from, int32_t to) {
  return (a * (to - j) + b * (j - from)) / (to - from);
}

}  // namespace

// Needs the matrix level count, the threshold curve and the dot levels in place. It overwrites
// entry 0 of the curve, so another run needs a fresh copy from Ht0PickDiffusionCurve to get the
// white threshold back.
int Ht0BuildDiffusionTables(Kind0HalftoneContext& context) {
  if (context.dotMode < kHt0DotMode1 || context.dotMode > kHt0DotMode3) return kImgStepFailed;
  const LevelTriple* source = context.dotMode == kHt0DotMode1 ? context.dotLevels1 : context.dotLevels2;
  const auto n = static_cast<uint32_t>(context.matrixLevels);
  for (int v = 0; v < kLevels; ++v) {
    const auto first = static_cast<uint32_t>(source[v].first);
    const auto second = static_cast<uint32_t>(source[v].second);
    const auto third = static_cast<uint32_t>(source[v].third);
    // Turns area into a count of matrix levels: with 256 levels, an amount of 32768 gives 128. At
    // 65536 levels a full amount gives 65536, which still has to be capped before packing.
    context.large[v] = n * third / kFullDot;
    context.mediumAndLarge[v] = context.dotMode == kHt0DotMode3 ? 0 : n * (second + third) / kFullDot;
    // What the matrix dots leave uncovered, as a share of the remaining area.
    uint32_t share = 0;
    // The test also keeps the divisor from reaching zero or wrapping. A small amount of 16384
    // beside a large one of 32767 has 32768 left to fill, which gives a share of 32767, about
    // half.
    if (first != 0 && second + third < kFullDot)
      share = std::min(kFullDot, kFullDot * first / (kFullDot - second - third));
    context.smallShare[v] = static_cast<int32_t>(share);
  }
  const int32_t whiteThreshold = context.thresholdCurve[0];
  // Nonzero shares below 256 also index entry 0, so they now get the threshold of entry 1 instead
  // of the white one.
  context.thresholdCurve[0] = context.thresholdCurve[1];

  std::array<uint8_t, kMaxAxisPoints> positions{};
  std::array<uint8_t, kMaxAxisPoints> values{};
  int32_t knots = 0;
  if (const int code = GrayKnots(context.colourInfo[0], positions, values, knots)) return code;
  std::array<KnotRecord, kMaxAxisPoints> records{};
  for (int32_t k = 0; k < knots; ++k) {
    // The black amount at the knot is itself the level that indexes the per-level tables.
    const uint8_t v = values[k];
    const int32_t share = context.smallShare[v];
    records[k] = {context.large[v], context.mediumAndLarge[v], share, context.thresholdCurve[share >> 8]};
  }

  BufferRecord& pairsBuffer = context.buffers[kHt0BufPairs];
  ImgReleaseBufferQuietly(pairsBuffer);
  if (const int code = ImgAllocBuffer(pairsBuffer, kLevels * sizeof(Ht0DiffusionPair), 0)) return code;
  auto* pairs = static_cast<Ht0DiffusionPair*>(pairsBuffer.pointer);
  // Moves only forward as j rises. Position 0 matches j = 0 at once, so k is at least 1 whenever
  // the interpolation reads records[k - 1].
  int32_t k = 0;
  for (int32_t j = 0; j < kLevels; ++j) {
    while (k + 1 < knots && positions[k] < j) ++k;
    KnotRecord entry;
    if (positions[k] == j) {
      entry = records[k];
      // A white knot gets a threshold no error can reach.
      if (entry.share == 0) entry.threshold = whiteThreshold << 8;
    } else {
      // A white neighbour contributes the ordinary low threshold here, because the white override
      // changes only the copy in entry, not the stored record.
      const KnotRecord& a = records[k - 1];
      const KnotRecord& b = records[k];
      const int32_t from = positions[k - 1];
      const int32_t to = positions[k];
      entry = {Lerp(a.large, b.large, j, from, to), Lerp(a.mediumAndLarge, b.mediumAndLarge, j, from, to),
               Lerp(a.share, b.share, j, from, to), Lerp(a.threshold, b.threshold, j, from, to)};
    }
    // Each threshold has 16 bits; a full dot on a matrix of 65,536 levels must not wrap to none.
    context.matrixThresholds[j] = std::min(entry.large, 0xFFFFu) | std::min(entry.mediumAndLarge, 0xFFFFu)
                                                                       << 16;
    // The threshold is in 1/256 of a full dot, so 256 times it is on the share's scale. On curve A
    // a knot share of 16384 has threshold 95, giving 16384 - 24320 = -7936; a white knot gets
    // -8388608.
    pairs[j] = {entry.share - entry.threshold * 256, entry.share};
  }
  return kImgOk;
}

}  // namespace korvane::imaging
