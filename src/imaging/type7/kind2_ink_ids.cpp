// When the printer reports its ink IDs, kind 2 learns from block 991 which ID belongs to which
// slot and dot size, and from the INK-ID weights table how those IDs re-balance each slot's dot
// sizes; every listed slot's body table is then rebuilt for the ink actually installed.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "imaging/type7/kind2_context.h"

namespace korvane::imaging {
namespace {

// Turns the ink values a printer reports into rebuilt dot tables. Ht2ReadInkCombination fills the
// record's dimensions, axis roles, input order, slot codes and micro group; Ht2ScatterInkValues
// then spreads the flat values into perSlot by those dimensions and roles. Ht2ReadIcTable loads
// the weights table, keyed by ink code. Ht2RebuildDotTables joins the two: it sends a slot's three
// components through Ht2IcLookup and bends that slot's curve by the answer, so the other three
// steps must have succeeded first. A failure returns kImgBadData and can leave the record or
// tables partly filled.
constexpr char kCombinationTag[] = "HL<c";
constexpr uint8_t kIcSignature[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
constexpr int32_t kMaxMicroEntries = 6;

enum RecordKind : int32_t { kDims = 0, kRoles = 1, kOrders = 2, kSlots = 3, kMicro = 4, kLast = 255 };

// A zero-terminated name inside [at, end); false when no terminator comes before end.
bool NameAt(ByteReader& in, size_t at, size_t end, std::string_view& name, size_t& after, ByteSpan block) {
  // The view handed back points into the block and must not outlive it. On failure name and after
  // stay untouched. Callers may pass the same variable for at and after, because at is taken by
  // value.
  size_t k = at;
  while (k < end && in.U8At(k) != 0) ++k;
  if (k >= end) return false;
  name = std::string_view(reinterpret_cast<const char*>(block.data() + at), k - at);
  after = k + 1;
  return true;
}

// strnlen stops at the field's size, so a name that fills the whole field without a terminator is
// still read correctly.
std::string_view Name(const char (&field)[kNameChars]) {
  return std::string_view(field, strnlen(field, kNameChars));
}

// The range test comes before seen[x], which it keeps in bounds. {2, 0, 1} passes; {0, 0, 1} fails
// at the second 0.
bool IsPermutation(const int32_t (&v)[3]) {
  bool seen[3] = {};
  for (const int32_t x : v) {
    if (x < 0 || x > 2 || seen[x]) return false;
    seen[x] = true;
  }
  return true;
}

}  // namespace

// Several codes share a slot: 4 and 8 give slot 4, 5 and 9 give 5, and 6, 7 and 10 all give 6.
// Code 11 gives 7, and codes outside the table give -1.
int32_t Ht2ChannelSlot(int32_t code) {
  constexpr int8_t kSlot[12] = {0, 1, 2, 3, 4, 5, 6, 6, 4, 5, 6, 7};
  return code >= 0 && code <= 11 ? kSlot[code] : -1;
}

// Before the call, inkSystem, inkSetName and microName must hold the values to match, and
// slotCodes must be all -1, since another value there counts as already assigned.
int Ht2ReadInkCombination(ByteSpan block, InkIdRecord& ids) {
  ByteReader in(block);
  if (block.size() < 12 || std::memcmp(block.data(), kCombinationTag, 4) != 0) return kImgBadData;
  if (in.LE16At(8) != 1) return kImgBadData;
  const int32_t records = in.SLE16At(10);
  size_t at = 12;
  for (int32_t r = 0; r < records; ++r) {
    const int32_t length = in.SLE16At(at);
    const int32_t kind = in.U8At(at + 2);
    // The length counts its own two bytes and the kind byte, so 3 is the smallest record. A length
    // of 0 would leave the walk on the same record, and a negative one must be refused before the
    // cast to size_t.
    if (length < 3 || !in.Holds(at, static_cast<size_t>(length))) return kImgBadData;
    const size_t end = at + static_cast<size_t>(length);
    switch (kind) {
      case kDims:
        if (length != 7 || in.U8At(at + 3) != 1) return kImgBadData;
        for (int k = 0; k < 3; ++k) ids.dims[k] = in.U8At(at + 4 + static_cast<size_t>(k));
        break;
      case kRoles:
      // Roles and orders share one layout. The values are stored unchecked here;
      // Ht2ScatterInkValues and Ht2RebuildDotTables each refuse a set that is not a permutation.
      case kOrders: {
        if (length != 6) return kImgBadData;
        int32_t* out = kind == kRoles ? ids.roles : ids.orders;
        for (int k = 0; k < 3; ++k) out[k] = in.U8At(at + 3 + static_cast<size_t>(k));
        break;
      }
      case kSlots: {
        const int32_t system = in.U8At(at + 3);
        std::string_view name;
        size_t p = 0;
        if (!NameAt(in, at + 4, end, name, p, block) || p + 2 > end) return kImgBadData;
        const int32_t pairs = in.U8At(p);
        if (in.U8At(p + 1) != 1 || p + 2 + 2 * static_cast<size_t>(pairs) > end) return kImgBadData;
        // The layout is checked before this test, so a malformed record fails even when it is
        // meant for another ink system. A record with an empty name applies to all ink sets of its
        // system.
        if (system != ids.inkSystem || (!name.empty() && name != Name(ids.inkSetName))) break;
        for (int32_t k = 0; k < pairs; ++k) {
          const int32_t code = in.U8At(p + 2 + 2 * static_cast<size_t>(k));
          const int32_t slot = in.U8At(p + 3 + 2 * static_cast<size_t>(k));
          // Codes are single bytes and can't be -1, so -1 reliably marks a free slot. Naming a
          // slot twice fails, whether in one record or across two matching ones.
          if (slot >= kInkIdSlots || ids.slotCodes[slot] != -1) return kImgBadData;
          ids.slotCodes[slot] = code;
        }
        break;
      }
      case kMicro: {
        const int32_t entries = in.SLE16At(at + 3);
        if (entries > kMaxMicroEntries) return kImgBadData;
        size_t p = at + 5;
        bool matched = false;
        for (int32_t k = 0; k < entries; ++k) {
          std::string_view name;
          if (!NameAt(in, p, end, name, p, block) || p >= end) return kImgBadData;
          const int32_t value = in.U8At(p++);
          // The first matching name wins, but the loop goes on so that the remaining entries are
          // still checked against the record's end.
          if (!matched && name == Name(ids.microName)) {
            ids.microGroup = value;
            matched = true;
          }
        }
        // With no entries microGroup keeps its earlier value; with entries, one of them has to
        // match.
        if (entries >= 1 && !matched) return kImgBadData;
        break;
      }
      case kLast:
        if (r != records - 1) return kImgBadData;
        break;
      default:
        return kImgBadData;
    }
    at = end;
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

// Loop 0 runs fastest, and roles[k] names the axis loop k counts: 0 group, 1 component, 2 slot.
// With dims {2, 1, 3} and roles {1, 2, 0} the loops run 3, 2 and 1 times, so value 4 lands in
// component 1 of slot 1, group 0.
int Ht2ScatterInkValues(InkIdRecord& ids) {
  const int32_t d0 = ids.dims[0];
  const int32_t d1 = ids.dims[1];
  const int32_t d2 = ids.dims[2];
  if (d0 < 0 || d1 < 0 || d2 < 0 || d0 > kInkIdSlots || d1 > kInkIdGroups || d2 > kInkIdComponents)
    return kImgBadData;
  // This match keeps next inside the reported values. The sign test above has to come first, as
  // two negative dimensions could multiply to the right count.
  if (d0 * d1 * d2 != ids.valueCount) return kImgBadData;
  // Each loop must count a different axis, or one axis would be left unfilled.
  if (!IsPermutation(ids.roles)) return kImgBadData;
  int32_t extent[3];
  for (int k = 0; k < 3; ++k) extent[k] = ids.roles[k] == 0 ? d1 : ids.roles[k] == 1 ? d2 : d0;
  int32_t next = 0;
  int32_t counter[3];
  for (counter[2] = 0; counter[2] < extent[2]; ++counter[2]) {
    for (counter[1] = 0; counter[1] < extent[1]; ++counter[1]) {
      for (counter[0] = 0; counter[0] < extent[0]; ++counter[0]) {
        int32_t group = 0, component = 0, slot = 0;
        for (int k = 0; k < 3; ++k) {
          if (ids.roles[k] == 0) group = counter[k];
          if (ids.roles[k] == 1) component = counter[k];
          if (ids.roles[k] == 2) slot = counter[k];
        }
        ids.perSlot[group][slot][component] = ids.values[next++];
      }
    }
  }
  return kImgOk;
}

int Ht2ReadIcTable(ByteSpan block, IcTable& t) {
  ByteReader in(block);
  if (block.size() < 32 || std::memcmp(block.data(), kIcSignature, 8) != 0) return kImgBadData;
  t.version = in.LE16At(8);
  t.lowest = in.LE16At(10);
  t.highest = in.LE16At(12);
  t.lengthFlag = in.LE16At(14);
  t.two = in.LE16At(16);
  t.count = in.U8At(18);
  t.samples = in.U8At(19);
  t.mode = in.U8At(20);
  if (t.version != 1 || t.lowest != 0 || t.highest != 255 || t.two != 2 || t.count > 16 || t.samples != 3 ||
      t.mode > 1 || (t.mode == 0 && t.lengthFlag != 1))
    return kImgBadData;
  // Keys read from the block are unsigned 16-bit values, so -1 can't collide with a stored key.
  for (int32_t e = 0; e < 16; ++e) t.slot[e].key = -1;
  for (int32_t e = 0; e < t.count; ++e) {
    IcTableSlot& s = t.slot[e];
    const size_t at = 32 + 8 * static_cast<size_t>(e);
    s.key = in.LE16At(at);
    for (int j = 0; j < 3; ++j) {
      // Offsets count from the start of the block, not from the entry.
      const size_t from = in.LE16At(at + 2 + 2 * static_cast<size_t>(j));
      s.offsets[j] = static_cast<int32_t>(from);
      if (t.mode == 0) {
        for (int32_t v = 0; v < 256; ++v) s.tables[j][v] = in.LE16At(from + 2 * static_cast<size_t>(v));
      } else {
        // Stored x0, y0, x1, y1; kept as x0, x1, y0, y1.
        s.lines[j][0] = in.LE16At(from);
        s.lines[j][2] = in.LE16At(from + 2);
        s.lines[j][1] = in.LE16At(from + 4);
        s.lines[j][3] = in.LE16At(from + 6);
      }
    }
  }
  return in.Overran() ? kImgBadData : kImgOk;
}

// The answer goes to t.out and is overwritten by the next call, so callers copy it at once. The
// first entry with the key wins.
int Ht2IcLookup(IcTable& t, const int32_t in[3], int32_t code) {
  for (int j = 0; j < 3; ++j)
    if (in[j] < t.lowest || in[j] > t.highest) return kImgBadData;
  const IcTableSlot* slot = nullptr;
  for (const IcTableSlot& s : t.slot) {
    if (s.key == code) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr) return kImgBadData;
  for (int j = 0; j < 3; ++j) {
    if (t.mode == 0) {
      t.out[j] = slot->tables[j][in[j]];
      continue;
    }
    const int64_t x0 = slot->lines[j][0], x1 = slot->lines[j][1];
    const int64_t y0 = slot->lines[j][2], y1 = slot->lines[j][3];
    if (x0 == x1) return kImgBadData;
    // Adding y0 inside the numerator leaves one truncating division. For a line from (0, 50) to
    // (200, 150), input 100 gives (100 * 100 + 200 * 50) / 200 = 100.
    const int64_t v = ((y1 - y0) * (in[j] - x0) + (x1 - x0) * y0) / (x1 - x0);
    t.out[j] = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
  }
  return kImgOk;
}

// Stops at the first error, leaving the slots before it already rebuilt.
int Ht2RebuildDotTables(Kind2HalftoneContext& c) {
  InkIdRecord& ids = c.inkIds;
  const int32_t group = ids.microGroup;
  if (group < 0 || group >= kInkIdGroups || !IsPermutation(ids.orders)) return kImgBadData;
  for (int32_t i = 0; i < ids.dims[0]; ++i) {
    const int32_t code = ids.slotCodes[i];
    int32_t inputs[3];
    // Component k feeds lookup input orders[k]: orders {2, 0, 1} sends component 0 to input 2.
    for (int k = 0; k < 3; ++k) inputs[ids.orders[k]] = ids.perSlot[group][i][k];
    if (const int answer = Ht2IcLookup(c.icTable, inputs, code); answer != 0) return answer;
    for (int k = 0; k < 3; ++k) c.icWeights[k] = c.icTable.out[k];
    const int32_t g = Ht2ChannelSlot(code);
    // A slot that no pair named still has code -1, which can match an unused table entry. This
    // test ends the rebuild before that code is used as an index.
    if (g < 0) return kImgBadData;
    LevelTable& points = c.smbTables[static_cast<size_t>(g)][kZoneTableBody];
    const LevelTriple t = c.curveTriples[g];
    if (c.band.outBit == 1) {
      c.icWeights[2] = c.icWeights[0];
      if (t.first != 0 || t.second != 0) {
        for (const LevelTriple& p : points)
          if (p.first != 0 || p.second != 0) return kImgBadData;
      }
    }
    // Weights of 0 would make every amount match the lightest point and flood white with ink.
    if (t.first == 0 && t.second == 0 && t.third == 0) return kImgBadData;
    int64_t* base = c.rebuildScratch;
    int64_t* corrected = c.rebuildScratch + kSmbLevels;
    // A looked-up weight of 128 is neutral: 128 + 128 equals the 256 used for base. Weight 0
    // halves a dot size's share, and 255 raises it to 383/256, about one and a half times.
    const int64_t w0 = c.icWeights[0] + 128, w1 = c.icWeights[1] + 128, w2 = c.icWeights[2] + 128;
    for (int32_t p = 0; p < kSmbLevels; ++p) {
      const LevelTriple& q = points[static_cast<size_t>(p)];
      const int64_t s = int64_t{t.first} * q.first, m = int64_t{t.second} * q.second,
                    l = int64_t{t.third} * q.third;
      base[p] = (s + m + l) * 256;
      corrected[p] = w0 * s + w1 * m + w2 * l;
      // The bisection below relies on base never falling from one point to the next.
      if (base[p] < 0 || corrected[p] < 0 || (p > 0 && base[p] < base[p - 1])) return kImgBadData;
    }
    // The result goes to the border table because each level is searched among the original body
    // points; writing over those would spoil the levels that follow.
    LevelTable& out = c.smbTables[static_cast<size_t>(g)][kZoneTableBorder];
    for (int32_t j = 0; j < kSmbLevels; ++j) {
      const int64_t cj = corrected[j];
      int32_t lo = 0;
      int32_t hi = kSmbLevels - 1;
      // Nine halvings bring a span of up to 512 down to neighbours. After that mid equals lo and
      // nothing moves, unless cj lies below base[0]; then hi drops to 0 and the lightest point is
      // taken.
      for (int k = 0; k < 9; ++k) {
        const int32_t mid = (lo + hi) / 2;
        if (cj < base[mid])
          hi = mid;
        else
          lo = mid;
      }
      const LevelTriple& plo = points[static_cast<size_t>(lo)];
      const LevelTriple& phi = points[static_cast<size_t>(hi)];
      if (base[hi] < base[lo]) return kImgBadData;
      if (base[hi] == base[lo] || cj < base[lo]) {
        out[static_cast<size_t>(j)] = plo;
      } else if (cj > base[hi]) {
        out[static_cast<size_t>(j)] = phi;
      } else {
        // Base values are multiples of 256, so span is at least 1 here. With base 2560 and 5120
        // and cj 3328, up is 7, down 3 and span 10; sizes 10 and 20 give (70 + 60) / 10 = 13.
        const int64_t up = (base[hi] - cj) / 256;
        const int64_t down = (cj - base[lo]) / 256;
        const int64_t span = (base[hi] - base[lo]) / 256;
        int32_t v[3];
        const int32_t a[3] = {plo.first, plo.second, plo.third};
        const int32_t b[3] = {phi.first, phi.second, phi.third};
        for (int k = 0; k < 3; ++k) {
          const int64_t numerator = a[k] * up + b[k] * down;
          if (numerator < 0) return kImgBadData;
          v[k] = static_cast<int32_t>(numerator / span);
        }
        out[static_cast<size_t>(j)] = {v[0], v[1], v[2]};
      }
    }
    SmbLevel* table = c.dotTables[g].zone[kZoneTableBody];
    Ht2ExpandCurve(out.data(), table);
    Ht2CumulateLevels(table, kHt2Levels);
  }
  return kImgOk;
}

}  // namespace korvane::imaging
