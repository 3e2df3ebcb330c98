// The block conversion's body, included by the run drivers, which instantiate it per group.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Byte by byte floor((last + now + r) / 2), two bytes at a time in 16-bit lanes.
inline uint32_t SmoothWord(uint32_t last, uint32_t now, uint32_t r) {
  const uint32_t round = r * 0x00010001u;
  const uint32_t low = (((last & 0x00FF00FFu) + (now & 0x00FF00FFu) + round) >> 1) & 0x00FF00FFu;
  const uint32_t high =
      ((((last >> 8) & 0x00FF00FFu) + ((now >> 8) & 0x00FF00FFu) + round) >> 1) & 0x00FF00FFu;
  return low | high << 8;
}

inline uint32_t Gather(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int32_t shift) {
  return ((a >> shift) & 0xFF) << 24 | ((b >> shift) & 0xFF) << 16 | ((c >> shift) & 0xFF) << 8 |
         ((d >> shift) & 0xFF);
}

}  // namespace convert

template <class Group, bool Cmyk>
int Ht1ConvertBlocks(Kind1HalftoneState& state, int32_t patternIndex, int32_t x, const uint8_t* cursors[4]) {
  using namespace convert;
  using Px = Pixels<Cmyk>;
  constexpr int32_t kInks = Group::kInkCount;
  constexpr int32_t kWords = kInks == 8 ? 2 : 1;
  constexpr int32_t kCh = Px::kChannels;
  constexpr int32_t kStep = Px::kTagStep;
  constexpr int32_t kGrid = Cmyk ? 32 : 64;
  constexpr const ByteAt* kPlane = kInks == 8 ? kPlaneByte8 : kPlaneByte4;
  constexpr ByteAt kKeep = kInks == 8 ? kUnsmoothed8 : kUnsmoothed4;
  constexpr uint32_t kKeepMask = 0xFFu << kKeep.shift;

  const int32_t end = state.startX + state.pixelCount;
  const int32_t code = state.replicationCode;
  int32_t pattern[kPatternLength];
  Ht1ReplicationPattern(code, pattern);
  int32_t p = patternIndex;
  uint32_t noise = Ht1RandomStart(state.mt);
  // Locals, so that the stores into the level rows do not make the compiler read these again.
  const int32_t* const positions = state.nodePositions;
  const uint32_t* const lutA = state.lutA;
  const uint32_t* const lutB = state.lutB;
  uint32_t* rows[kInks];
  for (int32_t k = 0; k < kInks; ++k) rows[k] = state.levelRows[k];
  uint32_t* const detailRow = state.detailRow;

  // The node word(s) of a colour at one offset, in the table its tag selects.
  auto node = [&](const int32_t* v, uint8_t tag, int32_t offset) {
    int32_t index = 0;
    for (int32_t c = 0; c < kCh; ++c) index = index * kGrid + ((positions[v[c]] + offset) >> 8);
    const uint32_t* lut = Cmyk || tag == kTagTableA ? lutA : lutB;
    return lut + static_cast<size_t>(index) * kWords;
  };
  // The ink words of a colour: RGB one node; CMYK the byte mean of two nodes half a node apart,
  // or the first alone where the group looks up only one.
  auto inks = [&](const int32_t* v, uint8_t tag, int32_t o1, int32_t o2, bool twoNodes,
                  uint32_t out[kWords]) {
    const uint32_t* first = node(v, tag, o1);
    if (!Cmyk || !twoNodes) {
      for (int32_t w = 0; w < kWords; ++w) out[w] = first[w];
      return;
    }
    const uint32_t* second = node(v, tag, o2);
    for (int32_t w = 0; w < kWords; ++w) out[w] = Ht1MeanBytes(first[w], second[w]);
  };

  bool previousFlat = false;
  int32_t last[4] = {};      // top-left colour of the last flat block
  uint32_t lastInk[2] = {};  // its ink words after smoothing
  uint32_t detail = 0;
  int32_t bit = 0;
  int32_t detailWord = 0;
  int32_t n = 0;

  const uint8_t*& line0 = cursors[0];
  const uint8_t*& line1 = cursors[1];
  const uint8_t*& tags0 = cursors[2];
  const uint8_t*& tags1 = cursors[3];

  for (; x < end; x += 2) {
    const int32_t o1 = Cmyk ? static_cast<int32_t>(noise >> 25) : static_cast<int32_t>((noise >> 24) & 0xFE);
    const int32_t o2 = o1 + 128;
    const uint32_t r = (noise >> 1) & 1;
    const bool single = x == end - 1;

    // The block's pixels: top left, top right, bottom left, bottom right.
    const uint8_t* px[4];
    uint8_t tag[4];
    if (code == -1 && !Group::kHalving && !single) return kImgBadData;
    if (code == -1 && Group::kHalving) {
      // Two input pixels per output pixel; the last single column pairs the kept one with white.
      auto kept = [](const uint8_t*& pixel, const uint8_t*& t, const uint8_t* line, const uint8_t* tags,
                     int32_t i) {
        const bool second = Px::Weight(line + 4 * i + 4) < Px::Weight(line + 4 * i);
        pixel = line + 4 * (i + second);
        t = tags + kStep * (i + second);
      };
      const uint8_t* tp[4];
      kept(px[0], tp[0], line0, tags0, 0);
      kept(px[2], tp[2], line1, tags1, 0);
      if (single) {
        px[1] = px[3] = Px::kWhite;
        tp[1] = tp[0];
        tp[3] = tp[2];
        line0 += 8, line1 += 8, tags0 += 2 * kStep, tags1 += 2 * kStep;
      } else {
        kept(px[1], tp[1], line0, tags0, 2);
        kept(px[3], tp[3], line1, tags1, 2);
        line0 += 16, line1 += 16, tags0 += 4 * kStep, tags1 += 4 * kStep;
      }
      for (int32_t j = 0; j < 4; ++j) tag[j] = Cmyk ? kTagTableA : *tp[j];
    } else if (code == 0 && !single) {
      px[0] = line0, px[1] = line0 + 4, px[2] = line1, px[3] = line1 + 4;
      if constexpr (!Cmyk) tag[0] = tags0[0], tag[1] = tags0[1], tag[2] = tags1[0], tag[3] = tags1[1];
      line0 += 8, line1 += 8, tags0 += 2 * kStep, tags1 += 2 * kStep;
    } else {
      // One input pixel fills both columns; the pattern says when the input moves on.
      px[0] = px[1] = line0;
      px[2] = px[3] = line1;
      if constexpr (!Cmyk) tag[0] = tag[1] = tags0[0], tag[2] = tag[3] = tags1[0];
      if (pattern[p] != 0) line0 += 4, line1 += 4, tags0 += kStep, tags1 += kStep;
      p = pattern[p + 1] < 0 ? 0 : p + 1;
    }
    if constexpr (Cmyk) tag[0] = tag[1] = tag[2] = tag[3] = kTagTableA;

    int32_t v[4][4];
    for (int32_t j = 0; j < 4; ++j) {
      for (int32_t c = 0; c < kCh; ++c) v[j][c] = Px::Channel(px[j], c);
    }

    // Flat when, in every channel, the top left is within 25 of the bottom right and the top
    // right within 25 of the two left pixels.
    uint32_t rough = 0;
    for (int32_t c = 0; c < kCh; ++c) {
      rough |= static_cast<uint32_t>(v[0][c] - v[3][c] + 25) > 2 * kFlatLimit;
      rough |= static_cast<uint32_t>(v[1][c] - v[0][c] + 25) > 2 * kFlatLimit;
      rough |= static_cast<uint32_t>(v[1][c] - v[2][c] + 25) > 2 * kFlatLimit;
    }

    uint32_t level[8];
    if (rough == 0) {
      int32_t mean[4];
      for (int32_t c = 0; c < kCh; ++c) mean[c] = (v[0][c] + v[1][c] + v[2][c] + v[3][c]) >> 2;
      uint32_t ink[2];
      inks(mean, tag[0], o1, o2, true, ink);
      // Flat blocks of nearly the same colour are averaged with the one before, which keeps a
      // smooth area from picking up the noise of the node choice; plane 2 is left alone.
      bool smooth = previousFlat;
      for (int32_t c = 0; c < kCh; ++c) {
        const int32_t d = v[0][c] - last[c];
        const int32_t limit = c == 2 ? kSmoothLimitWide : kSmoothLimit;
        smooth = smooth && d <= limit && -d <= limit;
      }
      for (int32_t c = 0; c < kCh; ++c) last[c] = v[0][c];
      previousFlat = true;
      if (smooth) {
        for (int32_t w = 0; w < kWords; ++w) {
          const uint32_t kept = w == kKeep.word ? ink[w] & kKeepMask : 0;
          ink[w] = (SmoothWord(lastInk[w], ink[w], r) & ~(w == kKeep.word ? kKeepMask : 0u)) | kept;
        }
      }
      for (int32_t w = 0; w < kWords; ++w) lastInk[w] = ink[w];
      int32_t value[kInks];
      Ht1NodeInks<kInks>(ink, value);
      for (int32_t k = 0; k < kInks; ++k) level[k] = static_cast<uint32_t>(value[k]);
    } else {
      previousFlat = false;
      detail |= 1u << bit;
      constexpr bool kTwo = Group::kCmykDetailTwoNodes;
      uint32_t a[2], b[2], c[2], d[2];
      inks(v[0], tag[0], o1, o2, kTwo, a);
      inks(v[1], tag[1], o1, o2, kTwo, b);
      inks(v[2], tag[2], o1, o2, kTwo, c);
      inks(v[3], tag[3], o1, o2, kTwo, d);
      for (int32_t k = 0; k < kInks; ++k) {
        const int32_t w = kPlane[k].word;
        level[k] = Gather(a[w], b[w], c[w], d[w], kPlane[k].shift);
      }
    }
    for (int32_t k = 0; k < kInks; ++k) rows[k][n] = level[k];
    ++n;
    noise = 17u * noise - 1u;
    if (++bit == 32) {
      detailRow[detailWord++] = detail;
      detail = 0;
      bit = 0;
    }
  }
  if (bit != 0) detailRow[detailWord] = detail;
  return 0;
}

}  // namespace korvane::imaging
