// The error-diffusion kernels of kind 0's line engines.
//
// A kernel splits a pixel's error t into 2^s parts, w = t >> s each. Entries at offsets up to 0 go
// to the next line (they are added to the row that the next line reads); the next-line entry at +1
// replaces what the row held there, because that slot is the one this line has just read; entries
// of the same line at +2 and beyond are added to the row ahead, and the same-line entry at +1 rides
// on in the running error together with the remainder. Fine kernels spread over up to 27 pixels on
// either side so that highlight dots stay apart.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace korvane::imaging::ht0 {

inline constexpr int kMaxReach = 27;

struct KernelRun {
  int8_t from;
  int8_t to;
  int8_t weight;
};

struct Kernel {
  int32_t shift = 0;
  int32_t remainderMask = 0;
  int32_t nextAtOne = 0;  // next-line weight at +1: replaces
  int32_t sameAtOne = 0;  // same-line weight at +1: carried in the running error
  int32_t count = 0;      // additive taps
  std::array<int8_t, 2 * kMaxReach + 2> offsets{};
  std::array<int8_t, 2 * kMaxReach + 2> weights{};
  int32_t total = 0;
};

// Builds a kernel from runs of equal weights: next-line runs cover offsets -27 to +1, same-line runs
// +1 to +27.
template <size_t N, size_t M>
constexpr Kernel MakeKernel(int parts, const KernelRun (&next)[N], const KernelRun (&same)[M]) {
  Kernel k;
  while ((1 << k.shift) < parts) ++k.shift;
  // The 64-part kernels keep five bits of remainder, not six: a 32nd of the error is dropped.
  k.remainderMask = parts == 64 ? 31 : parts - 1;
  for (const KernelRun& run : next) {
    for (int o = run.from; o <= run.to; ++o) {
      k.total += run.weight;
      if (o == 1) {
        k.nextAtOne = run.weight;
      } else if (run.weight != 0) {
        k.offsets[k.count] = static_cast<int8_t>(o);
        k.weights[k.count++] = run.weight;
      }
    }
  }
  for (const KernelRun& run : same) {
    for (int o = run.from; o <= run.to; ++o) {
      k.total += run.weight;
      if (o == 1) {
        k.sameAtOne = run.weight;
      } else if (run.weight != 0) {
        k.offsets[k.count] = static_cast<int8_t>(o);
        k.weights[k.count++] = run.weight;
      }
    }
  }
  return k;
}

// clang-format off
inline constexpr Kernel kKernels[] = {
    {},  // numbered from 1
    /* K1 */ MakeKernel(8, {{-2, -1, 1}, {0, 0, 2}, {1, 1, 0}}, {{1, 1, 3}, {2, 2, 1}}),
    /* K2 */ MakeKernel(16, {{-4, -3, 1}, {-2, 0, 2}, {1, 1, 1}}, {{1, 1, 3}, {2, 2, 2}, {3, 4, 1}}),
    /* K3 */ MakeKernel(8, {{-2, -1, 1}, {0, 0, 2}, {1, 1, 1}}, {{1, 1, 2}, {2, 2, 1}}),
    /* K4 */ MakeKernel(32, {{-7, -4, 1}, {-3, 0, 2}, {1, 1, 3}}, {{1, 3, 3}, {4, 4, 2}, {5, 5, 3}, {6, 8, 1}}),
    /* K5 */ MakeKernel(64, {{-12, -10, 1}, {-9, -4, 2}, {-3, 1, 3}}, {{1, 1, 4}, {2, 6, 3}, {7, 13, 2}, {14, 14, 1}}),
    /* K6 */ MakeKernel(16, {{-4, -1, 1}, {0, 0, 2}, {1, 1, 0}}, {{1, 1, 8}, {2, 3, 1}}),
    /* K7 */ MakeKernel(8, {{-2, -1, 1}, {0, 0, 2}, {1, 1, 0}}, {{1, 2, 2}}),
    /* K8 */ MakeKernel(16, {{-4, 0, 1}, {1, 1, 0}}, {{1, 2, 4}, {3, 3, 2}, {4, 4, 1}}),
    /* K9 */ MakeKernel(16, {{-4, -3, 1}, {-2, -1, 2}, {0, 0, 3}, {1, 1, 0}}, {{1, 3, 2}, {4, 4, 1}}),
    /* K10 */ MakeKernel(32, {{-10, -6, 1}, {-5, 0, 2}, {1, 1, 0}}, {{1, 5, 2}, {6, 10, 1}}),
    /* K11 */ MakeKernel(32, {{-14, 0, 1}, {1, 1, 0}}, {{1, 3, 2}, {4, 14, 1}}),
    /* K12 */ MakeKernel(64, {{-26, -5, 1}, {-4, 0, 2}, {1, 1, 0}}, {{1, 6, 2}, {7, 26, 1}}),
    /* K13 */ MakeKernel(32, {{-7, -6, 1}, {-5, -2, 2}, {-1, 1, 3}}, {{1, 3, 3}, {4, 7, 1}}),
    /* K14 */ MakeKernel(32, {{-11, -5, 1}, {-4, 1, 2}}, {{1, 4, 2}, {5, 9, 1}}),
    /* K15 */ MakeKernel(32, {{-14, -2, 1}, {-1, 0, 2}, {1, 1, 0}}, {{1, 1, 2}, {2, 14, 1}}),
    /* K16 */ MakeKernel(64, {{-21, -10, 1}, {-9, -1, 2}, {0, 1, 1}}, {{1, 9, 2}, {10, 23, 1}}),
    /* K17 */ MakeKernel(64, {{-27, -4, 1}, {-3, 0, 2}, {1, 1, 0}}, {{1, 5, 2}, {6, 27, 1}}),
    /* K18 */ MakeKernel(8, {{-2, -2, 1}, {-1, 0, 2}, {1, 1, 0}}, {{1, 1, 2}, {2, 2, 1}}),
    /* K19 */ MakeKernel(16, {{-3, -3, 1}, {-2, -2, 2}, {-1, -1, 3}, {0, 0, 4}, {1, 1, 0}}, {{1, 1, 3}, {2, 2, 2}, {3, 3, 1}}),
    /* K20 */ MakeKernel(16, {{-4, -1, 1}, {0, 0, 4}, {1, 1, 0}}, {{1, 1, 4}, {2, 5, 1}}),
    /* K21 */ MakeKernel(32, {{-7, -6, 1}, {-5, -3, 2}, {-2, 0, 3}, {1, 1, 0}}, {{1, 3, 3}, {4, 5, 2}, {6, 7, 1}}),
    /* K22 */ MakeKernel(32, {{-11, -4, 1}, {-3, 1, 2}}, {{1, 3, 2}, {4, 11, 1}}),
    /* K23 */ MakeKernel(8, {{-2, -1, 1}, {0, 0, 3}, {1, 1, 1}}, {{1, 2, 1}}),
    /* K24 */ MakeKernel(16, {{-2, -2, 1}, {-1, -1, 2}, {0, 0, 8}, {1, 1, 2}}, {{1, 1, 2}, {2, 2, 1}}),
    /* K25 */ MakeKernel(4, {{-1, -1, 1}, {0, 0, 2}, {1, 1, 0}}, {{1, 1, 1}}),
    /* K26 */ MakeKernel(16, {{-2, -2, 1}, {-1, -1, 4}, {0, 0, 2}, {1, 1, 3}}, {{1, 2, 2}, {3, 4, 1}}),
    /* K27 */ MakeKernel(16, {{-3, -3, 1}, {-2, -1, 2}, {0, 0, 5}, {1, 1, 0}}, {{1, 1, 3}, {2, 2, 2}, {3, 3, 1}}),
    /* K28 */ MakeKernel(16, {{-4, -2, 1}, {-1, -1, 2}, {0, 0, 4}, {1, 1, 3}}, {{1, 4, 1}}),
    /* K29 */ MakeKernel(32, {{-9, -5, 1}, {-4, 1, 2}}, {{1, 4, 2}, {5, 11, 1}}),
};
// clang-format on

constexpr bool EveryKernelAddsUp() {
  for (size_t i = 1; i < std::size(kKernels); ++i) {
    if (kKernels[i].total != (1 << kKernels[i].shift)) return false;
  }
  return true;
}
static_assert(EveryKernelAddsUp(), "the weights of a kernel add up to its parts");
static_assert(kKernels[5].nextAtOne == 3 && kKernels[5].sameAtOne == 4 && kKernels[5].remainderMask == 31);
static_assert(kKernels[16].nextAtOne == 1 && kKernels[22].nextAtOne == 2 && kKernels[2].remainderMask == 15);

// Sums of errors in 32 bits, wrapping as the printer's own arithmetic does: entries of the error row
// that no pixel ever reads (its margins, the slot behind the line) gather error line after line.
inline int32_t Wrap(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The taps of two kernels over the offsets either one reaches, with each kernel's weight there.
struct EitherTaps {
  int32_t count = 0;
  std::array<int8_t, 2 * kMaxReach + 2> offsets{};
  std::array<int8_t, 2 * kMaxReach + 2> noDot{};
  std::array<int8_t, 2 * kMaxReach + 2> dot{};
};

constexpr EitherTaps UnionOfTaps(const Kernel& noDot, const Kernel& dot) {
  EitherTaps taps;
  for (int o = -kMaxReach; o <= kMaxReach; ++o) {
    int8_t a = 0, b = 0;
    for (int32_t i = 0; i < noDot.count; ++i) a = noDot.offsets[i] == o ? noDot.weights[i] : a;
    for (int32_t i = 0; i < dot.count; ++i) b = dot.offsets[i] == o ? dot.weights[i] : b;
    if (a == 0 && b == 0) continue;
    taps.offsets[taps.count] = static_cast<int8_t>(o);
    taps.noDot[taps.count] = a;
    taps.dot[taps.count++] = b;
  }
  return taps;
}

// Spreads the error t of the pixel at row[0] by kernel N when it did not fire and D when it did,
// and answers the running error for the next pixel. Whether the pixel fired follows no pattern, so
// the choice is made by selecting weights, not by jumping; the weights are constants folded in.
template <int N, int D>
int32_t DiffuseEither(int32_t* row, int32_t t, bool fired) {
  constexpr Kernel n = kKernels[N];
  constexpr Kernel d = kKernels[D];
  constexpr EitherTaps taps = UnionOfTaps(n, d);
  // All ones when the pixel fired: each value is n's, with the bits where d's differs swapped in.
  const int32_t m = -static_cast<int32_t>(fired);
  const auto pick = [m](int32_t a, int32_t b) { return a ^ ((a ^ b) & m); };
  const int32_t w = pick(t >> n.shift, t >> d.shift);
  const int32_t r = t & pick(n.remainderMask, d.remainderMask);
  [&]<size_t... T>(std::index_sequence<T...>) {
    ((row[taps.offsets[T]] = Wrap(row[taps.offsets[T]], pick(taps.noDot[T], taps.dot[T]) * w)), ...);
  }
  (std::make_index_sequence<static_cast<size_t>(taps.count)>{});
  const int32_t old = row[1];
  row[1] = pick(n.nextAtOne, d.nextAtOne) * w;
  return Wrap(old, pick(n.sameAtOne, d.sameAtOne) * w + r);
}

using DiffuseFn = int32_t (*)(int32_t*, int32_t, bool);

}  // namespace korvane::imaging::ht0
