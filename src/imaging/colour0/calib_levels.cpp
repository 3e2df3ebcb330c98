// The level records of a calibration block: the dot levels each channel prints at, in the forms the
// printer's tables come in, and which record serves which channel.
#include <algorithm>

#include "imaging/colour0/calibration.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

uint32_t FullScale(int32_t width, int32_t shift, int32_t flag, bool& ok) {
  ok = shift >= 0 && shift <= 16 && (flag == 0 || flag == 1);
  if (!ok) return 0;
  (void)width;
  return flag == 0 ? 255u << shift : (256u << shift) - 1;
}

// Reads `arrays` arrays of `points` samples of `width` bytes, interleaved per point or planar.
int ReadRecord(ByteReader& in, size_t at, int32_t arrays, int32_t points, int32_t width, bool planar,
               CalibLevelRecord& record) {
  if (arrays < 0 || arrays > kCalibMaxArrays) return kImgStepFailed;
  if (points != 256 && points != 512) return kImgStepFailed;
  if (width != 1 && width != 2) return kImgBadData;
  record.arrays = arrays;
  record.points = 256;
  const int32_t step = points == 512 ? 2 : 1;  // 512 points keep every second one
  const auto n = static_cast<size_t>(points);
  const auto a = static_cast<size_t>(arrays);
  const auto w = static_cast<size_t>(width);
  for (size_t i = 0; i < 256; ++i) {
    const size_t point = i * static_cast<size_t>(step);
    for (size_t k = 0; k < a; ++k) {
      const size_t index = planar ? k * n + point : point * a + k;
      record.levels[i][k] = w == 2 ? in.LE16At(at + 2 * index) : in.U8At(at + index);
    }
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

void ReadTrailingWeights(ByteReader& in, size_t at, CalibLevelRecord& record) {
  for (int32_t k = 0; k < record.arrays; ++k) record.weights[k] = in.LE16At(at + 2 * static_cast<size_t>(k));
}

int OneRecordForAll(CalibLevelSet& set) {
  set.recordCount = 1;
  set.pairCount = 1;
  set.pairs[0] = {kCalibAnySlot, 0};
  return kImgOk;
}

// The block's fixed fields as the level readers use them (each a signed 16-bit value).
struct LevelsHeader {
  int32_t points;
  int32_t channels;
  int32_t sampleBits;
  int32_t shift;
  int32_t flag;
};
LevelsHeader ReadLevelsHeader(ByteReader& in) {
  return {in.SLE16At(kCurvePointsOffset), in.SLE16At(kCurveChannelsOffset),
          in.SLE16At(kCurveSampleBitsOffset), in.SLE16At(kCurveShiftOffset), in.SLE16At(kCurveFlagOffset)};
}

// The three weights follow the samples, four bytes past where the data area's 32 bytes of header end.
constexpr size_t kTrailingWeightsBase = kCurveDataOffset + 4;
// A per-ink block names how many records its directory may share out.
constexpr size_t kPerInkRecordCountOffset = 32;

// The headerless legacy block: 256 points of three 8-bit levels from the start.
int ReadLegacyLevels(ByteReader& in, CalibLevelSet& set) {
  CalibLevelRecord& r = set.records[0];
  r.fullScale = 255;
  std::fill(std::begin(r.weights), std::end(r.weights), 0u);
  if (const int code = ReadRecord(in, 0, 3, 256, 1, false, r)) return code;
  return OneRecordForAll(set);
}

// Type 0: one record of 8-bit samples for every channel, its weights after the samples.
int ReadType0Levels(ByteReader& in, const LevelsHeader& h, CalibLevelSet& set) {
  CalibLevelRecord& r = set.records[0];
  r.fullScale = 255;
  if (const int code = ReadRecord(in, kCurveDataOffset, h.channels, h.points, 1, false, r)) return code;
  ReadTrailingWeights(
      in, kTrailingWeightsBase + static_cast<size_t>(h.channels) * static_cast<size_t>(h.points), r);
  if (in.Overran()) return kImgBadData;
  return OneRecordForAll(set);
}

// Type 2: record 0 is black's own table, record 1 everyone else's; the channel and width fields
// hold one byte for each, the other inks' first.
int ReadType2Levels(ByteReader& in, const LevelsHeader& h, CalibLevelSet& set) {
  const int32_t arrays1 = in.U8At(kCurveChannelsOffset);
  const int32_t arrays0 = in.U8At(kCurveChannelsOffset + 1);
  const int32_t width1 = in.U8At(kCurveSampleBitsOffset);
  const int32_t width0 = in.U8At(kCurveSampleBitsOffset + 1);
  if (width0 < 1 || width0 > 2 || width1 < 1 || width1 > 2) return kImgBadData;
  CalibLevelRecord& black = set.records[0];
  CalibLevelRecord& rest = set.records[1];
  if (const int code = ReadRecord(in, kCurveDataOffset, arrays1, h.points, width1, false, rest)) return code;
  const size_t second = kCurveDataOffset + static_cast<size_t>(width1) * static_cast<size_t>(h.points) *
                                               static_cast<size_t>(arrays1);
  if (const int code = ReadRecord(in, second, arrays0, h.points, width0, false, black)) return code;
  black.fullScale = width0 == 1 ? 255 : 65535;
  rest.fullScale = width1 == 1 ? 255 : 65535;
  std::fill(std::begin(black.weights), std::end(black.weights), 0u);
  std::fill(std::begin(rest.weights), std::end(rest.weights), 0u);
  set.recordCount = 2;
  set.pairCount = 2;
  set.pairs[0] = {0, 0};
  set.pairs[1] = {kCalibAnySlot, 1};
  return kImgOk;
}

// Type 3: one record for every channel, 8- or 16-bit samples scaled by the shift and flag.
int ReadSharedLevels(ByteReader& in, const LevelsHeader& h, CalibLevelSet& set) {
  CalibLevelRecord& r = set.records[0];
  const int32_t width = h.sampleBits / 8;
  bool ok = false;
  r.fullScale = FullScale(width, h.shift, h.flag, ok);
  if (!ok) return kImgBadData;
  if (const int code = ReadRecord(in, kCurveDataOffset, h.channels, h.points, width, false, r)) return code;
  ReadTrailingWeights(in,
                      kTrailingWeightsBase + static_cast<size_t>(h.channels) * static_cast<size_t>(h.points) *
                                                 static_cast<size_t>(width),
                      r);
  if (in.Overran()) return kImgBadData;
  return OneRecordForAll(set);
}

// One channel record of a per-ink block: planar arrays, which of them are present, their weights.
int ReadPerInkRecord(ByteReader& in, size_t base, const LevelsHeader& h, uint32_t fullScale,
                     CalibLevelRecord& r) {
  const int32_t arrays = in.SLE16At(base + kChannelValuesPerPointOffset);
  r.fullScale = fullScale;
  if (const int c = ReadRecord(in, base + kChannelArraysOffset, arrays, h.points, h.sampleBits / 8, true, r))
    return c;
  for (int32_t k = 0; k < arrays; ++k) {
    r.present[k] = in.U8At(base + kChannelPresenceOffset + static_cast<size_t>(k));
    r.weights[k] = in.LE16At(base + kChannelWeightsOffset + 4 * static_cast<size_t>(k));
  }
  return kImgOk;
}

// Type 4: a directory of channels; entries that share an offset share one record, numbered by first
// appearance, and the last pair serves every channel the directory does not name.
int ReadPerInkLevels(ByteReader& in, const LevelsHeader& h, CalibLevelSet& set) {
  const int32_t records = in.SLE16At(kPerInkRecordCountOffset);
  const int32_t entries = in.SLE16At(kCurveDirCountOffset);
  bool ok = false;
  const uint32_t full = FullScale(h.sampleBits / 8, h.shift, h.flag, ok);
  if (records > kCalibMaxRecords - 1 || records < 0 || entries < 0 || entries > kCalibMaxRecords - 1 || !ok ||
      (h.sampleBits != 8 && h.sampleBits != 16)) {
    return kImgBadData;
  }
  int64_t offsets[kCalibMaxRecords] = {};
  for (int32_t e = 0; e < entries; ++e) {
    const size_t at = kCurveDirOffset + kCurveDirEntryBytes * static_cast<size_t>(e);
    const int32_t code = in.U8At(at);
    const int64_t offset = static_cast<int32_t>(in.LE32At(at + 1));
    if (offset < 0) return kImgBadData;
    int32_t record = 0;
    while (record < set.recordCount && offsets[record] != offset) ++record;
    if (record == set.recordCount) {
      if (record >= records) return kImgBadData;
      offsets[set.recordCount++] = offset;
      if (const int c = ReadPerInkRecord(in, static_cast<size_t>(offset), h, full, set.records[record]))
        return c;
    }
    set.pairs[set.pairCount++] = {code >= 0 && code <= kMaxChannelCode ? code : kCalibAnySlot, record};
  }
  if (set.recordCount != records || set.recordCount == 0 || in.Overran()) return kImgBadData;
  set.pairs[set.pairCount++] = {kCalibAnySlot, 0};
  return kImgOk;
}

// The block's type: a tagged block says it; an untagged one may be the legacy form.
int32_t LevelsBlockType(ByteReader& in, ByteSpan block) {
  if (in.LE32At(4) == kCurveTag && !in.Overran()) return static_cast<int32_t>(in.LE32At(kCurveTypeOffset));
  return CurveBlockType(block) == kCurveTypeLegacy ? kCurveTypeLegacy : kCurveTypeUnknown;
}

}  // namespace

int CalibReadLevels(ByteSpan block, CalibLevelSet& set) {
  ByteReader in(block);
  const int32_t type = LevelsBlockType(in, block);
  set.pairCount = 0;
  set.recordCount = 0;
  const LevelsHeader header = ReadLevelsHeader(in);
  switch (type) {
    case kCurveTypeLegacy:
      return ReadLegacyLevels(in, set);
    case kCurveType0:
      return ReadType0Levels(in, header, set);
    case kCurveType2:
      return ReadType2Levels(in, header, set);
    case kCurveTypeShared:
      return ReadSharedLevels(in, header, set);
    case kCurveTypePerInk:
      return ReadPerInkLevels(in, header, set);
    default:
      return kImgBadCurveFormat;
  }
}

const CalibLevelRecord* CalibLevelsForSlot(const CalibLevelSet& set, int32_t code) {
  const int32_t slot = code >= 0 && code <= kMaxChannelCode ? code : kCalibAnySlot;
  for (int32_t i = 0; i < std::min(set.pairCount, kCalibMaxRecords); ++i) {
    const CalibSlotPair& pair = set.pairs[i];
    if (pair.slot == slot || pair.slot == kCalibAnySlot) {
      return pair.record >= 0 && pair.record < set.recordCount ? &set.records[pair.record] : nullptr;
    }
  }
  return nullptr;
}

}  // namespace korvane::imaging
