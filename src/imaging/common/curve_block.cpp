/*
 * Turns binary curve blocks into tables of level triples. A shared curve passes a header check,
 * then goes through either the direct reader or the tagged one, which rescales the values and
 * widens them to 512 points, before it is copied to the other planes. A per-ink block needs its
 * directory read first, then the ink check, then the arrays of each channel, because the directory
 * reader proves the codes and record offsets that the later steps index with. The loops read
 * without testing each access and ask the ByteReader for an overrun afterwards.
 */
#include "imaging/common/curve_block.h"

#include <algorithm>

#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

// The bytes of block from offset on; empty when the offset lies past the end.
ByteSpan Tail(ByteSpan block, int64_t offset) {
  // The sign is tested before the cast, which would turn a negative offset into a huge one. An
  // offset equal to the size passes and gives an empty span.
  if (offset < 0 || static_cast<uint64_t>(offset) > block.size()) return {};
  return block.subspan(static_cast<size_t>(offset));
}

bool HasTag(ByteSpan block) {
  ByteReader in(block);
  // A block shorter than eight bytes fails through the overrun test, whatever value the read gave.
  return in.LE32At(4) == kCurveTag && !in.Overran();
}

// A headerless curve starts with three zero bytes and a small fourth one.
bool IsLegacy(ByteSpan block) {
  ByteReader in(block);
  const bool legacy = in.U8At(0) == 0 && in.U8At(1) == 0 && in.U8At(2) == 0 && in.U8At(3) <= 20;
  return legacy && !in.Overran();
}

// The channel codes each ink system needs in a per-ink block; an empty list refuses the block.
struct RequiredInks {
  int32_t inkSystem;
  std::array<int8_t, 8> codes;  // -1 ends the list
};
constexpr RequiredInks kRequiredInks[] = {
    {1, {0, 1, 2, 3, -1, -1, -1, -1}}, {5, {0, 1, 2, 3, -1, -1, -1, -1}}, {3, {0, 1, 2, 3, 4, 5, -1, -1}},
    {4, {0, 1, 2, 3, 4, 5, 6, -1}},    {6, {0, 1, 2, 3, 4, 5, 7, -1}},    {7, {0, 1, 2, 3, 8, 9, 10, -1}},
    {9, {0, 1, 2, 3, 4, 5, 7, 11}},
};

// Indexed by channel code. Several codes share a plane: 4 and 8, 5 and 9, and 6, 7 and 10. No list
// above names two codes of one plane; system 7, for example, puts codes 8, 9 and 10 on planes 4, 5
// and 6.
constexpr int8_t kPlaneOfCode[kMaxChannelCode + 1] = {0, 1, 2, 3, 4, 5, 6, 6, 4, 5, 6, 7};

bool DirectoryHasCode(const CurveDirectory& directory, int32_t code) {
  for (int i = 0; i < directory.channelCount; ++i) {
    if (directory.entries[i].code == code) return true;
  }
  return false;
}

// The weights of the three dot kinds behind the point data of a legacy, type 0, 2 or 3 block.
int ReadTrailingTriple(ByteSpan block, const CurveHeader& header, LevelTriple& triple) {
  // The point count must be the stored one, not the widened one. For 3 channels of 512 points at
  // 16 bits the offset is 3072 + 36 = 3108, four bytes after point data that starts at 32. The
  // 64-bit product cannot overflow, since the header fields come from values of at most 16 bits.
  const int64_t offset =
      static_cast<int64_t>(header.channelCount) * header.pointCount * header.sampleBits / 8 + 36;
  ByteReader in(block);
  // A negative channel count in the header can make the offset negative, so it is refused before
  // the cast.
  if (offset < 0 || !in.Holds(static_cast<size_t>(offset), 6)) return kImgBadData;
  const auto at = static_cast<size_t>(offset);
  triple = {in.SLE16At(at), in.SLE16At(at + 2), in.SLE16At(at + 4)};
  return kImgOk;
}

}  // namespace

int32_t CurveBlockType(ByteSpan block) {
  // The tag is tested first, so a tagged block is typed by its own field even if its first four
  // bytes also look like a legacy curve.
  if (HasTag(block)) return ByteReader(block).SLE16At(kCurveTypeOffset);
  return IsLegacy(block) ? kCurveTypeLegacy : kCurveTypeUnknown;
}

void CurveReadHeader(ByteSpan block, CurveHeader& header) {
  ByteReader in(block);
  header.pointCount = in.SLE16At(kCurvePointsOffset);
  header.sampleBits = in.SLE16At(kCurveSampleBitsOffset);
  header.shift = in.SLE16At(kCurveShiftOffset);
  header.type = in.SLE16At(kCurveTypeOffset);
  header.channelCount = in.SLE16At(kCurveChannelsOffset);
  header.flag = in.SLE16At(kCurveFlagOffset);
}

int CurveCheckHeader(int32_t pointCount, int32_t sampleBits) {
  const bool width = sampleBits == 0 || sampleBits == 8 || sampleBits == 16;
  return pointCount == kCurvePoints && width ? kImgOk : kImgBadData;
}

int CurveReadPoints(ByteSpan data, std::span<LevelTriple> levels, int32_t sampleBits) {
  // Each point is written twice, 512 places apart, so a table of only 512 triples is refused
  // before anything is written.
  if (levels.size() < 2 * kCurvePoints) return kImgBadData;
  ByteReader in(data);
  const bool wide = sampleBits == 16;
  // Any other width leaves levels untouched and still reports success. Both callers in this file
  // run CurveCheckHeader first, which lets only 0, 8 and 16 through.
  if (!wide && sampleBits != 0 && sampleBits != 8) return kImgOk;
  for (size_t i = 0; i < kCurvePoints; ++i) {
    LevelTriple point;
    if (wide) {
      point = {in.SLE16At(6 * i), in.SLE16At(6 * i + 2), in.SLE16At(6 * i + 4)};
    } else {
      point = {in.U8At(3 * i), in.U8At(3 * i + 1), in.U8At(3 * i + 2)};
    }
    levels[i] = point;
    levels[i + kCurvePoints] = point;
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

int CurveReadTriples8(std::span<LevelTriple> levels, int32_t n, ByteSpan source) {
  // A negative n must be caught here, because the cast below would make it a very large count.
  if (n < 0 || levels.size() < static_cast<size_t>(n)) return kImgBadData;
  ByteReader in(source);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    levels[i] = {in.U8At(3 * i), in.U8At(3 * i + 1), in.U8At(3 * i + 2)};
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

int CurveReadTriples16(std::span<LevelTriple> levels, int32_t n, ByteSpan source) {
  if (n < 0 || levels.size() < static_cast<size_t>(n)) return kImgBadData;
  ByteReader in(source);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    levels[i] = {in.SLE16At(6 * i), in.SLE16At(6 * i + 2), in.SLE16At(6 * i + 4)};
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

int CurveReadTagged(LevelTable& levels, ByteSpan block, CurveHeader& header) {
  ByteReader in(block);
  int64_t dataOffset = kCurveDataOffset;
  // Defaults for the types that store no shift or flag. Only the shared type replaces them, so the
  // flag test further down can fail for that type alone.
  header.shift = 0;
  header.flag = 0;
  header.sampleBits = 8;
  switch (header.type = CurveBlockType(block)) {
    case kCurveTypeLegacy:
      header.channelCount = 3;
      header.pointCount = 256;
      dataOffset = 0;
      break;
    case kCurveType0:
      header.channelCount = in.SLE16At(kCurveChannelsOffset);
      header.pointCount = in.SLE16At(kCurvePointsOffset);
      break;
    case kCurveType2:
      header.channelCount = in.U8At(kCurveChannelsOffset);
      header.pointCount = in.SLE16At(kCurvePointsOffset);
      // Type 2 stores the sample width in bytes: 1 becomes 8 bits and 2 becomes 16.
      header.sampleBits = in.U8At(kCurveSampleBitsOffset) * 8;
      break;
    case kCurveTypeShared:
      CurveReadHeader(block, header);
      header.type = kCurveTypeShared;
      break;
    default:
      return kImgBadCurveFormat;
  }
  if (header.channelCount != 3) return kImgBadCurveFormat;
  // This test also bounds the reads below: at most 512 points go into a table of 512.
  if (header.pointCount != 256 && header.pointCount != kCurvePoints) return kImgBadCurveScale;

  const ByteSpan data = Tail(block, dataOffset);
  // The start value stands when neither width matches, so an unsupported width reports a bad
  // format while a short block reports bad data.
  int read = kImgBadCurveFormat;
  if (header.sampleBits == 8) read = CurveReadTriples8(levels, header.pointCount, data);
  if (header.sampleBits == 16) read = CurveReadTriples16(levels, header.pointCount, data);
  if (read == kImgBadCurveFormat) return read;
  if (read != kImgOk) return kImgBadData;

  if (header.flag != 0) return kImgBadCurveScale;
  // Stored values carry `shift` fraction bits; bring them to four, so that 8-bit 255 is 4080.
  // Fewer fraction bits, a negative count included, shift up; a shift that would push every bit
  // out of a 32-bit value has no scale left to keep.
  if (header.shift > 4 || header.shift < 4 - 30) return kImgBadCurveScale;
  // A 16-bit sample of 1020 with two fraction bits moves up by two and becomes 4080. The range
  // test above keeps the distance within the 30 bits that CurveShiftLevels accepts; beyond that it
  // would silently do nothing.
  if (header.shift < 4) CurveShiftLevels(levels, header.pointCount, 4 - header.shift);
  // header.pointCount stays at 256 after widening, because ReadTrailingTriple needs the stored
  // count to find the weights.
  return CurveExpandPoints(levels, header.pointCount, kCurvePoints);
}

int CurveExpandPoints(std::span<LevelTriple> levels, int32_t from, int32_t to) {
  // A curve that already has 512 points takes this exit unchanged, which is why it counts as
  // success.
  if (from != 256 || to != kCurvePoints || levels.size() < kCurvePoints) return kImgOk;
  // From the top down, so that no point is overwritten before it has been doubled.
  for (size_t i = 256; i-- > 0;) {
    // Point 255 lands in 511 and 510, point 1 in 3 and 2. For i above 0 both targets lie above i,
    // so the lower points still to be read stay intact.
    levels[2 * i + 1] = levels[i];
    levels[2 * i] = levels[i];
  }
  return kImgOk;
}

int CurveLoadShared(ByteSpan block, int32_t /*ignored*/, LevelPlaneSet& planes, LevelTriple& triple) {
  CurveHeader header;
  CurveReadHeader(block, header);
  // The choice rests on point count and sample width alone, not on the type field. A 256-point
  // curve fails here and takes the tagged path, which also rewrites header for the trailing read.
  if (CurveCheckHeader(header.pointCount, header.sampleBits) == kImgOk) {
    // The direct form keeps the values as stored; its shift field is not applied.
    std::array<LevelTriple, 2 * kCurvePoints> both;
    const int read = CurveReadPoints(Tail(block, kCurveDataOffset), both, header.sampleBits);
    if (read != kImgOk) return read;
    // CurveReadPoints fills two equal halves; a plane holds 512 triples, so one half is enough.
    std::copy_n(both.begin(), kCurvePoints, planes[0].begin());
  } else {
    const int read = CurveReadTagged(planes[0], block, header);
    if (read != kImgOk) return read;
  }
  for (int plane = 1; plane < kCurvePlanes; ++plane) planes[plane] = planes[0];
  return ReadTrailingTriple(block, header, triple);
}

int CurveLoadSharedOne(ByteSpan block, LevelTriple& triple, std::span<LevelTriple> levels) {
  CurveHeader header;
  CurveReadHeader(block, header);
  // There is no fallback to the tagged reader here: a 256-point block that CurveLoadShared could
  // widen is refused.
  if (CurveCheckHeader(header.pointCount, header.sampleBits) != kImgOk) return kImgBadData;
  const int read = CurveReadPoints(Tail(block, kCurveDataOffset), levels, header.sampleBits);
  if (read != kImgOk) return read;
  return ReadTrailingTriple(block, header, triple);
}

int CurveReadDirectory(ByteSpan block, CurveDirectory& directory) {
  ByteReader in(block);
  directory.type = static_cast<int32_t>(in.LE32At(kCurveTypeOffset));
  directory.pointCount = in.SLE16At(kCurvePointsOffset);
  directory.sampleBits = in.SLE16At(kCurveSampleBitsOffset);
  directory.shift = in.SLE16At(kCurveShiftOffset);
  directory.flag = in.SLE16At(kCurveFlagOffset);
  const int32_t count = in.SLE16At(kCurveDirCountOffset);
  // Stays 0 until every entry has been read, so a directory that failed to load lists no channels.
  directory.channelCount = 0;
  if (in.Overran() || count < 0 || count > kCurveMaxDirEntries) return kImgBadData;
  for (int32_t i = 0; i < count; ++i) {
    // Entries are 8 bytes apart, with the code in the first byte and the record offset in the four
    // unaligned bytes after it. Entry 2 starts at 64 and its offset at 65.
    const size_t at = kCurveDirOffset + kCurveDirEntryBytes * static_cast<size_t>(i);
    CurveChannelEntry& entry = directory.entries[i];
    entry.code = in.U8At(at);
    entry.recordOffset = static_cast<int32_t>(in.LE32At(at + 1));
    // The record's fixed part must lie inside the block before anything reads from it.
    if (entry.code > kMaxChannelCode || entry.recordOffset < 0 ||
        !in.Holds(static_cast<size_t>(entry.recordOffset), kChannelArraysOffset)) {
      return kImgBadData;
    }
    const auto record = static_cast<size_t>(entry.recordOffset);
    // The 96 bytes proven above cover this field, the presence bytes and the weights that
    // CurveLoadPerInkZone reads later.
    entry.valuesPerPoint = static_cast<int32_t>(in.LE32At(record + kChannelValuesPerPointOffset));
    for (size_t k = 0; k < 3; ++k) entry.present[k] = in.U8At(record + kChannelPresenceOffset + k);
  }
  if (in.Overran()) return kImgBadData;
  directory.channelCount = count;
  return kImgOk;
}

int CurveCheckInks(const CurveDirectory& directory, int32_t inkSystem) {
  if (CurveCheckHeader(directory.pointCount, directory.sampleBits) != kImgOk) return kImgBadData;
  const RequiredInks* required = nullptr;
  for (const RequiredInks& inks : kRequiredInks) {
    if (inks.inkSystem == inkSystem) required = &inks;
  }
  if (required == nullptr) return kImgBadData;
  for (const int8_t code : required->codes) {
    // The -1 fillers are skipped. Codes beyond the required ones are accepted, but the loop below
    // holds them to the same form.
    if (code >= 0 && !DirectoryHasCode(directory, code)) return kImgBadData;
  }
  for (int i = 0; i < directory.channelCount; ++i) {
    const CurveChannelEntry& entry = directory.entries[i];
    // Black alone may do without small dots: its small share then moves to the extra slot.
    const bool small = entry.present[0] != 0 || entry.code == 0;
    if (entry.valuesPerPoint != 3 || entry.present[1] == 0 || entry.present[2] == 0 || !small) {
      return kImgBadData;
    }
  }
  return kImgOk;
}

int CurveInkPlane(int32_t code) {
  return code >= 0 && code <= kMaxChannelCode ? kPlaneOfCode[code] : -1;
}

int CurveReadInkLevels(ByteSpan block, std::span<LevelTriple> levels, const CurveDirectory& directory,
                       int32_t index) {
  if (index < 0 || index >= directory.channelCount || directory.pointCount < 0) return kImgBadData;
  // Cleared first so that an absent array leaves zeros in its field rather than values from an
  // earlier load.
  std::fill(levels.begin(), levels.end(), LevelTriple{});
  const int32_t bits = directory.sampleBits;
  if (bits != 0 && bits != 8 && bits != 16) return kImgOk;
  const size_t width = bits == 16 ? 2 : 1;
  const auto points = static_cast<size_t>(directory.pointCount);
  // The table size limits what is stored, while the step between arrays still uses the full point
  // count, so a larger curve is cut off without misplacing the next array.
  const size_t kept = std::min(points, levels.size());
  const CurveChannelEntry& entry = directory.entries[index];
  ByteReader in(block);
  // With 512 points of 16 bits the three arrays start 96, 1120 and 2144 bytes into the record.
  size_t at = static_cast<size_t>(entry.recordOffset) + kChannelArraysOffset;
  for (size_t array = 0; array < 3; ++array, at += points * width) {
    if (entry.present[array] == 0) continue;  // an absent array still occupies its place
    for (size_t i = 0; i < kept; ++i) {
      const int32_t value = width == 2 ? in.SLE16At(at + 2 * i) : in.U8At(at + i);
      int32_t* slot[3] = {&levels[i].first, &levels[i].second, &levels[i].third};
      *slot[array] = value;
    }
  }
  // Absent arrays are not read, so a block that ends before the place of an absent last array
  // still passes.
  return in.Overran() ? kImgBadData : kImgOk;
}

int CurveLoadPerInk(ByteSpan block, int32_t inkSystem, LevelPlaneSet& planes, LevelTriple& triple) {
  CurveDirectory directory;
  if (CurveReadDirectory(block, directory) != kImgOk) return kImgBadData;
  if (CurveCheckInks(directory, inkSystem) != kImgOk) return kImgBadData;
  for (int i = 0; i < directory.channelCount; ++i) {
    // Cannot be -1 here, since CurveReadDirectory has refused codes above 11. A plane that no
    // entry maps to keeps its old contents, and of two entries on one plane the later one wins.
    const int plane = CurveInkPlane(directory.entries[i].code);
    if (CurveReadInkLevels(block, planes[plane], directory, i) != kImgOk) return kImgBadData;
  }
  ByteReader in(block);
  // Each weight sits in a four-byte slot, of which the low 16 bits are read as signed. The
  // division drops the remainder, so 255 gives 25.
  triple = {in.SLE16At(kPerInkTripleOffset) / 10, in.SLE16At(kPerInkTripleOffset + 4) / 10,
            in.SLE16At(kPerInkTripleOffset + 8) / 10};
  return in.Overran() ? kImgBadData : kImgOk;
}

int CurveLoadPerInkZone(ByteSpan block, int32_t zone, std::span<LevelTriple, kCurvePlanes> triples,
                        LevelZoneSet& zones, int32_t inkSystem, int32_t& blackExtra) {
  // zone indexes the tables directly, so it must be checked before the first write.
  if (zone < 0 || zone >= kCurveZones) return kImgBadData;
  CurveDirectory directory;
  if (CurveReadDirectory(block, directory) != kImgOk) return kImgBadData;
  if (CurveCheckInks(directory, inkSystem) != kImgOk) return kImgBadData;
  ByteReader in(block);
  for (int i = 0; i < directory.channelCount; ++i) {
    const CurveChannelEntry& entry = directory.entries[i];
    const int plane = CurveInkPlane(entry.code);
    LevelTable& table = zones[plane][zone];
    if (CurveReadInkLevels(block, table, directory, i) != kImgOk) return kImgBadData;
    const auto weights = static_cast<size_t>(entry.recordOffset) + kChannelWeightsOffset;
    triples[plane] = {in.SLE16At(weights) / 10, in.SLE16At(weights + 4) / 10, in.SLE16At(weights + 8) / 10};
    if (entry.code == 0 && entry.present[0] == 0) {
      // Only ever set, never cleared: the caller must start it at 0. If it arrives as 1, the extra
      // slot is filled for this zone even when black has small dots.
      blackExtra = 1;
      for (LevelTriple& level : table) level.first = 0;
    }
  }
  // Waits until the loop is done because black may stand anywhere in the directory. CurveCheckInks
  // guarantees that it is there, as each listed ink system requires code 0.
  if (blackExtra == 1) {
    // Black without small dots: the extra slot prints black one dot size down.
    const LevelTable& black = zones[0][zone];
    LevelTable& extra = zones[8][zone];
    // A black level of 0, 40, 90 becomes 40, 90, 0 in the extra slot.
    for (int i = 0; i < kCurvePoints; ++i) extra[i] = {black[i].second, black[i].third, 0};
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

void CurveCopyLevels(std::span<LevelTriple> destination, std::span<const LevelTriple> source, int32_t n) {
  if (n <= 0) return;
  // The smallest of the three sizes wins, so a short span shortens the copy without any error. n
  // is positive by now, which makes the cast harmless.
  const size_t count = std::min({static_cast<size_t>(n), destination.size(), source.size()});
  std::copy_n(source.begin(), count, destination.begin());
}

void CurveShiftLevels(std::span<LevelTriple> levels, int32_t n, int32_t bits) {
  // An out-of-range distance leaves the levels as they are and reports nothing, so a caller that
  // must know checks it beforehand.
  if (n <= 0 || bits < 0 || bits > 30) return;
  const size_t count = std::min(static_cast<size_t>(n), levels.size());
  for (size_t i = 0; i < count; ++i) {
    levels[i].first <<= bits;
    levels[i].second <<= bits;
    levels[i].third <<= bits;
  }
}

const int32_t* CurveFindInkCurve(const CalibCurveSet* curves, int32_t code) {
  if (curves == nullptr) return nullptr;
  // The stored count is limited to the array size, so a bad one can neither run past the end nor
  // go negative.
  const int32_t count = std::clamp(curves->count, 0, kCalibMaxCurves);
  for (int32_t i = 0; i < count; ++i) {
    // The result points into the caller's set and is valid only as long as that set is. When a
    // code is listed twice, the first entry is used.
    if (curves->codes[i] == code) return curves->curves[i];
  }
  return nullptr;
}

}  // namespace korvane::imaging
