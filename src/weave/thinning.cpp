// Sub-pass thinning and run-length coding of one nozzle row.
//
// A mask names the pixels one sub-pass prints; a look-up table per byte keeps those pixels and,
// where the phase also splits the row into horizontal passes, packs them together so that the head
// fires every n-th dot position.
#include <emmintrin.h>

#include <algorithm>
#include <bit>

#include "weave/data_file.h"
#include "weave/internal.h"

namespace korvane::weave {
namespace {

enum TableSet { kBase, kOdd, kEven };

struct MaskUse {
  uint16_t mask;
  int8_t set;
  int8_t group;
};

// [bits per pixel - 1][entry]: sub-passes 1 or 2.
constexpr MaskUse kMasks2[2][6] = {
    {{0x5555, kBase, 0},
     {0x1111, kOdd, 0},
     {0x4444, kEven, 0},
     {0xAAAA, kBase, 1},
     {0x2222, kOdd, 1},
     {0x8888, kEven, 1}},
    {{0x3333, kBase, 0},
     {0x0303, kOdd, 0},
     {0x3030, kEven, 0},
     {0xCCCC, kBase, 1},
     {0x0C0C, kOdd, 1},
     {0xC0C0, kEven, 1}},
};
constexpr MaskUse kMasks4[2][12] = {
    {{0x1111, kBase, 0},
     {0x0101, kOdd, 0},
     {0x1010, kEven, 0},
     {0x2222, kBase, 1},
     {0x0202, kOdd, 1},
     {0x2020, kEven, 1},
     {0x4444, kBase, 2},
     {0x0404, kOdd, 2},
     {0x4040, kEven, 2},
     {0x8888, kBase, 3},
     {0x0808, kOdd, 3},
     {0x8080, kEven, 3}},
    {{0x0303, kBase, 0},
     {0x0003, kOdd, 0},
     {0x0300, kEven, 0},
     {0x0C0C, kBase, 1},
     {0x000C, kOdd, 1},
     {0x0C00, kEven, 1},
     {0x3030, kBase, 2},
     {0x0030, kOdd, 2},
     {0x3000, kEven, 2},
     {0xC0C0, kBase, 3},
     {0x00C0, kOdd, 3},
     {0xC000, kEven, 3}},
};
// Eight sub-passes: the low-byte form reads the odd source bytes, the high-byte form the even ones.
constexpr MaskUse kMasks8[8] = {{0x0003, kBase, 0}, {0x0300, kBase, 0}, {0x000C, kBase, 1},
                                {0x0C00, kBase, 1}, {0x0030, kBase, 2}, {0x3000, kBase, 2},
                                {0x00C0, kBase, 3}, {0xC000, kBase, 3}};

template <size_t N>
const MaskUse* FindUse(const MaskUse (&list)[N], uint16_t mask) {
  for (const MaskUse& use : list)
    if (use.mask == mask) return &use;
  return nullptr;
}

const MaskUse* FindMask(int32_t s, int32_t bits, uint16_t mask) {
  const int own = bits - 1;
  switch (s) {
    case 1:
    case 2: {
      const MaskUse* use = FindUse(kMasks2[own], mask);
      return use != nullptr ? use : FindUse(kMasks2[1 - own], mask);
    }
    case 4:
      return FindUse(kMasks4[own], mask);
    case 8:
      return FindUse(kMasks8, mask);
    default:
      return nullptr;
  }
}

using Tables = const ThinTable (*)[4];
using MaskFlags = const bool (*)[4];

// Every byte through one table that is an AND with `keep`: sixteen bytes at a time.
void ThinByMask(const uint8_t* src, uint8_t* dst, int32_t len, uint8_t keep) {
  const __m128i mask = _mm_set1_epi8(static_cast<char>(keep));
  int32_t i = 0;
  for (; i + 16 <= len; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(bytes, mask));
  }
  for (; i < len; ++i) dst[i] = static_cast<uint8_t>(src[i] & keep);
}

bool IsMask(const ThinTable& t) {
  for (int32_t b = 0; b < 256; ++b)
    if (t[static_cast<size_t>(b)] != (b & t[255])) return false;
  return true;
}

}  // namespace

int WeaveThinRow(const WeaveContext& c, const uint8_t* src, uint8_t* dst, uint16_t mask, int32_t& length,
                 int32_t phaseIndex) {
  const WeavePhase& phase = c.phases[phaseIndex];
  const int32_t s = phase.subPasses;
  const int32_t n = phase.horizontalPasses;
  const int32_t bits = c.mode.bitsPerPixel;
  if ((bits != 1 && bits != 2) || s < 1 || n < 1 || n > s || !phase.haveTables) return 0;
  const MaskUse* use = FindMask(s, bits, mask);
  if (use == nullptr) return 0;
  if (use->set != kBase && phase.groups[4] <= 0) return 0;
  Tables tables = use->set == kBase ? phase.base : (use->set == kOdd ? phase.odd : phase.even);
  MaskFlags isMask =
      use->set == kBase ? phase.baseIsMask : (use->set == kOdd ? phase.oddIsMask : phase.evenIsMask);
  const ThinTable& t0 = tables[use->group][0];
  const ThinTable& t1 = tables[use->group][1];
  const ThinTable& t2 = tables[use->group][2];
  const ThinTable& t3 = tables[use->group][3];
  const int32_t len = length;
  int32_t out = 0;
  auto put = [&](uint8_t v) { dst[out++] = v; };
  // Where each byte goes through t0 alone, one AND does for sixteen.
  const bool byteForByte = s <= 2 ? (n == 1 || s / n == 2) : (s == 4 && s / n == 4);
  if (byteForByte && isMask[use->group][0]) {
    ThinByMask(src, dst, len, t0[255]);
    out = len;
  } else if (s <= 2) {
    if (n == 1 || s / n == 2) {
      for (int32_t i = 0; i < len; ++i) put(t0[src[i]]);
    } else {
      int32_t i = 0;
      for (; i + 1 < len; i += 2) put(static_cast<uint8_t>(t0[src[i]] | t1[src[i + 1]]));
      if (i < len) put(t0[src[i]]);
    }
  } else if (s == 4) {
    const int32_t ratio = s / n;
    int32_t i = 0;
    if (ratio == 1) {
      for (; i + 3 < len; i += 4)
        put(static_cast<uint8_t>(t0[src[i]] | t1[src[i + 1]] | t2[src[i + 2]] | t3[src[i + 3]]));
      const int32_t left = len - i;
      if (left == 1) put(t0[src[i]]);
      if (left == 2) put(static_cast<uint8_t>(t0[src[i]] | t1[src[i + 1]]));
      if (left == 3) put(static_cast<uint8_t>(t0[src[i]] | t1[src[i + 1]] | t2[src[i + 2]]));
    } else if (ratio == 2) {
      for (; i + 1 < len; i += 2) put(static_cast<uint8_t>(t0[src[i]] | t1[src[i + 1]]));
      if (i < len) put(t0[src[i]]);
    } else if (ratio == 4) {
      for (; i < len; ++i) put(t0[src[i]]);
    } else {
      return 0;
    }
  } else if (s == 8) {
    const int32_t from = (use->mask & 0xFF) != 0 ? 1 : 0;
    const ThinTable* t[4] = {&t0, &t1, &t2, &t3};
    int32_t i = 0;
    for (; i + 7 < len; i += 8) {
      put(static_cast<uint8_t>(t0[src[i + from]] | t1[src[i + from + 2]] | t2[src[i + from + 4]] |
                               t3[src[i + from + 6]]));
    }
    // The bytes past the last whole group give one more byte from the source bytes that are there.
    if (i < len) {
      uint8_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const int32_t at = i + from + 2 * k;
        if (at < len) v = static_cast<uint8_t>(v | (*t[k])[src[at]]);
      }
      put(v);
    }
  } else {
    return 0;
  }
  length = out;
  return 1;
}

namespace {

// Bit k: byte k of the sixteen equals the byte after it (so seventeen bytes are read).
inline uint32_t EqualNeighbours(const uint8_t* data) {
  const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 1));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
}

// A stretch of a row as bits, one for each byte and 64 to a word: `equal_` marks each byte that
// equals the next, `repeat_` each byte where m equal bytes begin. Halftoned rows change value almost
// every byte and thinned ones hold many short runs, so the coder finds its blocks by scanning these
// words instead of comparing bytes anew for every block.
class RowMarks {
 public:
  RowMarks(const uint8_t* row, int32_t length, int32_t m) : row_(row), length_(length), m_(m) {}

  // Marks the stretch that begins at `from` and returns where the next one must begin. A block
  // looks at most 128 bytes past its start, so only blocks that start at least that far before
  // the stretch's end are coded from it, unless the row ends inside it.
  int32_t Mark(int32_t from);

  bool RepeatAt(int32_t pos) const {
    const int32_t at = pos - base_;
    return (repeat_[at >> 6] >> (at & 63) & 1) != 0;
  }

  // The run of equal bytes that starts at `pos`, as far as one repeat block can carry it (128).
  // The row's last byte equals no next one, so the run ends inside the row.
  int32_t RunAt(int32_t pos) const { return Scan(equal_, ~uint64_t{0}, pos, pos + 126) - pos + 1; }

  // The first place in [from, last] where m equal bytes begin, or last + 1.
  int32_t FindRepeat(int32_t from, int32_t last) const { return Scan(repeat_, 0, from, last); }

 private:
  static constexpr int32_t kWords = 32;
  static constexpr int32_t kSpan = kWords * 64;  // the bytes of one stretch
  // The neighbours are marked 127 bytes past the stretch, as far as m equal bytes that begin in it
  // may reach, and two more words stay zero for the scans and shifts that look ahead.
  static constexpr int32_t kMarkWords = kWords + 4;

  // The first place in [from, last] whose bit differs from those of `skip`, or last + 1.
  int32_t Scan(const uint64_t* words, uint64_t skip, int32_t from, int32_t last) const {
    const int32_t at = from - base_;
    int32_t word = at >> 6;
    uint64_t bits = (words[word] ^ skip) >> (at & 63);
    if (bits != 0) return std::min(from + std::countr_zero(bits), last + 1);
    const int32_t end = last - base_;
    do {
      if (++word > end >> 6) return last + 1;
      bits = words[word] ^ skip;
    } while (bits == 0);
    return base_ + std::min(word * 64 + std::countr_zero(bits), end + 1);
  }

  const uint8_t* row_;
  int32_t length_;
  int32_t m_;
  int32_t base_ = 0;
  uint64_t equal_[kMarkWords];
  uint64_t repeat_[kMarkWords];
};

int32_t RowMarks::Mark(int32_t from) {
  base_ = from;
  const uint8_t* data = row_ + from;
  // The bytes that have a next byte in the row, as far as the stretch needs them.
  const int32_t pairs = std::min(length_ - from - 1, kSpan + 127);
  int32_t i = 0;
  for (; i + 64 <= pairs; i += 64) {
    equal_[i >> 6] = uint64_t{EqualNeighbours(data + i)} | uint64_t{EqualNeighbours(data + i + 16)} << 16 |
                     uint64_t{EqualNeighbours(data + i + 32)} << 32 |
                     uint64_t{EqualNeighbours(data + i + 48)} << 48;
  }
  uint64_t word = 0;
  for (; i + 16 <= pairs; i += 16) word |= uint64_t{EqualNeighbours(data + i)} << (i & 63);
  // The last few neighbours come from the sixteen that end with the row's last byte.
  if (i < pairs) {
    const int32_t left = pairs - i;
    uint32_t bits = 0;
    if (pairs >= 16) {
      bits = EqualNeighbours(data + pairs - 16) >> (16 - left);
    } else {
      for (int32_t k = 0; k < left; ++k) bits |= uint32_t{data[k] == data[k + 1]} << k;
    }
    word |= uint64_t{bits} << (i & 63);
  }
  const int32_t words = (pairs + 63) >> 6;
  equal_[i >> 6] = word;
  equal_[words] = 0;
  equal_[words + 1] = 0;
  if (m_ == 1) {
    std::fill(std::begin(repeat_), std::end(repeat_), ~uint64_t{0});
  } else {
    // m equal bytes begin where m - 1 neighbours in a row are equal. Each step ANDs the marks with
    // themselves moved by the neighbours they already stand for, so 127 neighbours take seven
    // steps; a step moves by 63 at most, never a whole word.
    std::copy(equal_, equal_ + words + 2, repeat_);
    for (int32_t have = 1; have < m_ - 1;) {
      const int32_t step = std::min(have, m_ - 1 - have);
      for (int32_t w = 0; w < words; ++w) repeat_[w] &= repeat_[w] >> step | repeat_[w + 1] << (64 - step);
      have += step;
    }
  }
  return from + kSpan >= length_ ? length_ : from + kSpan - 127;
}

// Each pass is sized before it is written, so the same coding runs once only counting and once
// writing; the counting instance never touches a destination.
template <bool kWrite>
int32_t RleEncode(const uint8_t* src, uint8_t* dst, int32_t length, int32_t threshold) {
  const int32_t signedThreshold = static_cast<int8_t>(threshold & 0xFF);
  const int32_t m = std::max(1, std::abs(signedThreshold));
  int32_t out = 0;
  auto header = [&](int32_t value) {
    if constexpr (kWrite) dst[out] = static_cast<uint8_t>(value);
    ++out;
  };
  auto literal = [&](const uint8_t* from, int32_t count) {
    if constexpr (kWrite) std::copy(from, from + count, dst + out);
    out += count;
  };
  RowMarks marks(src, length, m);
  const int32_t lastStart = length - m;  // a long run needs m bytes before the row ends
  int32_t pos = 0;
  while (pos <= lastStart) {
    const int32_t stop = std::min(marks.Mark(pos), lastStart + 1);
    while (pos < stop) {
      if (marks.RepeatAt(pos)) {
        const int32_t run = marks.RunAt(pos);
        header(1 - run);
        literal(src + pos, 1);
        pos += run;
        continue;
      }
      // A literal block: it begins with the short run here (or m bytes for a positive threshold)
      // and takes run after run until a long run begins or it would hold 128 bytes. Runs are
      // maximal, so the first m equal bytes found past the start begin the long run; the short run
      // here holds none. A block that would reach 128 bytes stops at 127.
      const int32_t first = pos + (signedThreshold < 0 ? 1 : m);
      const int32_t full = pos + 128;
      int32_t end = marks.FindRepeat(first, std::min(full - 1, lastStart));
      if (end < full && end > lastStart) end = length;
      const int32_t n = end - pos >= 128 ? 127 : end - pos;
      header(n - 1);
      literal(src + pos, n);
      pos += n;
    }
  }
  // Fewer than m bytes left over are one literal block.
  if (pos < length) {
    header(length - pos - 1);
    literal(src + pos, length - pos);
  }
  // The whole length, even past 16 bits: a row that long is refused when it is sent, where its
  // low bits alone would send a cut-off row.
  return out;
}

}  // namespace

int32_t WeaveRleEncode(const uint8_t* src, uint8_t* dst, int32_t length, bool write, int32_t threshold) {
  return write ? RleEncode<true>(src, dst, length, threshold) : RleEncode<false>(src, dst, length, threshold);
}

int32_t WeaveHorizontalPassOffset(const WeaveContext& c, int32_t pixel) {
  const WeavePhase& p = c.phases[c.counters.phase];
  const int32_t count = p.horizontalPasses;
  if (count < 2) return pixel;
  const uint16_t mask = c.pass.mask;
  int32_t add = 0;
  switch (p.subPasses) {
    case 2:
      if (mask == 0x3333 || mask == 0x5555) add = 1;
      break;
    case 4:
      if (mask == 0x0303 || mask == 0x1111) add = 3;
      if (mask == 0x0C0C || mask == 0x2222) add = 2;
      if (mask == 0x3030 || mask == 0x4444) add = 1;
      break;
    case 8: {
      constexpr uint16_t kOrder[] = {0x0003, 0x000C, 0x0030, 0x00C0, 0x0300, 0x0C00, 0x3000};
      for (int32_t i = 0; i < 7; ++i)
        if (mask == kOrder[i]) add = 7 - i;
      break;
    }
    default:
      break;
  }
  return pixel + add % count;
}

namespace {

// Byte offsets of the tables in data files 103 and 104.
constexpr size_t kTwoPassTables = 2;
constexpr size_t kFourPassTables = 2050;
constexpr size_t kOnePassTwoSub = 10242;
constexpr size_t kOnePassFourSub = 11266;

int BuildPhaseTables(WeavePhase& phase, const std::vector<uint8_t>& file, int32_t bits) {
  int32_t s = phase.subPasses == 8 ? 4 : phase.subPasses;
  int32_t n = phase.horizontalPasses == 8 ? 4 : phase.horizontalPasses;
  if (s == 1 && n == 1) s = 2;
  auto word = [&](size_t offset, size_t index, uint8_t& out) {
    const size_t at = offset + 2 * index;
    if (at + 1 >= file.size()) return false;
    out = file[at];
    return true;
  };
  const size_t source =
      n == 1 ? (s == 4 ? kOnePassFourSub : kOnePassTwoSub) : (n == 2 ? kTwoPassTables : kFourPassTables);
  if (s > 4 || n > 4 || n == 3 || s == 3) return 0;
  if (s == n) {
    for (int32_t i = 0; i < s; ++i)
      for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < 256; ++j)
          if (!word(source, (static_cast<size_t>(i) * n + k) * 256 + j, phase.base[i][k][j])) return 0;
  } else {
    const size_t index = s == 2 ? kOnePassTwoSub : (s == 4 ? kOnePassFourSub : 0);
    if (index == 0) return 0;
    const int32_t count = n == 1 ? s : n * n;
    for (int32_t i = 0; i < s; ++i) {
      for (int32_t k = 0; k < n; ++k) {
        for (int32_t j = 0; j < 256; ++j) {
          uint8_t at = 0;
          if (!word(index, static_cast<size_t>(i) * 256 + j, at)) return 0;
          const size_t entry = static_cast<size_t>(i) * n * 256 % (static_cast<size_t>(count) * 256) + at +
                               static_cast<size_t>(k) * 256;
          if (!word(source, entry, phase.base[i][k][j])) return 0;
        }
      }
    }
  }
  if (phase.groups[4] > 0) {
    const uint8_t evenMask = bits == 2 ? 0xCC : 0xAA;
    const uint8_t oddMask = bits == 2 ? 0x33 : 0x55;
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t k = 0; k < 4; ++k)
        for (int32_t j = 0; j < 256; ++j) {
          phase.even[i][k][j] = phase.base[i][k][j] & evenMask;
          phase.odd[i][k][j] = phase.base[i][k][j] & oddMask;
        }
  }
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t k = 0; k < 4; ++k) {
      phase.baseIsMask[i][k] = IsMask(phase.base[i][k]);
      phase.evenIsMask[i][k] = phase.groups[4] > 0 && IsMask(phase.even[i][k]);
      phase.oddIsMask[i][k] = phase.groups[4] > 0 && IsMask(phase.odd[i][k]);
    }
  phase.haveTables = true;
  return 1;
}

bool PhaseUsed(const WeaveContext& c, int32_t p) {
  const WeavePhase& phase = c.phases[p];
  for (int g = 0; g < 5; ++g)
    if (phase.groups[g] != 0) return c.mode.weaveStyle == 1 || p == 2;
  return false;
}

}  // namespace

int WeaveLoadThinningLuts(WeaveContext& c) {
  const int32_t bits = c.mode.bitsPerPixel;
  // Reversal of a byte's pixels, for the mirrored store.
  for (int32_t v = 0; v < 256; ++v) {
    uint8_t r = 0;
    for (int32_t px = 0; px < 8 / bits; ++px) {
      const int32_t value = (v >> (8 - bits * (px + 1))) & ((1 << bits) - 1);
      r = static_cast<uint8_t>(r | value << (bits * px));
    }
    c.reverse[v] = r;
  }
  DataFile file(c.sink, bits == 2 ? kFileThinning2Bit : kFileThinning1Bit);
  if (!file.Loaded()) return 0;
  for (int32_t p = 0; p < kPhaseCount; ++p) {
    if (!PhaseUsed(c, p)) continue;
    if (!BuildPhaseTables(c.phases[p], file.Bytes(), bits)) return 0;
  }
  return 1;
}

}  // namespace korvane::weave
