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

}  // namespace

int CalibReadLevels(ByteSpan block, CalibLevelSet& set) {
  ByteReader in(block);
  const bool tagged = in.LE32At(4) == kCurveTag && !in.Overran();
  int32_t type = kCurveTypeUnknown;
  if (tagged) {
    type = static_cast<int32_t>(in.LE32At(kCurveTypeOffset));
  } else if (CurveBlockType(block) == kCurveTypeLegacy) {
    type = kCurveTypeLegacy;
  }
  set.pairCount = 0;
  set.recordCount = 0;
  const int32_t points = in.SLE16At(kCurvePointsOffset);
  switch (type) {
    case kCurveTypeLegacy: {
      CalibLevelRecord& r = set.records[0];
      r.fullScale = 255;
      std::fill(std::begin(r.weights), std::end(r.weights), 0u);
      if (const int code = ReadRecord(in, 0, 3, 256, 1, false, r)) return code;
      return OneRecordForAll(set);
    }
    case kCurveType0: {
      CalibLevelRecord& r = set.records[0];
      r.fullScale = 255;
      const int32_t arrays = in.SLE16At(kCurveChannelsOffset);
      if (const int code = ReadRecord(in, kCurveDataOffset, arrays, points, 1, false, r)) return code;
      ReadTrailingWeights(in, 36 + static_cast<size_t>(arrays) * static_cast<size_t>(points), r);
      if (in.Overran()) return kImgBadData;
      return OneRecordForAll(set);
    }
    case kCurveType2: {
      // Record 0 is black's own table, record 1 everyone else's.
      const int32_t arrays1 = in.U8At(kCurveChannelsOffset);
      const int32_t arrays0 = in.U8At(kCurveChannelsOffset + 1);
      const int32_t width1 = in.U8At(kCurveSampleBitsOffset);
      const int32_t width0 = in.U8At(kCurveSampleBitsOffset + 1);
      if (width0 < 1 || width0 > 2 || width1 < 1 || width1 > 2) return kImgBadData;
      CalibLevelRecord& black = set.records[0];
      CalibLevelRecord& rest = set.records[1];
      if (const int code = ReadRecord(in, kCurveDataOffset, arrays1, points, width1, false, rest))
        return code;
      const size_t second = kCurveDataOffset + static_cast<size_t>(width1) * static_cast<size_t>(points) *
                                                   static_cast<size_t>(arrays1);
      if (const int code = ReadRecord(in, second, arrays0, points, width0, false, black)) return code;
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
    case kCurveTypeShared: {
      CalibLevelRecord& r = set.records[0];
      const int32_t arrays = in.SLE16At(kCurveChannelsOffset);
      const int32_t width = in.SLE16At(kCurveSampleBitsOffset) / 8;
      bool ok = false;
      r.fullScale = FullScale(width, in.SLE16At(kCurveShiftOffset), in.SLE16At(kCurveFlagOffset), ok);
      if (!ok) return kImgBadData;
      if (const int code = ReadRecord(in, kCurveDataOffset, arrays, points, width, false, r)) return code;
      ReadTrailingWeights(
          in, 36 + static_cast<size_t>(arrays) * static_cast<size_t>(points) * static_cast<size_t>(width), r);
      if (in.Overran()) return kImgBadData;
      return OneRecordForAll(set);
    }
    case kCurveTypePerInk: {
      const int32_t records = in.SLE16At(32);
      const int32_t entries = in.SLE16At(kCurveDirCountOffset);
      const int32_t bits = in.SLE16At(kCurveSampleBitsOffset);
      bool ok = false;
      const uint32_t full =
          FullScale(bits / 8, in.SLE16At(kCurveShiftOffset), in.SLE16At(kCurveFlagOffset), ok);
      if (records > kCalibMaxRecords - 1 || records < 0 || entries < 0 || entries > kCalibMaxRecords - 1 ||
          !ok || (bits != 8 && bits != 16)) {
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
          // Entries that share an offset share one record, numbered by first appearance.
          if (record >= records) return kImgBadData;
          offsets[set.recordCount++] = offset;
          CalibLevelRecord& r = set.records[record];
          const auto base = static_cast<size_t>(offset);
          const int32_t arrays = in.SLE16At(base + kChannelValuesPerPointOffset);
          r.fullScale = full;
          if (const int c = ReadRecord(in, base + kChannelArraysOffset, arrays, points, bits / 8, true, r))
            return c;
          for (int32_t k = 0; k < arrays; ++k) {
            r.present[k] = in.U8At(base + kChannelPresenceOffset + static_cast<size_t>(k));
            r.weights[k] = in.LE16At(base + kChannelWeightsOffset + 4 * static_cast<size_t>(k));
          }
        }
        set.pairs[set.pairCount++] = {code >= 0 && code <= kMaxChannelCode ? code : kCalibAnySlot, record};
      }
      if (set.recordCount != records || set.recordCount == 0 || in.Overran()) return kImgBadData;
      set.pairs[set.pairCount++] = {kCalibAnySlot, 0};
      return kImgOk;
    }
    default:
      return kImgBadCurve992;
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
