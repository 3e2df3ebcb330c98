// The ink-ID correction of colour type 0 and, as its second kind, the printer calibration.
//
// Kind 1 compares the printer's ink IDs with the ones the colour tables were made for and rewrites
// the table's ink amounts through correction curves picked by the difference: one rank for the
// whole ink (single mode), or one per level from the dot sizes that make the level up (dual and
// smbrate modes, where each dot size has its own ID).
#include "imaging/colour0/id_correction.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "imaging/colour0/calibration.h"
#include "imaging/colour0/id_data.h"
#include "imaging/colour0/type0_context.h"
#include "imaging/common/curve_block.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {

inline constexpr int32_t kIdKindNone = 0;
inline constexpr int32_t kIdKindInkId = 1;
inline constexpr int32_t kIdKindCalibration = 2;

// Lives at the start of the block that raw holds, so freeing raw frees the object too. kind
// chooses the part in use: inkId for kind 1, calibration for kind 2. inkId stays null when the
// printer's ID strings are unusable, and IdCorrLoadBlock then ignores the blocks it is given.
struct IdCorrection {
  RawHandle raw;
  int32_t kind;
  IdCorrContext* inkId;
  CalibState calibration;
};

namespace {

constexpr int32_t kChannelMapBlock = 980;
constexpr int32_t kIdDataBlock = 990;
constexpr int32_t kOldSelectionOffset = 900;

// States of kind 1.
constexpr int32_t kStateDone = 0;
// After the map and the ID data, single mode goes straight to the correction, or first through the
// selection table for an old version; the dual and smbrate modes go through the levels instead.
constexpr int32_t kStateMap = 1;
constexpr int32_t kStateIdData = 2;
constexpr int32_t kStateSelection = 3;
constexpr int32_t kStateLevels = 4;
constexpr int32_t kStateCorrect = 10;

// Places a zero-filled T in a buffer and hands that buffer to raw, since block itself goes out of
// scope here. On failure raw is null and object keeps its former value.
template <typename T>
int AllocateZeroed(T*& object, RawHandle& raw, size_t bytes) {
  raw = nullptr;
  ImgBuffer block;
  if (const int r = block.Allocate(static_cast<int64_t>(bytes), true); r != kImgOk) return r;
  object = block.As<T>();
  raw = block.Detach().raw;
  return kImgOk;
}

int ReleaseRaw(RawHandle& raw) {
  const int code = ImgReleaseRaw(raw);
  raw = nullptr;
  return code;
}

// Both releases run even when the first fails, and the first failure is the code returned. The
// table goes first because its handle is stored inside the context; the context's own handle is
// copied out since it lies in the memory being freed.
int ReleaseInkId(IdCorrContext*& context) {
  if (context == nullptr) return kImgOk;
  int code = ReleaseRaw(context->tableRaw);
  RawHandle raw = context->raw;
  context = nullptr;
  const int own = ReleaseRaw(raw);
  return code != kImgOk ? code : own;
}

int32_t BlockBase(const Type0ColourContext& colour) {
  // Drops the last three digits: table 12345 gives base 12000, to which block offsets such as 900
  // are added.
  return colour.mainLutNumber / 1000 * 1000;
}

// The dot sizes of one ink as the curve path reads them: 256 levels of three amounts, and the ink
// of one dot of each size.
struct InkLevels {
  uint32_t levels[256][3];
  uint32_t weights[3];
};

void KeepLevels(InkLevels& out, const uint32_t (&points)[512][3], int32_t count) {
  // A 512-point curve keeps point 0 and every odd point after it.
  for (int32_t k = 0; k < 256; ++k) {
    // With 512 points, k = 1 reads point 3 and k = 255 reads point 511, the last one.
    const int32_t from = count == 512 && k > 0 ? 2 * k + 1 : k;
    for (int v = 0; v < 3; ++v) out.levels[k][v] = points[from][v];
  }
}

// Accepts three block layouts and reduces them to one InkLevels. Reads past the end are caught by
// the Overran checks after the fact, so out can hold partial weights when the answer is
// kImgBadData.
int ReadCurve(ByteSpan block, InkLevels& out) {
  ByteReader in(block);
  const uint32_t size = in.LE32At(0);
  const bool tagged = in.LE32At(4) == kCurveTag;
  const int32_t type = static_cast<int32_t>(in.LE32At(kCurveTypeOffset));
  const int32_t points = in.SLE16At(kCurvePointsOffset);
  const int32_t bits = in.SLE16At(kCurveSampleBitsOffset);
  const int32_t shift = in.SLE16At(kCurveShiftOffset);
  if (in.Overran() || !tagged || size > block.size() || (points != 256 && points != 512)) return kImgBadData;
  uint32_t raw[512][3];
  const auto n = static_cast<size_t>(points);
  if (type == kCurveType0 || type == kCurveTypeShared) {
    const bool wide = type == kCurveTypeShared;
    if (size < 32 || in.SLE16At(kCurveChannelsOffset) != 3) return kImgBadData;
    if (wide && (bits != 16 || shift > 4)) return kImgBadData;
    const size_t width = wide ? 2 : 1;
    // 42 is 36 bytes besides the samples plus three 2-byte weights behind them: 256 one-byte
    // points of three dot sizes need 768 + 42 = 810 bytes, with the weights at 804.
    if (size < width * n * 3 + 42) return kImgBadData;
    for (size_t i = 0; i < n; ++i) {
      for (size_t v = 0; v < 3; ++v) {
        const size_t at = kCurveDataOffset + width * (3 * i + v);
        raw[i][v] = wide ? in.LE16At(at) : in.U8At(at);
      }
    }
    const size_t weights = 36 + width * n * 3;
    for (size_t v = 0; v < 3; ++v) out.weights[v] = in.LE16At(weights + 2 * v);
  } else if (type == kCurveTypePerInk) {
    const int32_t flag = in.SLE16At(kCurveFlagOffset);
    if (size < 112 || bits != 16 || shift < 0 || shift > 8 || (flag != 0 && flag != 1)) return kImgBadData;
    // The first ink other than black; black itself when it is all there is.
    const int32_t entries = std::clamp<int32_t>(in.SLE16At(kCurveDirCountOffset), 0, kCurveMaxDirEntries);
    if (entries == 0) return kImgBadData;
    // Starting at the last entry gives a valid fallback when every ink code is 0; with one entry
    // that is entry 0.
    int32_t entry = entries - 1;
    for (int32_t e = 0; e < entries; ++e) {
      if (in.U8At(kCurveDirOffset + kCurveDirEntryBytes * static_cast<size_t>(e)) != 0) {
        entry = e;
        break;
      }
    }
    const int32_t record = static_cast<int32_t>(in.LE32At(kCurveDirOffset + kCurveDirEntryBytes * entry + 1));
    // Refused before the cast, where a negative offset would turn into a huge size_t.
    if (record < 0) return kImgBadData;
    const auto base = static_cast<size_t>(record);
    for (size_t v = 0; v < 3; ++v) {
      for (size_t i = 0; i < n; ++i) raw[i][v] = in.LE16At(base + kChannelArraysOffset + 2 * (v * n + i));
      out.weights[v] = in.LE16At(base + kChannelWeightsOffset + 4 * v);
    }
  } else {
    return kImgBadData;
  }
  // Covers the sample and weight reads above, whose offsets in the per-ink layout come from the
  // block itself.
  if (in.Overran()) return kImgBadData;
  KeepLevels(out, raw, points);
  return kImgOk;
}

// Per ink and level, the ID that the dot sizes making up the level stand for.
int BuildLevelIds(IdCorrContext& c, const InkLevels& ink) {
  if (c.mode != kIdModeDual && c.mode != kIdModeSmbRate) return kImgBadData;
  const int32_t inks = std::min(c.printer.length, kIdMaxValues);
  for (int32_t j = 0; j < inks; ++j) {
    for (int i = 0; i < 256; ++i) {
      int64_t amount[3];
      for (int k = 0; k < 3; ++k) amount[k] = static_cast<int64_t>(ink.levels[i][k]) * ink.weights[k];
      const int64_t total = amount[0] + amount[1] + amount[2];
      if (c.mode == kIdModeDual) {
        if (i == 0 || total == 0) {
          // Paper, or a level of no ink at all: the first dot size's ID.
          c.levelIds[j][i] = c.printer.values[0][j];
          continue;
        }
        int64_t sum = 0;
        // Mean of the three IDs weighted by ink amount: IDs 50, 54 and 60 with amounts 100, 300
        // and 0 give 21200 / 400 = 53.
        for (int k = 0; k < 3; ++k) sum += c.printer.values[k][j] * amount[k];
        c.levelIds[j][i] = static_cast<int32_t>(sum / total);
        continue;
      }
      const int32_t difference = c.printer.values[0][j] - c.data.values[0][j];
      int64_t value = difference + 50;
      if (total != 0) {
        const double rated = static_cast<double>(c.smbRate[0]) * static_cast<double>(amount[0]) +
                             static_cast<double>(c.smbRate[1]) * static_cast<double>(amount[1]) +
                             static_cast<double>(c.smbRate[2]) * static_cast<double>(amount[2]);
        // The rates are percentages applied per dot size, and the extra 0.5 rounds. A difference
        // of 6 with rates 100, 50, 0 and amounts 100, 300, 0 gives 25000 * 6 / 40000 = 3.75, so
        // 54.25, stored as 54.
        value = static_cast<int64_t>(rated * difference / (100.0 * static_cast<double>(total)) + 50.5);
      }
      value = std::clamp<int64_t>(value, c.lowest + c.rankLower, c.lowest + c.rankUpper);
      c.levelIds[j][i] = static_cast<int32_t>(value);
    }
  }
  return kImgOk;
}

int32_t LimitRank(const IdCorrContext& c, int32_t rank) {
  if (rank > c.rankUpper) rank = c.rankUpper;
  if (rank < c.rankLower) rank = c.rankLower;
  return rank;
}

// value is fixed point with fraction low bits, and row is read with linear interpolation between
// whole levels. With fraction 2, 402 is level 100.5; if row[100] is 90 and row[101] is 94, the
// result is 2 * 4 + 360 = 368, which is level 92.
uint16_t RemapGrayValue(const uint8_t* row, uint16_t value, int32_t fraction) {
  const int32_t x = value >> fraction;
  const int32_t f = value & ((1 << fraction) - 1);
  int32_t result;
  // Level 255 has no right-hand neighbour, so from there up the last entry is taken and the
  // fraction dropped.
  if (x > 254) {
    result = row[255] << fraction;
  } else if (f == 0) {
    result = row[x] << fraction;
  } else {
    result = f * (row[x + 1] - row[x]) + (row[x] << fraction);
  }
  return static_cast<uint16_t>(std::clamp(result, 0, 0xFFFF));
}

// Fills the correction table from the correction block and rewrites the colour table through it.
int Correct(IdCorrContext& c, ByteSpan block) {
  const int32_t inks = std::min(c.data.length, kIdMaxValues);
  uint8_t* table = c.table;
  // Identity rows come first, so a channel that gets no curve passes through unchanged, and the
  // early return below leaves a neutral table.
  for (int32_t r = 0; r < kIdMaxValues; ++r) {
    for (int i = 0; i < 256; ++i) table[r * 256 + i] = static_cast<uint8_t>(i);
  }
  if (c.mode == kIdModeSingle) {
    bool close = true;
    for (int32_t j = 0; j < inks; ++j)
      close = close && std::abs(c.printer.values[0][j] - c.data.values[0][j]) < c.ncRange;
    // All inks must be near for this. The test is strict, so a range of 3 accepts differences up
    // to 2, and with a range of 0 even equal IDs do not count as near.
    if (close) return kImgOk;  // the inks are the ones the tables were made for
  }
  // Every rank below is a difference divided by the step; a step of 0 leaves no rank to take.
  if (inks > 0 && c.step == 0) return kImgBadData;
  ByteReader in(block);
  // Filled completely before any row or colour value is written, so a block refused for a lacking
  // rank leaves the colour data unchanged.
  int32_t ranks[kIdMaxValues][256];
  for (int32_t j = 0; j < inks; ++j) {
    const int32_t d = c.data.values[0][j];
    const int32_t p = c.printer.values[0][j];
    for (int i = 0; i < 256; ++i) {
      int32_t rank;
      if (c.mode == kIdModeSingle) {
        // With lowest 30 and step 2, equal IDs give (0 - 30 + 50) / 2 = 10, and a printer ID 4
        // above the table's gives 12.
        rank = (p - d - c.lowest + 50) / c.step;
      } else if (c.mode == kIdModeDual) {
        rank = (c.levelIds[j][i] - d - c.lowest + 50) / c.step;
      } else {
        // These level IDs already hold the difference plus 50, so neither is applied again.
        rank = (c.levelIds[j][i] - c.lowest) / c.step;
      }
      ranks[j][i] = LimitRank(c, rank);
      // The block is one 256-byte curve per rank; one that lacks a rank it is asked for is refused.
      if (ranks[j][i] < 0 || !in.Holds(static_cast<size_t>(ranks[j][i]) * 256 + static_cast<size_t>(i), 1)) {
        return kImgBadData;
      }
    }
  }
  for (int32_t j = 0; j < inks; ++j) {
    // Ranks are counted by ID position but rows by colour channel, hence the map. It stays inside
    // the table: InkIdStep refuses larger entries and regrouping resets it to identity.
    // Neighbouring levels can take their bytes from different rank curves.
    uint8_t* row = table + c.channelMap[j] * 256;
    for (int i = 0; i < 256; ++i)
      row[i] = in.U8At(static_cast<size_t>(ranks[j][i]) * 256 + static_cast<size_t>(i));
  }

  ColourInfoRecord& info = *c.info;
  const int32_t channels = std::min(info.channels, kMaxLutChannels);
  const int32_t rewritten = std::min(inks, channels);
  int64_t nodes = 1;
  for (int32_t axis = 0; axis < kMaxLutAxes; ++axis)
    nodes *= std::clamp(info.gridCounts[axis], 1, kMaxAxisPoints);
  if (info.gridData != nullptr) {
    for (int64_t node = 0; node < nodes; ++node) {
      uint8_t* values = info.gridData + node * channels;
      for (int32_t ch = 0; ch < rewritten; ++ch) values[ch] = table[ch * 256 + values[ch]];
    }
  }
  GrayCurveRecord* gray = info.grayCurve;
  // kind is the bit depth of the gray values; the bits above 8 are the fraction RemapGrayValue
  // interpolates with, so 8 means whole levels.
  if (gray != nullptr && gray->values != nullptr && gray->kind >= 8 && gray->kind <= 16) {
    const int32_t q = std::clamp(gray->channelCount, 0, kMaxLutChannels);
    const int32_t levels = std::clamp(gray->levelCount, 0, 256);
    for (int32_t level = 0; level < levels; ++level) {
      for (int32_t ch = 0; ch < std::min(inks, q); ++ch) {
        uint16_t& value = gray->values[level * q + ch];
        value = RemapGrayValue(table + ch * 256, value, gray->kind - 8);
      }
    }
  }
  return kImgOk;
}

int InkIdStep(IdCorrContext& c, ByteSpan block, int32_t& next) {
  next = kNoMoreBlocks;
  Type0ColourContext& colour = *c.colour;
  const int32_t state = c.state;
  switch (state) {
    case kStateMap: {
      c.state = kStateIdData;
      if (IcMapRead(c.channelMap, block, c.key) == 0) return kImgBadData;
      for (int32_t j = 0; j < kIdMaxValues; ++j) {
        if (j < c.list.length && c.channelMap[j] >= c.list.length) return kImgBadData;
      }
      next = kIdDataBlock;
      return kImgOk;
    }
    case kStateIdData: {
      if (const int code = IdCorrReadIcData(c, block, c.info->channels, colour.inkSetName)) return code;
      if (c.colourConvMatched == 0 && c.data.length != c.list.length) {
        c.state = kStateDone;  // the tables were made for other inks than these: nothing to match
        return kImgOk;
      }
      const int32_t version = colour.selectionVersion;
      const int32_t correctionBlock = BlockBase(colour) + colour.correctionOffset;
      if (c.mode == kIdModeDual || c.mode == kIdModeSmbRate) {
        if (version < 500) return kImgBadData;
        next = c.info->smbId;
        c.state = kStateLevels;
      } else if (c.mode == kIdModeSingle) {
        next = version >= 500 ? correctionBlock : BlockBase(colour) + kOldSelectionOffset;
        c.state = version >= 500 ? kStateCorrect : kStateSelection;
      } else {
        return kImgBadData;
      }
      return kImgOk;
    }
    case kStateSelection: {
      // An old table names its correction block in a selection table of its own.
      Type0ColourContext copy = colour;
      // Without this the copy would still point at the job's own colour record.
      copy.info = nullptr;
      copy.documentIndex = 0;
      int error = kImgOk;
      const int32_t lut = Clr0ReadSelectionTable(copy, block, error);
      if (error != kImgOk) return error;
      if (lut == 0) return kImgBadData;
      next = lut;
      c.state = kStateCorrect;
      return kImgOk;
    }
    case kStateLevels: {
      InkLevels ink;
      if (const int code = ReadCurve(block, ink)) return code;
      if (const int code = BuildLevelIds(c, ink)) return code;
      next = BlockBase(colour) + colour.correctionOffset;
      c.state = kStateCorrect;
      return kImgOk;
    }
    case kStateCorrect:
      // Set before the call so that a further block falls to the default case and cannot send the
      // colour table through the curves a second time.
      c.state = kStateDone;
      return Correct(c, block);
    default:
      return kImgOk;
  }
}

int CreateInkId(Type0ColourContext& colour, const BandRecord& band, IdCorrection& correction,
                int32_t& first) {
  first = kNoMoreBlocks;
  IdCorrContext probe{};
  const auto* strings = static_cast<const ByteSpan*>(ResDirFind(kResIdStrings, &colour.create));
  if (IdStringRead(probe, strings) == 0) return kImgOk;  // no usable IDs: nothing to correct
  IdCorrContext* context = nullptr;
  RawHandle raw = nullptr;
  if (AllocateZeroed(context, raw, sizeof(IdCorrContext)) != kImgOk) return kImgUnsupported;
  *context = probe;
  // Must follow the copy from probe, which would overwrite the handle with null.
  context->raw = raw;
  if (AllocateZeroed(context->table, context->tableRaw, kIdMaxValues * 256) != kImgOk) {
    ReleaseInkId(context);
    return kImgUnsupported;
  }
  // Borrowed pointers: colour and its info have to outlive the correction, which writes through
  // info at the end.
  context->colour = &colour;
  context->info = colour.info;
  context->inkSystem = band.inkSystem;
  context->resolutionX = band.resolutionX;
  context->resolutionY = band.resolutionY;
  context->state = kStateMap;
  correction.inkId = context;
  first = kChannelMapBlock;
  return kImgOk;
}

// Frees the object itself, so the pointer is dead afterwards. raw is copied out because it lies in
// the memory it frees.
int Release(IdCorrection* correction) {
  int code = ReleaseInkId(correction->inkId);
  CalibRelease(correction->calibration);
  RawHandle raw = correction->raw;
  const int own = ReleaseRaw(raw);
  return code != kImgOk ? code : own;
}

}  // namespace

int IdCorrCreate(Type0ColourContext* colour, const void* /*unused*/, const BandRecord* band,
                 int32_t* outFirstBlock, IdCorrection** outCorrection) {
  if (colour == nullptr || band == nullptr || outFirstBlock == nullptr || outCorrection == nullptr ||
      colour->info == nullptr) {
    return kImgUnsupported;
  }
  *outCorrection = nullptr;
  IdCorrection* correction = nullptr;
  RawHandle raw = nullptr;
  if (const int code = AllocateZeroed(correction, raw, sizeof(IdCorrection))) return code;
  // The zeroed memory becomes a real object here; raw is stored afterwards since this
  // initialisation clears it.
  new (correction) IdCorrection{};
  correction->raw = raw;
  int32_t first = kNoMoreBlocks;
  int code = kImgOk;
  // The presence of status bytes alone decides the kind; with them, the ID strings are not looked
  // at.
  if (const auto* reported = static_cast<const ByteSpan*>(ResDirFind(kResStatusBytes, &colour->create))) {
    correction->kind = kIdKindCalibration;
    CalibSetup setup{};
    setup.curves = colour->info->calibCurves;
    setup.flag = &colour->info->calibrationFlag;
    setup.correctionBlock = BlockBase(*colour) + colour->correctionOffset;
    setup.smbId = colour->smbId;
    std::copy_n(colour->microName, sizeof setup.microName, setup.microName);
    std::copy_n(colour->inkSetName, sizeof setup.inkSetName, setup.inkSetName);
    setup.microName[15] = setup.inkSetName[15] = 0;
    setup.inkSystem = band->inkSystem;
    setup.outBits = band->outBit;
    code = setup.curves == nullptr ? kImgUnsupported
                                   : CalibStart(correction->calibration, setup, *reported, first);
    if (code != kImgOk) code = kImgUnsupported;
  } else {
    correction->kind = kIdKindInkId;
    code = CreateInkId(*colour, *band, *correction, first);
  }
  if (code != kImgOk) {
    Release(correction);
    return code;
  }
  *outFirstBlock = first;
  *outCorrection = correction;
  return kImgOk;
}

int IdCorrLoadBlock(IdCorrection* correction, ByteSpan block, int32_t* outNext) {
  if (outNext != nullptr) *outNext = kNoMoreBlocks;
  // A null outNext is refused before anything is released, so correction then still belongs to the
  // caller.
  if (correction == nullptr || outNext == nullptr) return kImgUnsupported;
  int code = kImgOk;
  int32_t next = kNoMoreBlocks;
  if (block.data() == nullptr) {
    code = kImgUnsupported;
  } else if (correction->kind == kIdKindInkId && correction->inkId != nullptr) {
    code = InkIdStep(*correction->inkId, block, next);
  } else if (correction->kind == kIdKindCalibration) {
    code = CalibLoadStep(correction->calibration, block, next);
  }
  // From here correction is gone, whichever kind failed, and must not be passed to IdCorrDestroy.
  // A null block takes this path as well.
  if (code != kImgOk) {
    Release(correction);
    return code;
  }
  *outNext = next;
  return kImgOk;
}

int IdCorrDestroy(IdCorrection* correction) {
  if (correction == nullptr) return kImgOk;
  if (correction->kind != kIdKindNone && correction->kind != kIdKindInkId &&
      correction->kind != kIdKindCalibration) {
    return kImgUnsupported;
  }
  return Release(correction);
}

}  // namespace korvane::imaging
