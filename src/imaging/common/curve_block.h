// Curve blocks: the tagged binary layout that carries per-ink curves and dot-level tables, and the
// readers every imaging engine shares to turn one into tables of level triples.
//
// A block is read through a ByteReader, so a field past its end reads as zero; every reader that
// can refuse a block also refuses one that is too short for what its header claims (768 unless the
// reader has a code of its own). Readers keep no state; a failed read leaves the destination
// partly written and the caller discards it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/byte_order.h"
#include "base/byte_reader.h"

namespace korvane::imaging {

// The bytes FB 69 F7 DC at offset 4 mark a tagged curve block.
inline constexpr uint32_t kCurveTag = 0xDCF769FB;

// Block types (LE32 at offset 8).
inline constexpr int32_t kCurveTypeLegacy = -1;  // headerless 256 × 3 bytes from offset 0
inline constexpr int32_t kCurveTypeUnknown = -10;
inline constexpr int32_t kCurveType0 = 0;       // 8-bit samples
inline constexpr int32_t kCurveType2 = 2;       // two tables: levels, then a black-only one
inline constexpr int32_t kCurveTypeShared = 3;  // one curve for every ink
inline constexpr int32_t kCurveTypePerInk = 4;  // one record per ink channel

// Fixed offsets of the header fields.
inline constexpr size_t kCurveTypeOffset = 8;
inline constexpr size_t kCurveChannelsOffset = 16;
inline constexpr size_t kCurvePointsOffset = 18;
inline constexpr size_t kCurveSampleBitsOffset = 20;
inline constexpr size_t kCurveShiftOffset = 22;
inline constexpr size_t kCurveFlagOffset = 24;
inline constexpr size_t kCurveDataOffset = 32;
inline constexpr size_t kCurveDirCountOffset = 34;
inline constexpr size_t kCurveDirOffset = 48;
inline constexpr size_t kCurveDirEntryBytes = 8;
// Inside a per-ink channel record.
inline constexpr size_t kChannelValuesPerPointOffset = 8;
inline constexpr size_t kChannelPresenceOffset = 16;
inline constexpr size_t kChannelWeightsOffset = 32;
inline constexpr size_t kChannelArraysOffset = 96;
// The dot-kind weights of a whole per-ink block.
inline constexpr size_t kPerInkTripleOffset = 208;

inline constexpr int kCurvePoints = 512;
inline constexpr int kCurvePlanes = 8;
inline constexpr int kCurveZones = 3;
inline constexpr int kCurveZonePlanes = 9;  // planes 0 to 7 and the black extra slot 8
inline constexpr int kCurveMaxDirEntries = 14;
inline constexpr int kMaxChannelCode = 11;

// Three amounts, one per dot kind (for dot-level tables small, medium, large as stored).
struct LevelTriple {
  int32_t first;
  int32_t second;
  int32_t third;
  friend bool operator==(const LevelTriple&, const LevelTriple&) = default;
};
using LevelTable = std::array<LevelTriple, kCurvePoints>;
// Planes 0 to 7, one level table each.
using LevelPlaneSet = std::array<LevelTable, kCurvePlanes>;
// Planes 0 to 8, each with the zone tables 0, 1 and 2.
using LevelZoneSet = std::array<std::array<LevelTable, kCurveZones>, kCurveZonePlanes>;

struct CurveHeader {
  int32_t pointCount;
  int32_t sampleBits;
  int32_t shift;
  int32_t type;
  int32_t channelCount;
  int32_t flag;
};

struct CurveChannelEntry {
  int32_t code;
  int32_t recordOffset;
  int32_t valuesPerPoint;
  uint8_t present[3];  // small, medium, large array stored
};

struct CurveDirectory {
  int32_t pointCount;
  int32_t sampleBits;
  int32_t shift;
  int32_t type;
  int32_t flag;
  int32_t channelCount;
  CurveChannelEntry entries[kCurveMaxDirEntries];
};

// Per-ink calibration curves: for each listed channel code, the input position (fixed point with
// fractionBits fraction bits) that each of the 256 levels should be printed at.
inline constexpr int kCalibMaxCurves = 12;
inline constexpr int kCalibCurveLength = 256;
struct CalibCurveSet {
  int32_t count;         // 0 to 12
  int32_t fractionBits;  // 4 from a calibration file, 8 from the printer's reply
  int32_t codes[kCalibMaxCurves];
  int32_t curves[kCalibMaxCurves][kCalibCurveLength];
};

// The byte-order readers of every block reader; the caller has proven the bytes are there.
inline uint32_t ReadLE16(const uint8_t* p) {
  return LoadLE16(p);
}
inline int32_t ReadLE32(const uint8_t* p) {
  return static_cast<int32_t>(LoadLE32(p));
}

// The type (LE16 at 8, signed) of a tagged block, kCurveTypeLegacy for a headerless curve, else
// kCurveTypeUnknown.
int32_t CurveBlockType(ByteSpan block);
// The fixed header fields, all read as signed 16-bit values; checks nothing.
void CurveReadHeader(ByteSpan block, CurveHeader& header);
// 0 when the direct form applies (512 points of 0, 8 or 16 sample bits), else 768.
int CurveCheckHeader(int32_t pointCount, int32_t sampleBits);

// 512 points of three samples (bytes for sample bits 0 and 8, signed LE16 for 16, nothing for any
// other width) from data, point i into levels[i] and levels[i + 512]. levels holds 1,024 triples.
// 768 when data is too short.
int CurveReadPoints(ByteSpan data, std::span<LevelTriple> levels, int32_t sampleBits);
// n points of three bytes (unsigned) or three LE16 values (signed); 768 when source is short or
// levels holds fewer than n triples.
int CurveReadTriples8(std::span<LevelTriple> levels, int32_t n, ByteSpan source);
int CurveReadTriples16(std::span<LevelTriple> levels, int32_t n, ByteSpan source);
// A legacy, type 0, 2 or 3 block into 512 triples on the 4-fraction-bit scale; the header is
// rewritten from the tagged fields. 0, 992, 993 (or 768 for a block cut short).
int CurveReadTagged(LevelTable& levels, ByteSpan block, CurveHeader& header);
// The first 256 triples become 512: point i at 2i and 2i + 1. Nothing unless from is 256 and to
// 512. Done in place, so it needs no scratch and cannot fail.
int CurveExpandPoints(std::span<LevelTriple> levels, int32_t from, int32_t to);

// One curve for all eight planes; triple receives the dot-kind weights behind the data.
int CurveLoadShared(ByteSpan block, int32_t ignored, LevelPlaneSet& planes, LevelTriple& triple);
// One direct-form curve into both halves of a 1,024-triple area; 768 when the header check fails.
int CurveLoadSharedOne(ByteSpan block, LevelTriple& triple, std::span<LevelTriple> levels);

// The per-ink directory; answers the channel count (768 when it cannot be read: more than 14
// entries, a channel record outside the block).
int CurveReadDirectory(ByteSpan block, CurveDirectory& directory);
// 0 when every channel the ink system needs is present and well formed, else 768.
int CurveCheckInks(const CurveDirectory& directory, int32_t inkSystem);
// The plane of a channel code, -1 for a code outside 0 to 11.
int CurveInkPlane(int32_t code);
// One channel's arrays into 512 triples (cleared first). 768 when the arrays are cut short.
int CurveReadInkLevels(ByteSpan block, std::span<LevelTriple> levels, const CurveDirectory& directory,
                       int32_t index);
// One curve per channel into the plane of its code; triple = the block's weights at 208, 212, 216
// divided by 10.
int CurveLoadPerInk(ByteSpan block, int32_t inkSystem, LevelPlaneSet& planes, LevelTriple& triple);
// One curve per channel into zone `zone` of its plane, with each plane's weights; a black channel
// without small dots also fills the extra plane 8 one dot size down and sets blackExtra to 1.
int CurveLoadPerInkZone(ByteSpan block, int32_t zone, std::span<LevelTriple, kCurvePlanes> triples,
                        LevelZoneSet& zones, int32_t inkSystem, int32_t& blackExtra);

void CurveCopyLevels(std::span<LevelTriple> destination, std::span<const LevelTriple> source, int32_t n);
void CurveShiftLevels(std::span<LevelTriple> levels, int32_t n, int32_t bits);

// The curve of the first valid entry with this channel code, or null.
const int32_t* CurveFindInkCurve(const CalibCurveSet* curves, int32_t code);

// a + ((b - a) × f + half) >> s, rounded, with an arithmetic shift; a when f is 0. s >= 1.
inline int32_t CurveLerpFixed(int32_t a, int32_t b, int32_t f, int32_t s) {
  if (f == 0) return a;
  const int64_t step = (static_cast<int64_t>(b) - a) * f + (int64_t{1} << (s - 1));
  return static_cast<int32_t>(a + (step >> s));
}

}  // namespace korvane::imaging
