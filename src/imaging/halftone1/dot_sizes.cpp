#include "imaging/halftone1/dot_sizes.h"

#include "base/checked.h"
#include "imaging/common/result_codes.h"

namespace korvane::imaging {
namespace {

constexpr uint8_t kCurveTag[4] = {0xFB, 0x69, 0xF7, 0xDC};
constexpr int32_t kSharedType = 3;
constexpr int32_t kPerInkType = 4;
constexpr size_t kSharedData = 32;
constexpr size_t kChannelDirectory = 48;
constexpr size_t kChannelData = 96;

// Required channel codes of a per-ink block by ink system, as a bit set; 0 for ink systems that
// have no per-ink dot sizes.
uint32_t RequiredCodes(int32_t inkSystem) {
  switch (inkSystem) {
    case 1:
    case 5:
      return 0x0F;
    case 3:
      return 0x3F;
    case 4:
      return 0x7F;
    case 6:
      return 0xBF;
    case 7:
      return 0x70F;
    case 9:
      return 0x8BF;
    default:
      return 0;
  }
}

// Samples on the full-dot scale: shift is the number of fraction bits, 4 being the scale itself.
int32_t Scale(int32_t value, int32_t shift) {
  const int64_t v = value;
  const int64_t scaled =
      shift <= 4 ? v * (int64_t{1} << (shift < -20 ? 24 : 4 - shift)) : v >> (shift > 36 ? 32 : shift - 4);
  return static_cast<int32_t>(Clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

// Raw triples {small, medium, large} to cumulative levels. Every value is kept on the full-dot
// scale, so that a block sum never leaves the threshold curve and no table read leaves its table;
// valid tables are unchanged by it.
SmbLevel Cumulate(const SmbLevel& raw) {
  const int64_t any = int64_t{raw.any} + raw.medium + raw.large;
  const int64_t medium = int64_t{raw.medium} + raw.large;
  return {static_cast<int32_t>(Clamp<int64_t>(any, 0, kFullDot)),
          static_cast<int32_t>(Clamp<int64_t>(medium, 0, kFullDot)),
          static_cast<int32_t>(Clamp<int64_t>(raw.large, 0, kFullDot))};
}

struct CurveHeader {
  int32_t channels;
  int32_t points;
  int32_t sampleBits;
  int32_t shift;
  int32_t scaleFlag;
};

bool DirectFormOk(const CurveHeader& h) {
  return h.points == kSmbLevels && (((h.sampleBits == 0 || h.sampleBits == 8) && h.shift == 0) ||
                                    (h.sampleBits == 16 && h.shift <= 16));
}

int32_t ReadSample(ByteReader& in, size_t at, int32_t sampleBits, bool signed16) {
  if (sampleBits == 16) return signed16 ? in.SLE16At(at) : in.LE16At(at);
  return in.U8At(at);
}

// The shared curve in its direct form: 512 points of three samples from offset 32.
int ReadSharedDirect(ByteReader& in, const CurveHeader& h, SmbLevel* lower) {
  const size_t size = h.sampleBits == 16 ? 2 : 1;
  if (!in.Holds(kSharedData, kSmbLevels * 3 * size)) return kImgBadData;
  for (int32_t i = 0; i < kSmbLevels; ++i) {
    const size_t at = kSharedData + static_cast<size_t>(i) * 3 * size;
    lower[i] = {Scale(ReadSample(in, at, h.sampleBits, true), h.shift),
                Scale(ReadSample(in, at + size, h.sampleBits, true), h.shift),
                Scale(ReadSample(in, at + 2 * size, h.sampleBits, true), h.shift)};
  }
  return 0;
}

// The fallback reader of a shared curve: tagged blocks with unsigned fields, and bare 256-point
// curves of three bytes a point.
int ReadSharedTagged(ByteReader& in, SmbLevel* lower) {
  CurveHeader h{};
  size_t data = 0;
  if (in.U8At(4) == kCurveTag[0] && in.U8At(5) == kCurveTag[1] && in.U8At(6) == kCurveTag[2] &&
      in.U8At(7) == kCurveTag[3]) {
    h = {in.LE16At(16), in.LE16At(18), in.LE16At(20), in.LE16At(22), in.LE16At(24)};
    data = kSharedData;
  } else if (in.U8At(0) == 0 && in.U8At(1) == 0 && in.U8At(2) == 0 && in.U8At(3) <= 20) {
    h = {3, 256, 8, 0, 0};
  } else {
    return kImgBadCurveFormat;
  }
  if (h.channels != 3 || (h.sampleBits != 8 && h.sampleBits != 16)) return kImgBadCurveFormat;
  if (h.points != 256 && h.points != kSmbLevels) return kImgBadCurveScale;
  const size_t size = h.sampleBits == 16 ? 2 : 1;
  if (!in.Holds(data, static_cast<size_t>(h.points) * 3 * size)) return kImgBadCurveFormat;  // cut short
  for (int32_t i = 0; i < h.points; ++i) {
    const size_t at = data + static_cast<size_t>(i) * 3 * size;
    lower[i] = {ReadSample(in, at, h.sampleBits, false), ReadSample(in, at + size, h.sampleBits, false),
                ReadSample(in, at + 2 * size, h.sampleBits, false)};
  }
  auto each = [&](auto&& f) {
    for (int32_t i = 0; i < h.points; ++i) {
      lower[i].any = f(lower[i].any);
      lower[i].medium = f(lower[i].medium);
      lower[i].large = f(lower[i].large);
    }
  };
  if (h.scaleFlag == 0) {
    if (h.shift > 4) return kImgBadCurveScale;
    const int32_t up = 4 - h.shift;
    each([up](int32_t v) { return v << up; });
  } else {
    // a x 4080 + a / 2 must fit a signed int.
    if (h.shift >= 12) return kImgBadCurveScale;
    const int32_t a = (1 << (h.shift + 8)) - 1;
    each([a](int32_t v) { return (v * kFullDot + a / 2) / a; });
  }
  if (h.points == 256) {
    // Two levels per point; the last point fills levels 510 and 511. Walk down so that no point is
    // overwritten before it is spread.
    lower[511] = lower[255];
    lower[510] = lower[255];
    for (int32_t i = 254; i >= 0; --i) {
      lower[2 * i + 1] = lower[i];
      lower[2 * i] = lower[i];
    }
  }
  return 0;
}

int ReadShared(ByteReader& in, SmbLevel* levelScratch) {
  const CurveHeader h{in.SLE16At(16), in.SLE16At(18), in.SLE16At(20), in.SLE16At(22), in.SLE16At(24)};
  SmbLevel* lower = levelScratch;
  SmbLevel* upper = levelScratch + kSmbLevels;
  const int code = DirectFormOk(h) ? ReadSharedDirect(in, h, lower) : ReadSharedTagged(in, lower);
  if (code != 0) return code;
  for (int32_t i = 0; i < kSmbLevels; ++i) upper[i] = Cumulate(lower[i]);
  return 0;
}

struct ChannelEntry {
  int32_t code;
  size_t offset;
  int32_t word8;
  bool small, medium, large;
};

int ReadPerInk(ByteReader& in, int32_t zoneTable, SmbTable* smbTables, int32_t inkSystem,
               int32_t* extraSlotFlag) {
  const int32_t points = in.SLE16At(18);
  const int32_t sampleBits = in.SLE16At(20);
  const int32_t shift = in.SLE16At(22);
  const int32_t channels = in.SLE16At(34);
  const uint32_t required = RequiredCodes(inkSystem);
  if (points != kSmbLevels || required == 0 || channels <= 0) return kImgBadData;
  if (!(((sampleBits == 0 || sampleBits == 8) && shift == 0) || (sampleBits == 16 && shift <= 16)))
    return kImgBadData;
  const size_t size = sampleBits == 16 ? 2 : 1;
  uint32_t present = 0;
  for (int32_t i = 0; i < channels; ++i) {
    const size_t entry = kChannelDirectory + 8 * static_cast<size_t>(i);
    const int32_t code = in.U8At(entry);
    const size_t offset = in.LE32At(entry + 1);
    if (in.Overran()) return kImgBadData;
    if (code < 16) present |= 1u << code;
    ChannelEntry c{code,
                   offset,
                   in.SLE16At(offset + 8),
                   in.U8At(offset + 16) != 0,
                   in.U8At(offset + 17) != 0,
                   in.U8At(offset + 18) != 0};
    if (c.word8 != 3 || !c.medium || !c.large || (!c.small && code != 0)) return kImgBadData;
    if (!in.Holds(offset, kChannelData + 3 * kSmbLevels * size)) return kImgBadData;  // cut short
  }
  if ((present & required) != required || in.Overran()) return kImgBadData;

  *extraSlotFlag = 0;
  for (int32_t i = 0; i < channels; ++i) {
    const size_t entry = kChannelDirectory + 8 * static_cast<size_t>(i);
    const int32_t code = in.U8At(entry);
    const int32_t slot = Ht1SlotOfCode(code);
    if (slot < 0) continue;  // a channel this engine has no slot for is not printed
    const size_t data = in.LE32At(entry + 1) + kChannelData;
    const bool small = in.U8At(in.LE32At(entry + 1) + 16) != 0;
    SmbLevel* table = smbTables[slot].zone[zoneTable];
    for (int32_t p = 0; p < kSmbLevels; ++p) {
      const size_t at = static_cast<size_t>(p) * size;
      const int32_t s = small ? Scale(ReadSample(in, data + at, sampleBits, true), shift) : 0;
      const int32_t m = Scale(ReadSample(in, data + kSmbLevels * size + at, sampleBits, true), shift);
      const int32_t l = Scale(ReadSample(in, data + 2 * kSmbLevels * size + at, sampleBits, true), shift);
      table[p] = Cumulate({s, m, l});
      if (!small) table[p].any = 0;  // black without small dots: slot 8 takes them one size down
    }
    if (!small) *extraSlotFlag = 1;
  }
  if (*extraSlotFlag == 1) {
    const SmbLevel* black = smbTables[0].zone[zoneTable];
    SmbLevel* extra = smbTables[kExtraSlot].zone[zoneTable];
    for (int32_t p = 0; p < kSmbLevels; ++p) extra[p] = {black[p].medium, black[p].large, 0};
  }
  return 0;
}

}  // namespace

int32_t Ht1SlotOfCode(int32_t code) {
  constexpr int32_t kSlot[12] = {0, 1, 2, 3, 4, 5, 6, 6, 4, 5, 6, 7};
  return code >= 0 && code < 12 ? kSlot[code] : -1;
}

void Ht1SetIdentitySmb(SmbTable* smbTables) {
  for (int32_t slot = 0; slot < 8; ++slot) {
    for (int32_t i = 0; i < kSmbLevels; ++i) smbTables[slot].zone[kZoneTableBody][i] = {i, i, i};
  }
}

int Ht1LoadSmbBlock(ByteSpan block, int32_t zoneTable, SmbLevel* levelScratch, SmbTable* smbTables,
                    int32_t inkSystem, int32_t* extraSlotFlag) {
  ByteReader in(block);
  const uint32_t type = in.LE32At(8);
  *extraSlotFlag = 0;
  if (type == kSharedType) {
    const int code = ReadShared(in, levelScratch);
    if (code != 0) return code;
    for (int32_t slot = 0; slot < 8; ++slot) {
      for (int32_t i = 0; i < kSmbLevels; ++i)
        smbTables[slot].zone[zoneTable][i] = levelScratch[kSmbLevels + i];
    }
    return 0;
  }
  if (type == kPerInkType) return ReadPerInk(in, zoneTable, smbTables, inkSystem, extraSlotFlag);
  return kImgBadData;
}

}  // namespace korvane::imaging
