// The block conversion's body, included by the run drivers, which instantiate it per group.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/common/mersenne_twister.h"
#include "imaging/common/result_codes.h"
#include "imaging/common/run_setup.h"
#include "imaging/halftone1/convert_blocks.h"
#include "imaging/halftone1/groups.h"

namespace korvane::imaging {
namespace convert {

constexpr uint32_t kFlatLimit = 25;
constexpr int32_t kSmoothLimit = 8;
constexpr int32_t kSmoothLimitWide = 20;  // blue, or yellow: the eye forgives it most
constexpr uint8_t kTagTableA = 85;

// Where each plane's ink byte sits in a node: word and shift.
struct ByteAt {
  int32_t word;
  int32_t shift;
};
constexpr ByteAt kPlaneByte8[8] = {{0, 24}, {0, 8}, {1, 16}, {1, 24}, {0, 16}, {0, 0}, {1, 8}, {1, 0}};
constexpr ByteAt kPlaneByte4[4] = {{0, 24}, {0, 16}, {0, 8}, {0, 0}};
// Plane 2 is never smoothed: its byte in the node.
constexpr ByteAt kUnsmoothed8 = kPlaneByte8[2];
constexpr ByteAt kUnsmoothed4 = kPlaneByte4[2];

template <bool Cmyk>
struct Pixels {
  static constexpr int32_t kChannels = Cmyk ? 4 : 3;
  static constexpr int32_t kFirstByte = Cmyk ? 0 : 1;  // RGB pixels are 0, R, G, B
  static constexpr int32_t kTagStep = Cmyk ? 0 : 1;    // CMYK has no tag lines
  // The pixel a halved column of one output pixel stands in for at the end of a line.
  static constexpr uint8_t kWhite[4] = {Cmyk ? uint8_t{0} : uint8_t{255}, Cmyk ? uint8_t{0} : uint8_t{255},
                                        Cmyk ? uint8_t{0} : uint8_t{255}, Cmyk ? uint8_t{0} : uint8_t{255}};

  static int32_t Channel(const uint8_t* p, int32_t c) { return p[kFirstByte + c]; }
  // Halving keeps the darker pixel of RGB, the one with less ink of CMYK; the first on a tie.
  static int32_t Weight(const uint8_t* p) {
    return Cmyk ? 4 * p[0] + 4 * p[1] + p[2] + 16 * p[3] : 4 * p[1] + 8 * p[2] + p[3];
  }
};

// A node's ink bytes, 8 or 4, in the low bytes of a vector, and the words back out of one.
template <int32_t Words>
[[gnu::always_inline]] inline __m128i LoadInks(const uint32_t* node) {
  if constexpr (Words == 2) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(node));
  return _mm_cvtsi32_si128(static_cast<int32_t>(node[0]));
}

[[gnu::always_inline]] inline void StoreInks(__m128i ink, uint32_t (&words)[2]) {
  words[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(ink));
  words[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(ink, 4)));
}

// Byte by byte floor((a + b + r) / 2), r 0 or 1, given down = r ? 0 : 1 in every byte: the mean
// rounded up, less the half that an odd sum leaves where r is 0.
[[gnu::always_inline]] inline __m128i MeanInks(__m128i a, __m128i b, __m128i down) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), down));
}

inline uint32_t Gather(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int32_t shift) {
  return ((a >> shift) & 0xFF) << 24 | ((b >> shift) & 0xFF) << 16 | ((c >> shift) & 0xFF) << 8 |
         ((d >> shift) & 0xFF);
}

// The four pixels of one block, top left, top right, bottom left, bottom right, and their tags.
struct BlockPixels {
  const uint8_t* px[4];
  uint8_t tag[4];
};

// Walks the input cursors {line 0, line 1, tags 0, tags 1} block by block in the run's reading
// mode: two input pixels per output pixel (halving, code -1), one each (code 0), or one input
// pixel for several columns, moving on as the replication pattern says.
template <class Group, bool Cmyk>
class BlockReader {
  using Px = Pixels<Cmyk>;
  static constexpr int32_t kStep = Px::kTagStep;

 public:
  BlockReader(const uint8_t* cursors[4], int32_t code, int32_t patternIndex)
      : line0_(cursors[0]),
        line1_(cursors[1]),
        tags0_(cursors[2]),
        tags1_(cursors[3]),
        code_(code),
        p_(patternIndex) {
    Ht1ReplicationPattern(code, pattern_);
  }

  // The next block; `single` when one output column is left. False when the group cannot halve
  // and two columns are left under halving.
  [[gnu::always_inline]] bool Next(bool single, BlockPixels& b) {
    if (code_ == -1 && !Group::kHalving && !single) return false;
    if (code_ == -1 && Group::kHalving) {
      Halved(single, b);
    } else if (code_ == 0 && !single) {
      b.px[0] = line0_, b.px[1] = line0_ + 4, b.px[2] = line1_, b.px[3] = line1_ + 4;
      if constexpr (!Cmyk)
        b.tag[0] = tags0_[0], b.tag[1] = tags0_[1], b.tag[2] = tags1_[0], b.tag[3] = tags1_[1];
      line0_ += 8, line1_ += 8, tags0_ += 2 * kStep, tags1_ += 2 * kStep;
    } else {
      // One input pixel fills both columns; the pattern says when the input moves on.
      b.px[0] = b.px[1] = line0_;
      b.px[2] = b.px[3] = line1_;
      if constexpr (!Cmyk) b.tag[0] = b.tag[1] = tags0_[0], b.tag[2] = b.tag[3] = tags1_[0];
      if (pattern_[p_] != 0) line0_ += 4, line1_ += 4, tags0_ += kStep, tags1_ += kStep;
      p_ = pattern_[p_ + 1] < 0 ? 0 : p_ + 1;
    }
    if constexpr (Cmyk) b.tag[0] = b.tag[1] = b.tag[2] = b.tag[3] = kTagTableA;
    return true;
  }

 private:
  // Two input pixels per output pixel; the last single column pairs the kept one with white.
  void Halved(bool single, BlockPixels& b) {
    auto kept = [](const uint8_t*& pixel, const uint8_t*& t, const uint8_t* line, const uint8_t* tags,
                   int32_t i) {
      const bool second = Px::Weight(line + 4 * i + 4) < Px::Weight(line + 4 * i);
      pixel = line + 4 * (i + second);
      t = tags + kStep * (i + second);
    };
    const uint8_t* tp[4];
    kept(b.px[0], tp[0], line0_, tags0_, 0);
    kept(b.px[2], tp[2], line1_, tags1_, 0);
    if (single) {
      b.px[1] = b.px[3] = Px::kWhite;
      tp[1] = tp[0];
      tp[3] = tp[2];
      line0_ += 8, line1_ += 8, tags0_ += 2 * kStep, tags1_ += 2 * kStep;
    } else {
      kept(b.px[1], tp[1], line0_, tags0_, 2);
      kept(b.px[3], tp[3], line1_, tags1_, 2);
      line0_ += 16, line1_ += 16, tags0_ += 4 * kStep, tags1_ += 4 * kStep;
    }
    for (int32_t j = 0; j < 4; ++j) b.tag[j] = Cmyk ? kTagTableA : *tp[j];
  }

  const uint8_t*& line0_;
  const uint8_t*& line1_;
  const uint8_t*& tags0_;
  const uint8_t*& tags1_;
  const int32_t code_;
  int32_t pattern_[kPatternLength];
  int32_t p_;
};

// The job's colour tables as the blocks read them: a channel value's node by its position on the
// grid and the block's noise offset, and a colour's ink words from its node (or two).
template <class Group, bool Cmyk>
struct InkLookup {
  static constexpr int32_t kWords = Group::kInkCount == 8 ? 2 : 1;
  static constexpr int32_t kCh = Pixels<Cmyk>::kChannels;
  static constexpr int32_t kGrid = Cmyk ? 32 : 64;

  const int32_t* positions;
  const uint32_t* lutA;
  const uint32_t* lutB;

  // The node word(s) of a colour at one offset, in the table its tag selects.
  [[gnu::always_inline]] const uint32_t* Node(const int32_t* v, uint8_t tag, int32_t offset) const {
    int32_t index = 0;
    for (int32_t c = 0; c < kCh; ++c) index = index * kGrid + ((positions[v[c]] + offset) >> 8);
    const uint32_t* lut = Cmyk || tag == kTagTableA ? lutA : lutB;
    return lut + static_cast<size_t>(index) * kWords;
  }

  // RGB: one node; CMYK: the byte mean of two nodes half a node apart, rounded down, or the
  // first alone where the group looks up only one.
  [[gnu::always_inline]] __m128i Inks(const int32_t* v, uint8_t tag, int32_t o1, int32_t o2,
                                      bool twoNodes) const {
    const __m128i first = LoadInks<kWords>(Node(v, tag, o1));
    if (!Cmyk || !twoNodes) return first;
    return MeanInks(first, LoadInks<kWords>(Node(v, tag, o2)), _mm_set1_epi8(1));
  }
};

// The block noise of one block: where between its nodes a value is rounded (o1, and o2 half a
// node on for CMYK) and the rounding bit of the smoothing.
struct BlockNoise {
  int32_t o1, o2;
  uint32_t r;
};

template <bool Cmyk>
inline BlockNoise NoiseOf(uint32_t noise) {
  const int32_t o1 = Cmyk ? static_cast<int32_t>(noise >> 25) : static_cast<int32_t>((noise >> 24) & 0xFE);
  return {o1, o1 + 128, (noise >> 1) & 1};
}

// The four pixels side by side, top left, top right, bottom left, bottom right, each in one
// 32-bit lane: byte k of a pixel at bits 8k of its lane.
template <bool Cmyk>
struct BlockValues {
  __m128i pixels;
  [[gnu::always_inline]] uint32_t TopLeft() const { return static_cast<uint32_t>(_mm_cvtsi128_si32(pixels)); }
  int32_t At(int32_t j, int32_t c) const {
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), pixels);
    return bytes[4 * j + Pixels<Cmyk>::kFirstByte + c];
  }
  void Channels(int32_t j, int32_t (&v)[4]) const {
    for (int32_t c = 0; c < Pixels<Cmyk>::kChannels; ++c) v[c] = At(j, c);
  }
};

template <bool Cmyk>
[[gnu::always_inline]] inline BlockValues<Cmyk> ValuesOf(const BlockPixels& b) {
  auto lane = [](const uint8_t* p) [[gnu::always_inline]] {
    int32_t word;
    std::memcpy(&word, p, 4);
    return _mm_cvtsi32_si128(word);
  };
  const __m128i top = _mm_unpacklo_epi32(lane(b.px[0]), lane(b.px[1]));
  const __m128i bottom = _mm_unpacklo_epi32(lane(b.px[2]), lane(b.px[3]));
  return {_mm_unpacklo_epi64(top, bottom)};
}

// Flat when, in every channel, the top left is within 25 of the bottom right and the top right
// within 25 of the two left pixels. The three pairs side by side, every channel byte at once (the
// fourth lane holds the bottom right twice).
template <bool Cmyk>
[[gnu::always_inline]] inline bool IsFlat(const BlockValues<Cmyk>& b) {
  const __m128i first = _mm_shuffle_epi32(b.pixels, _MM_SHUFFLE(3, 1, 1, 0));
  const __m128i second = _mm_shuffle_epi32(b.pixels, _MM_SHUFFLE(3, 2, 0, 3));
  const __m128i apart = _mm_or_si128(_mm_subs_epu8(first, second), _mm_subs_epu8(second, first));
  const __m128i over = _mm_subs_epu8(apart, _mm_set1_epi8(static_cast<char>(kFlatLimit)));
  // An RGB pixel's first byte is no channel.
  const __m128i channels = _mm_set1_epi32(Cmyk ? -1 : static_cast<int32_t>(0xFFFFFF00u));
  const __m128i rough = _mm_and_si128(over, channels);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(rough, _mm_setzero_si128())) == 0xFFFF;
}

// Each channel's mean of the four pixels, rounded down: the bytes widened to 16 bits, the top
// and bottom pixels summed, then the left and right sums.
template <bool Cmyk>
[[gnu::always_inline]] inline void MeansOf(const BlockValues<Cmyk>& b, int32_t (&mean)[4]) {
  constexpr int32_t kFirst = Pixels<Cmyk>::kFirstByte;
  const __m128i zero = _mm_setzero_si128();
  const __m128i columns = _mm_add_epi16(_mm_unpacklo_epi8(b.pixels, zero), _mm_unpackhi_epi8(b.pixels, zero));
  const __m128i means = _mm_srli_epi16(_mm_add_epi16(columns, _mm_srli_si128(columns, 8)), 2);
  mean[0] = _mm_extract_epi16(means, kFirst);
  mean[1] = _mm_extract_epi16(means, kFirst + 1);
  mean[2] = _mm_extract_epi16(means, kFirst + 2);
  if constexpr (Cmyk) mean[3] = _mm_extract_epi16(means, 3);
}

// Whether every channel of a pixel lies within its smoothing limit of the last flat block's top
// left (blue, or yellow, is allowed more): the channels' distances side by side, over the limit
// wherever a byte stays above zero. An RGB pixel's unused first byte has the limit 255.
template <bool Cmyk>
[[gnu::always_inline]] inline bool CloseToTheLast(uint32_t pixel, uint32_t last) {
  constexpr uint32_t kLimits = [] {
    uint32_t limits = Cmyk ? 0u : 0xFFu;
    for (int32_t c = 0; c < Pixels<Cmyk>::kChannels; ++c) {
      const uint32_t limit = c == 2 ? kSmoothLimitWide : kSmoothLimit;
      limits |= limit << (8 * (Pixels<Cmyk>::kFirstByte + c));
    }
    return limits;
  }();
  const __m128i now = _mm_cvtsi32_si128(static_cast<int32_t>(pixel));
  const __m128i before = _mm_cvtsi32_si128(static_cast<int32_t>(last));
  const __m128i apart = _mm_or_si128(_mm_subs_epu8(now, before), _mm_subs_epu8(before, now));
  const __m128i over = _mm_subs_epu8(apart, _mm_cvtsi32_si128(static_cast<int32_t>(kLimits)));
  return _mm_cvtsi128_si32(over) == 0;
}

// Flat blocks of nearly the same colour are averaged with the one before, which keeps a smooth
// area from picking up the noise of the node choice; plane 2 is left alone. What the last flat
// block left: its top-left colour and its ink words after smoothing.
template <class Group, bool Cmyk>
struct Smoothing {
  static constexpr int32_t kInks = Group::kInkCount;
  static constexpr ByteAt kKeep = kInks == 8 ? kUnsmoothed8 : kUnsmoothed4;

  bool previousFlat = false;
  uint32_t last = 0;                      // the top-left pixel of the last flat block, as a word
  __m128i lastInk = _mm_setzero_si128();  // its ink bytes after smoothing
  // The byte of the plane that keeps its own value.
  static constexpr int32_t kKeepByte = static_cast<int32_t>(0xFFu << kKeep.shift);
  const __m128i keep = _mm_setr_epi32(kKeep.word == 0 ? kKeepByte : 0, kKeep.word == 1 ? kKeepByte : 0, 0, 0);

  // A flat block's ink bytes: one look-up of its mean colour, smoothed against the last flat block.
  [[gnu::always_inline]] __m128i FlatInks(const InkLookup<Group, Cmyk>& lookup, const BlockValues<Cmyk>& b,
                                          uint8_t tag, const BlockNoise& noise) {
    int32_t mean[4];
    MeansOf<Cmyk>(b, mean);
    __m128i ink = lookup.Inks(mean, tag, noise.o1, noise.o2, true);
    const bool smooth = previousFlat && CloseToTheLast<Cmyk>(b.TopLeft(), last);
    last = b.TopLeft();
    previousFlat = true;
    if (smooth) {
      const __m128i down = _mm_set1_epi8(static_cast<char>(1 - noise.r));
      const __m128i smoothed = MeanInks(lastInk, ink, down);
      ink = _mm_or_si128(_mm_and_si128(keep, ink), _mm_andnot_si128(keep, smoothed));
    }
    lastInk = ink;
    return ink;
  }

  // A detailed block's levels: each pixel looked up on its own, the four values side by side.
  // It ends a run of flat blocks; their last colour stays for when the next one comes.
  [[gnu::always_inline]] void DetailLevels(const InkLookup<Group, Cmyk>& lookup, const BlockValues<Cmyk>& b,
                                           const BlockPixels& px, const BlockNoise& noise,
                                           uint32_t (&level)[8]) {
    constexpr const ByteAt* kPlane = kInks == 8 ? kPlaneByte8 : kPlaneByte4;
    constexpr bool kTwo = Group::kCmykDetailTwoNodes;
    previousFlat = false;
    uint32_t ink[4][2];
    for (int32_t j = 0; j < 4; ++j) {
      int32_t v[4];
      b.Channels(j, v);
      StoreInks(lookup.Inks(v, px.tag[j], noise.o1, noise.o2, kTwo), ink[j]);
    }
    for (int32_t k = 0; k < kInks; ++k) {
      const int32_t w = kPlane[k].word;
      level[k] = Gather(ink[0][w], ink[1][w], ink[2][w], ink[3][w], kPlane[k].shift);
    }
  }
};

// A flat block's level words: each plane's ink byte.
template <int32_t Inks>
[[gnu::always_inline]] inline void FlatLevels(__m128i ink, uint32_t (&level)[8]) {
  uint32_t words[2];
  StoreInks(ink, words);
  int32_t value[Inks];
  Ht1NodeInks<Inks>(words, value);
  for (int32_t k = 0; k < Inks; ++k) level[k] = static_cast<uint32_t>(value[k]);
}

// The plane whose ink sits in each byte of a node.
template <int32_t Inks>
constexpr std::array<int32_t, Inks> kPlaneOfByte = [] {
  std::array<int32_t, Inks> plane{};
  for (int32_t k = 0; k < Inks; ++k) {
    const ByteAt at = Inks == 8 ? kPlaneByte8[k] : kPlaneByte4[k];
    plane[4 * at.word + at.shift / 8] = k;
  }
  return plane;
}();

// Four flat blocks' level words, stored a plane at a time: the four ink vectors' bytes
// interleaved so that each node byte's four values lie side by side, then widened to words.
template <int32_t Inks>
[[gnu::always_inline]] inline void StoreFlatLevels(const __m128i (&ink)[4], uint32_t* const* rows,
                                                   int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i first = _mm_unpacklo_epi8(ink[0], ink[1]);
  const __m128i second = _mm_unpacklo_epi8(ink[2], ink[3]);
  // Bytes 0 to 3 of the four blocks, then bytes 4 to 7, four values a byte.
  const __m128i quads[2] = {_mm_unpacklo_epi16(first, second), _mm_unpackhi_epi16(first, second)};
  for (int32_t half = 0; half < Inks / 4; ++half) {
    const __m128i low = _mm_unpacklo_epi8(quads[half], zero);
    const __m128i high = _mm_unpackhi_epi8(quads[half], zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                              _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    for (int32_t b = 0; b < 4; ++b) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[kPlaneOfByte<Inks>[4 * half + b]] + n), words[b]);
    }
  }
}

// The detail row: one bit a block, 32 to a word, the last word written when the run ends.
class DetailBits {
 public:
  explicit DetailBits(uint32_t* row) : row_(row) {}
  [[gnu::always_inline]] void Push(bool detailed) { Push(static_cast<uint32_t>(detailed), 1); }
  // The bits of `count` blocks, the first lowest: count divides 32 and the bits already pushed
  // are a multiple of it, so that a word fills exactly.
  [[gnu::always_inline]] void Push(uint32_t bits, int32_t count) {
    detail_ |= bits << bit_;
    bit_ += count;
    if (bit_ == 32) {
      row_[word_++] = detail_;
      detail_ = 0;
      bit_ = 0;
    }
  }
  void Finish() {
    if (bit_ != 0) row_[word_] = detail_;
  }

 private:
  uint32_t* const row_;
  uint32_t detail_ = 0;
  int32_t bit_ = 0;
  int32_t word_ = 0;
};

}  // namespace convert

template <class Group, bool Cmyk>
int Ht1ConvertBlocks(Kind1HalftoneState& state, int32_t patternIndex, int32_t x, const uint8_t* cursors[4]) {
  using namespace convert;
  constexpr int32_t kInks = Group::kInkCount;
  const int32_t end = state.startX + state.pixelCount;
  BlockReader<Group, Cmyk> reader(cursors, state.replicationCode, patternIndex);
  uint32_t noise = Ht1RandomStart(state.mt);
  const InkLookup<Group, Cmyk> lookup{state.nodePositions, state.lutA, state.lutB};
  Smoothing<Group, Cmyk> smoothing;
  DetailBits details(state.detailRow);
  // Locals, so that the stores into the level rows do not make the compiler read these again.
  uint32_t* rows[kInks];
  for (int32_t k = 0; k < kInks; ++k) rows[k] = state.levelRows[k];

  // One block: its ink bytes where it is flat, else its level words; false where the reader
  // cannot give it. (GCC takes the inline attribute of a lambda in this spelling.)
  bool flat = false;
  auto convert = [&](bool single, __m128i& ink, uint32_t(&level)[8]) __attribute__((always_inline)) {
    const BlockNoise blockNoise = NoiseOf<Cmyk>(noise);
    BlockPixels px;
    if (!reader.Next(single, px)) return false;
    const BlockValues<Cmyk> values = ValuesOf<Cmyk>(px);
    flat = IsFlat<Cmyk>(values);
    if (flat) {
      ink = smoothing.FlatInks(lookup, values, px.tag[0], blockNoise);
    } else {
      smoothing.DetailLevels(lookup, values, px, blockNoise, level);
    }
    noise = 17u * noise - 1u;
    return true;
  };
  int32_t n = 0;
  // Four blocks at a time while four whole ones are left: four flat ones, as nearly all of a
  // photograph's are, store each plane's four words at once.
  for (; end - x >= 8; x += 8, n += 4) {
    __m128i ink[4];
    uint32_t level[4][8];
    uint32_t detailed = 0;
    for (int32_t j = 0; j < 4; ++j) {
      if (!convert(false, ink[j], level[j])) return kImgBadData;
      detailed |= static_cast<uint32_t>(!flat) << j;
    }
    details.Push(detailed, 4);
    if (detailed == 0) {
      StoreFlatLevels<kInks>(ink, rows, n);
      continue;
    }
    for (int32_t j = 0; j < 4; ++j) {
      if ((detailed >> j & 1) == 0) FlatLevels<kInks>(ink[j], level[j]);
      for (int32_t k = 0; k < kInks; ++k) rows[k][n + j] = level[j][k];
    }
  }
  for (; x < end; x += 2, ++n) {
    __m128i ink = _mm_setzero_si128();
    uint32_t level[8];
    if (!convert(x == end - 1, ink, level)) return kImgBadData;
    details.Push(!flat);
    if (flat) FlatLevels<kInks>(ink, level);
    for (int32_t k = 0; k < kInks; ++k) rows[k][n] = level[k];
  }
  details.Finish();
  return 0;
}

}  // namespace korvane::imaging
