// The block conversion's body, included by the run drivers, which instantiate it per group.
#pragma once

#include "imaging/halftone1/convert_blocks.h"

#include <cstdlib>

#include "imaging/common/result_codes.h"
#include "imaging/halftone1/groups.h"
#include "imaging/halftone1/mersenne_twister.h"
#include "imaging/halftone1/run_setup.h"

namespace korvane::imaging {
namespace {

constexpr int32_t kFlatLimit = 25;
constexpr int32_t kSmoothLimit = 8;
constexpr int32_t kSmoothLimitWide = 20;  // blue, or yellow: the eye forgives it most
constexpr uint8_t kTagTableA = 85;
constexpr int32_t kUnsmoothedPlane = 2;

struct Pixel {
  int32_t c[4];
  uint8_t tag;
};

template <bool Cmyk>
struct Input {
  static constexpr int32_t kChannels = Cmyk ? 4 : 3;
  static constexpr int32_t kFirstByte = Cmyk ? 0 : 1;  // RGB pixels are 0, R, G, B
  static constexpr int32_t kWhite = Cmyk ? 0 : 255;

  static Pixel Read(const uint8_t* pixel, const uint8_t* tag) {
    Pixel p{};
    for (int32_t c = 0; c < kChannels; ++c) p.c[c] = pixel[kFirstByte + c];
    p.tag = Cmyk ? kTagTableA : *tag;
    return p;
  }
  // Halving keeps the darker pixel of RGB, the one with less ink of CMYK; the first on a tie.
  static int32_t Weight(const Pixel& p) {
    return Cmyk ? 4 * p.c[0] + 4 * p.c[1] + p.c[2] + 16 * p.c[3] : 4 * p.c[0] + 8 * p.c[1] + p.c[2];
  }
  static Pixel Kept(const Pixel& a, const Pixel& b) { return Weight(b) < Weight(a) ? b : a; }
  static Pixel White(uint8_t tag) {
    Pixel p{};
    for (int32_t c = 0; c < kChannels; ++c) p.c[c] = kWhite;
    p.tag = tag;
    return p;
  }
};

template <class Group, bool Cmyk>
class BlockConverter {
 public:
  static constexpr int32_t kInks = Group::kInkCount;
  static constexpr int32_t kNodeWords = kInks == 8 ? 2 : 1;
  using In = Input<Cmyk>;

  explicit BlockConverter(const Kind1HalftoneState& state) : state_(state) {}

  // The node word(s) of a colour at one offset.
  const uint32_t* Node(const Pixel& p, int32_t offset) const {
    const int32_t* pos = state_.nodePositions;
    int32_t index = 0;
    if constexpr (Cmyk) {
      for (int32_t c = 0; c < 4; ++c) index = index * 32 + ((pos[p.c[c]] + offset) >> 8);
    } else {
      for (int32_t c = 0; c < 3; ++c) index = index * 64 + ((pos[p.c[c]] + offset) >> 8);
    }
    const uint32_t* lut = Cmyk || p.tag == kTagTableA ? state_.lutA : state_.lutB;
    return lut + static_cast<size_t>(index) * kNodeWords;
  }

  // Ink values of one colour: RGB one node, CMYK the byte mean of two nodes half a node apart
  // (or the first node alone where the group looks up only one).
  void Inks(const Pixel& p, int32_t o1, int32_t o2, bool twoNodes, int32_t ink[kInks]) const {
    if (!Cmyk || !twoNodes) {
      Ht1NodeInks<kInks>(Node(p, o1), ink);
      return;
    }
    const uint32_t* a = Node(p, o1);
    const uint32_t* b = Node(p, o2);
    uint32_t mean[kNodeWords];
    for (int32_t w = 0; w < kNodeWords; ++w) mean[w] = Ht1MeanBytes(a[w], b[w]);
    Ht1NodeInks<kInks>(mean, ink);
  }

 private:
  const Kind1HalftoneState& state_;
};

}  // namespace

template <class Group, bool Cmyk>
int Ht1ConvertBlocks(Kind1HalftoneState& state, int32_t patternIndex, int32_t x, const uint8_t* cursors[4]) {
  using In = Input<Cmyk>;
  constexpr int32_t kInks = Group::kInkCount;
  constexpr int32_t kTagStep = Cmyk ? 0 : 1;  // CMYK has no tag lines
  const BlockConverter<Group, Cmyk> convert(state);

  const int32_t end = state.startX + state.pixelCount;
  const int32_t code = state.replicationCode;
  int32_t pattern[kPatternLength];
  Ht1ReplicationPattern(code, pattern);
  int32_t p = patternIndex;
  uint32_t noise = Ht1RandomStart(state.mt);

  bool previousFlat = false;
  Pixel last{};          // top-left colour of the last flat block
  int32_t lastInk[8]{};  // its ink values after smoothing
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
    const int32_t r = static_cast<int32_t>((noise >> 1) & 1);
    const bool single = x == end - 1;

    Pixel tl, tr, bl, br;
    if (code == -1 && !Group::kHalving && !single) return kImgBadData;
    if (code == -1 && Group::kHalving) {
      // Two input pixels per output pixel; the last single column pairs the kept pixel with white.
      tl = In::Kept(In::Read(line0, tags0), In::Read(line0 + 4, tags0 + kTagStep));
      bl = In::Kept(In::Read(line1, tags1), In::Read(line1 + 4, tags1 + kTagStep));
      if (single) {
        tr = In::White(tl.tag);
        br = In::White(bl.tag);
        line0 += 8, line1 += 8, tags0 += 2 * kTagStep, tags1 += 2 * kTagStep;
      } else {
        tr = In::Kept(In::Read(line0 + 8, tags0 + 2 * kTagStep), In::Read(line0 + 12, tags0 + 3 * kTagStep));
        br = In::Kept(In::Read(line1 + 8, tags1 + 2 * kTagStep), In::Read(line1 + 12, tags1 + 3 * kTagStep));
        line0 += 16, line1 += 16, tags0 += 4 * kTagStep, tags1 += 4 * kTagStep;
      }
    } else if (code == 0 && !single) {
      tl = In::Read(line0, tags0);
      tr = In::Read(line0 + 4, tags0 + kTagStep);
      bl = In::Read(line1, tags1);
      br = In::Read(line1 + 4, tags1 + kTagStep);
      line0 += 8, line1 += 8, tags0 += 2 * kTagStep, tags1 += 2 * kTagStep;
    } else {
      // One input pixel fills both columns; the pattern says when the input moves on.
      tl = tr = In::Read(line0, tags0);
      bl = br = In::Read(line1, tags1);
      if (pattern[p] != 0) line0 += 4, line1 += 4, tags0 += kTagStep, tags1 += kTagStep;
      p = pattern[p + 1] < 0 ? 0 : p + 1;
    }

    bool flat = true;
    for (int32_t c = 0; c < In::kChannels; ++c) {
      flat = flat && std::abs(tl.c[c] - br.c[c]) <= kFlatLimit && std::abs(tr.c[c] - tl.c[c]) <= kFlatLimit &&
             std::abs(tr.c[c] - bl.c[c]) <= kFlatLimit;
    }

    uint32_t level[8];
    if (flat) {
      Pixel mean{};
      for (int32_t c = 0; c < In::kChannels; ++c) mean.c[c] = (tl.c[c] + tr.c[c] + bl.c[c] + br.c[c]) >> 2;
      mean.tag = tl.tag;
      int32_t ink[8];
      convert.Inks(mean, o1, o2, true, ink);
      // Flat blocks of nearly the same colour are averaged with the one before, which keeps a
      // smooth area from picking up the noise of the node choice; yellow (plane 2) is left alone.
      bool smooth = previousFlat;
      for (int32_t c = 0; c < In::kChannels; ++c) {
        const int32_t limit = c == 2 ? kSmoothLimitWide : kSmoothLimit;
        smooth = smooth && std::abs(tl.c[c] - last.c[c]) <= limit;
      }
      last = tl;
      previousFlat = true;
      for (int32_t k = 0; k < kInks; ++k) {
        if (smooth && k != kUnsmoothedPlane) ink[k] = (lastInk[k] + ink[k] + r) >> 1;
        lastInk[k] = ink[k];
        level[k] = static_cast<uint32_t>(ink[k]);
      }
    } else {
      previousFlat = false;
      detail |= 1u << bit;
      constexpr bool kTwo = Group::kCmykDetailTwoNodes;
      int32_t a[8], b[8], c[8], d[8];
      convert.Inks(tl, o1, o2, kTwo, a);
      convert.Inks(tr, o1, o2, kTwo, b);
      convert.Inks(bl, o1, o2, kTwo, c);
      convert.Inks(br, o1, o2, kTwo, d);
      for (int32_t k = 0; k < kInks; ++k) {
        level[k] = static_cast<uint32_t>(a[k]) << 24 | static_cast<uint32_t>(b[k]) << 16 |
                   static_cast<uint32_t>(c[k]) << 8 | static_cast<uint32_t>(d[k]);
      }
    }
    for (int32_t k = 0; k < kInks; ++k) state.levelRows[k][n] = level[k];
    ++n;
    noise = 17u * noise - 1u;
    if (++bit == 32) {
      state.detailRow[detailWord++] = detail;
      detail = 0;
      bit = 0;
    }
  }
  if (bit != 0) state.detailRow[detailWord] = detail;
  return 0;
}

}  // namespace korvane::imaging
