// Method 12's line engines: one black plane, error diffusion of the small-dot share with dither-
// matrix dots for the larger sizes.
//
// Each engine is one instance of DiffuseLine; the engines differ only in output bits, the dot codes
// of the two mechanisms and which kernel a level and a fired or unfired dot choose, all of which is
// the table below. The diffusion threshold is jittered by the matrix value so that dots do not
// line up in worms along the rows.
#include <algorithm>
#include <array>
#include <climits>

#include "imaging/common/result_codes.h"
#include "imaging/halftone0/ht0_context.h"
#include "imaging/halftone0/ht0_kernels.h"

namespace korvane::imaging {
namespace {

using ht0::Kernel;
using ht0::kKernels;

constexpr int32_t kFullDot = 65535;

// S above `above` takes `kernel`; the last pick of a list has above INT32_MIN.
struct Pick {
  int32_t above;
  int8_t kernel;
};
constexpr int32_t kElse = INT32_MIN;

struct LineEngine {
  int32_t outBits;
  int32_t dotMode;       // which matrix dots: 1 large and medium, 3 large only; unused at 1 bit
  int32_t diffusedCode;  // the code a diffused dot prints
  bool averagesPairs;    // a replication code of -1 halves the input: two bytes per pixel
  std::array<Pick, 6> noDot;
  std::array<Pick, 6> dot;
};

enum Engine { kLine1, kLine1H2, kLine2M3H2, kLine2M3H4, kLine2M3X, kLine2M1, kLine2M1V2, kEngineCount };

constexpr LineEngine kEngines[kEngineCount] = {
    /* Ht0Line1 */ {1, 0, 1, false, {{{1280, 1}, {kElse, 2}}}, {{{2560, 3}, {256, 4}, {kElse, 5}}}},
    /* Ht0Line1H2 */ {1, 0, 1, false, {{{3072, 1}, {kElse, 2}}}, {{{6144, 3}, {768, 4}, {kElse, 5}}}},
    /* Ht0Line2M3H2 */ {2, 3, 2, false, {{{3072, 1}, {kElse, 2}}}, {{{6144, 3}, {768, 4}, {kElse, 5}}}},
    /* Ht0Line2M3H4 */
    {2,
     3,
     2,
     false,
     {{{2048, 6}, {1536, 7}, {768, 8}, {kElse, 9}}},
     {{{2048, 10}, {1536, 5}, {768, 11}, {kElse, 12}}}},
    /* Ht0Line2M3X */
    {2,
     3,
     2,
     false,
     {{{384, 1}, {kElse, 2}}},
     {{{2880, 9}, {1152, 13}, {384, 14}, {128, 15}, {64, 16}, {kElse, 17}}}},
    /* Ht0Line2M1 */ {2, 1, 1, false, {{{kElse, 18}}}, {{{3840, 19}, {1280, 20}, {512, 21}, {kElse, 22}}}},
    /* Ht0Line2M1V2 */
    {2,
     1,
     1,
     true,
     {{{28416, 23}, {1024, 24}, {kElse, 25}}},
     {{{3328, 23}, {2048, 26}, {1024, 27}, {512, 28}, {kElse, 29}}}},
};

// The threshold jitter by matrix value: dots fire a little earlier where the matrix is low.
constexpr std::array<int32_t, 256> kJitter = [] {
  std::array<int32_t, 256> jitter{};
  for (int i = 0; i < 256; ++i) jitter[i] = i < 8 ? 24 : i <= 128 ? 20 : i <= 247 ? -20 : -24;
  return jitter;
}();

constexpr int PickKernel(const std::array<Pick, 6>& picks, int32_t share) {
  for (const Pick& pick : picks) {
    if (share > pick.above) return pick.kernel;
  }
  return picks.back().kernel;
}

// The (no dot, dot) kernel pairs that some small-dot share of an engine chooses.
struct KernelPair {
  int8_t noDot;
  int8_t dot;
};
struct KernelPairs {
  int32_t count = 0;
  std::array<KernelPair, 16> pairs{};
  constexpr int32_t IndexOf(int8_t noDot, int8_t dot) const {
    for (int32_t i = 0; i < count; ++i) {
      if (pairs[i].noDot == noDot && pairs[i].dot == dot) return i;
    }
    return -1;
  }
};

constexpr KernelPairs PairsOf(const LineEngine& engine) {
  KernelPairs result;
  // The picks change only just above a threshold, so the shares 0 and threshold + 1 meet them all.
  std::array<int32_t, 13> shares{};
  int32_t n = 0;
  shares[n++] = 0;
  for (const auto* picks : {&engine.noDot, &engine.dot}) {
    for (const Pick& pick : *picks) {
      if (pick.above != kElse && pick.kernel != 0) shares[n++] = pick.above + 1;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const auto noDot = static_cast<int8_t>(PickKernel(engine.noDot, shares[i]));
    const auto dot = static_cast<int8_t>(PickKernel(engine.dot, shares[i]));
    if (result.IndexOf(noDot, dot) < 0) result.pairs[result.count++] = {noDot, dot};
  }
  return result;
}

template <int E>
constexpr KernelPairs kPairs = PairsOf(kEngines[E]);

template <int E>
constexpr auto kDiffusers = []<size_t... P>(std::index_sequence<P...>) {
  return std::array<ht0::DiffuseFn, sizeof...(P)>{
      &ht0::DiffuseEither<kPairs<E>.pairs[P].noDot, kPairs<E>.pairs[P].dot>...};
}
(std::make_index_sequence<static_cast<size_t>(kPairs<E>.count)>{});

int ChooseEngine(int32_t outBits, int32_t dotMode, int32_t h, int32_t v) {
  const int64_t hh = h;
  const int64_t vv = v;
  if (outBits != 2) return hh == 2 * vv ? kLine1H2 : kLine1;
  if (dotMode == kHt0DotMode3) {
    if (h == 2880 && v == 1440) return kLine2M3X;
    if (hh == 2 * vv) return kLine2M3H2;
    if (hh == 4 * vv) return kLine2M3H4;
    return -1;
  }
  if (dotMode == kHt0DotMode1) return 2 * hh == vv ? kLine2M1V2 : kLine2M1;
  return -1;
}

// Clears the row entries that no earlier segment of this or the previous line left for us.
void ResetErrorRow(Kind0HalftoneContext& context, int32_t* row, int32_t line, int32_t start, int32_t count) {
  const int32_t width = context.band.pixelCount;
  const auto clear = [&](int32_t from, int32_t to) {  // [from, to)
    from = std::clamp(from, 0, width);
    to = std::clamp(to, 0, width);
    if (from < to) std::fill(row + from, row + to, 0);
  };
  const int32_t p = context.previousLine;
  const int32_t e = context.previousEnd;
  if (p == line) {
    clear(e + 1, start);
  } else if (static_cast<int64_t>(p) + 1 == line) {
    clear(0, start);
    clear(e, width);
  } else {
    clear(0, width);
  }
  context.previousLine = line;
  context.previousEnd = start + count;
}

template <int E>
void DiffuseLine(Kind0HalftoneContext& context, const uint8_t* input, uint8_t* output, int32_t startBit,
                 int32_t count, int32_t start, int32_t line) {
  constexpr LineEngine engine = kEngines[E];
  constexpr int kBits = engine.outBits;
  constexpr int kPerByte = 8 / kBits;
  int32_t* row = static_cast<int32_t*>(context.buffers[kHt0BufErrorRow].pointer) + kHt0RowMargin;
  const auto* pairs = static_cast<const Ht0DiffusionPair*>(context.buffers[kHt0BufPairs].pointer);
  const int32_t height = context.matrixHeight;
  const int32_t* matrixRow = static_cast<const int32_t*>(context.buffers[kHt0BufMatrix].pointer) +
                             static_cast<int64_t>((line % height + height) % height) * context.matrixWidth;
  const int32_t columnMask = context.matrixWidth - 1;
  ResetErrorRow(context, row, line, start, count);
  // The kernels depend on the level alone: look them up once per line, not once per pixel.
  ht0::DiffuseFn diffuserOf[256];
  for (int v = 0; v < 256; ++v) {
    const auto noDot = static_cast<int8_t>(PickKernel(engine.noDot, pairs[v].share));
    const auto dot = static_cast<int8_t>(PickKernel(engine.dot, pairs[v].share));
    diffuserOf[v] = kDiffusers<E>[static_cast<size_t>(kPairs<E>.IndexOf(noDot, dot))];
  }

  const int32_t replication = context.band.replicationCode;
  const bool averaging = engine.averagesPairs && replication == -1;
  // A record whose replication code is negative otherwise counts as one output pixel per byte.
  const int32_t factor = std::max(replication + 1, 1);

  output += startBit / kPerByte;
  int32_t position = startBit % kPerByte;
  // The codes gather from the right; the bits before the start bit come along in front.
  uint32_t byte = position == 0 ? 0 : output[0] >> (8 - kBits * position);
  int32_t err = 0;
  int32_t repeat = 0;
  for (int32_t i = start; i < start + count; ++i) {
    const int32_t o = matrixRow[i & columnMask];
    const int32_t jitter = kJitter[o & 0xFE];
    int32_t v;
    if (averaging) {
      v = (input[0] + input[1] + 1) >> 1;
      input += 2;
    } else {
      v = *input;
      if (++repeat == factor) {
        ++input;
        repeat = 0;
      }
    }
    const Ht0DiffusionPair pair = pairs[v];
    const uint32_t thresholds = context.matrixThresholds[v];
    uint32_t code = 0;
    bool diffuse = true;
    if constexpr (kBits == 2) {
      if (o < static_cast<int32_t>(thresholds & 0xFFFF)) {
        code = 3;
      } else if (engine.dotMode == kHt0DotMode1 && o < static_cast<int32_t>(thresholds >> 16)) {
        code = 2;
      }
      if (pair.share == 0) {
        // Nothing to diffuse at this level: the error stops here.
        err = row[i + 1];
        row[i + 1] = 0;
        diffuse = false;
      } else if (code != 0) {
        // A matrix dot covers the pixel; an eighth of the running error waits below it.
        const int32_t old = row[i + 1];
        row[i + 1] = err >> 3;
        err = ht0::Wrap(err - (err >> 3), old);
        diffuse = false;
      }
    }
    if (diffuse) {
      const bool dot = ht0::Wrap(pair.offset, err) >= jitter * 256;
      const int32_t t = ht0::Wrap(pair.share - (dot ? kFullDot : 0), err);
      err = diffuserOf[v](row + i, t, dot);
      code = dot ? engine.diffusedCode : 0;
    }
    byte = byte << kBits | code;
    if (++position == kPerByte) {
      *output++ = static_cast<uint8_t>(byte);
      byte = 0;
      position = 0;
    }
  }
  if (position != 0) *output = static_cast<uint8_t>(byte << (kBits * (kPerByte - position)));
}

using LineFn = void (*)(Kind0HalftoneContext&, const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t);
constexpr LineFn kLineEngines[kEngineCount] = {
    DiffuseLine<kLine1>,    DiffuseLine<kLine1H2>, DiffuseLine<kLine2M3H2>, DiffuseLine<kLine2M3H4>,
    DiffuseLine<kLine2M3X>, DiffuseLine<kLine2M1>, DiffuseLine<kLine2M1V2>,
};

}  // namespace

int Ht0DiffuseLines(Kind0HalftoneContext& context, const uint8_t* const* lines, uint8_t* const* rows,
                    int32_t bytesPerRow, int32_t startBit, int32_t pixelCount, int32_t startPixel,
                    int32_t lineCount, int32_t lineNumber, int32_t flag) {
  const int64_t end = static_cast<int64_t>(startPixel) + pixelCount;
  if (startPixel < 0 || pixelCount < 0 || end > context.band.pixelCount) return kImgOutsideLine;
  if (flag != 0) return kImgBadLineFlag;
  if (context.band.inkSystem != kInkOneBlack) return kImgUnsupported;
  const int engine =
      ChooseEngine(context.band.outBit, context.dotMode, context.band.resolutionX, context.band.resolutionY);
  if (engine < 0) return kImgNoLineEngine;
  // Until loading has built the matrix, the error row and the level tables there is nothing to
  // screen with.
  if (context.buffers[kHt0BufPairs].pointer == nullptr ||
      context.buffers[kHt0BufErrorRow].pointer == nullptr ||
      context.buffers[kHt0BufMatrix].pointer == nullptr || lines == nullptr || rows == nullptr ||
      startBit < 0) {
    return kImgUnsupported;
  }
  const int64_t bits = kEngines[engine].outBits;
  if ((bits * (static_cast<int64_t>(startBit) + pixelCount) + 7) / 8 > bytesPerRow) return kImgOutsideLine;
  for (int32_t i = 0; i < lineCount; ++i) {
    if (lines[i] == nullptr || rows[i] == nullptr) return kImgUnsupported;
  }
  for (int32_t i = 0; i < lineCount; ++i) {
    kLineEngines[engine](context, lines[i], rows[i], startBit, pixelCount, startPixel, lineNumber + i);
  }
  return kImgOk;
}

}  // namespace korvane::imaging
