// The range filters against a second route: each one written out plainly, formula by formula, as
// the screen's description gives it, and run on the same random blocks as the tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>

#include "imaging/common/diffusion/stage.h"
#include "imaging/common/screening.h"
#include "imaging/halftone1/diffusion/kind1_bodies.h"

namespace korvane::imaging::diffusion {
namespace {

// Everything a stage reads and writes around one block, for both routes.
struct Io {
  // E(0) sits in the middle of the array, so offsets from -32 to 31 are valid. The filters below
  // write from E(-4) to E(4), which leaves a wide margin on both sides where a misplaced write is
  // caught by the comparison.
  int32_t cells[64];
  // Residuals carried between blocks: h enters the sum of sub-pixel 0 and t that of sub-pixel 2.
  // The pending cells move on in steps: c0 is flushed to E(-2) and c1 to E(-1), while c2 becomes
  // part of the next c0, so a share put into c2 reaches a cell two blocks later.
  int32_t h, t, c0, c1, c2, idle;
  // Four bits a block with the newest block lowest; bit s of a nibble says that sub-pixel s fired.
  // A mask of 0x11 therefore asks about sub-pixel 0 in the last two blocks.
  uint32_t history;
  // word[0] holds the codes of sub-pixels 0 and 1, word[1] those of 2 and 3, hence the s >> 1
  // wherever a word is picked.
  uint32_t word[2];
  int32_t& E(int k) { return cells[32 + k]; }
  int32_t E(int k) const { return cells[32 + k]; }
};

// Compares the complete state, including cells a filter has no business with, so a share written
// to the wrong offset fails just as a wrong amount does.
bool operator==(const Io& a, const Io& b) {
  for (int i = 0; i < 64; ++i)
    if (a.cells[i] != b.cells[i]) return false;
  return a.h == b.h && a.t == b.t && a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.idle == b.idle &&
         a.history == b.history && a.word[0] == b.word[0] && a.word[1] == b.word[1];
}

// The medium codes of the block's four pixels at word positions 0 and 1.
constexpr uint32_t kCode[4] = {2u << 6, 2u << 4, 2u << 6, 2u << 4};

// Tests the upper bit of the two-bit code, so codes 2 and 3 count as held and code 1 does not.
// PlainRoute passes the block's input here, so a dot placed earlier in the same block is not taken
// for a held one.
bool Held(const Io& io, int s) {
  return (io.word[s >> 1] & kCode[s]) != 0;
}

// One plainly written range: the sums, the jitter condition and where the residuals go.
struct PlainRange {
  // e holds the residuals of the sub-pixels decided so far and zero for the rest, and flags has
  // their fired bits. A sum for sub-pixel s may therefore use e[0] to e[s - 1] and nothing later.
  std::function<int32_t(int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t flags, uint32_t r)>
      sum;
  std::function<bool(int s, const Io& in, uint32_t r)> jitter;
  // Reads old values from in and writes to out, which starts as a copy of in. Keeping the two
  // apart lets an update overwrite c0 and still read the old c0 in whatever order the lines stand.
  std::function<void(const int32_t* e, uint32_t flags, uint32_t r, const Io& in, Io& out)> update;
  // When true, a dot already in the word counts as fired whatever its sum, and 4080 is taken from
  // that sum. When false, the sub-pixel has to pass the threshold like an empty one.
  bool heldFires = true;
  int32_t extra[2] = {0, 0};  // added to the threshold of sub-pixel s when r & (1 << s)
  bool randomBase = false;    // the threshold has 4 (r & 15) added
  // A block-level test: true when it decided the block (and wrote out) by itself.
  std::function<bool(const int32_t* d, const Io& in, uint32_t r, int32_t base, Io& out)> pretest;
};

template <const Body& B, int I>
Io TableRoute(const Io& in, const int32_t (&d)[4], int32_t T, uint32_t r) {
  Io io = in;
  // Filled by position, so the order here must match the member order of StageState.
  StageState st{io.h, io.t, io.c0, io.c1, io.c2, io.idle, io.history};
  const BlockCodes bc{{6, 4}, kMediumCode, kMediumCode};
  const int32_t P = d[0] + d[1] + d[2] + d[3];
  RangeCase<B, I, 0>(st, &io.E(0), d, P, T, r, io.word, bc);
  // The stage works on cells and words in place, but on its own copy of the carried state, which
  // has to be copied back or the comparison would see the input values.
  io.h = st.h, io.t = st.t, io.c0 = st.c0, io.c1 = st.c1, io.c2 = st.c2, io.idle = st.idle;
  io.history = st.history;
  return io;
}

// The reference route: pretest first, then the four sub-pixels in order, each seeing the residuals
// of those before it, then the update from all four residuals. The history is shifted last, from
// the flags of this block.
Io PlainRoute(const PlainRange& f, const Io& in, const int32_t (&d)[4], int32_t T, uint32_t r, int32_t idle) {
  Io out = in;
  // The random part runs from 0 to 60 in steps of 4 and belongs to the base, so the pretest sees
  // it too; the jitter and the extra amounts come later and are not part of the pretest.
  const int32_t base = f.randomBase ? T + 4 * static_cast<int32_t>(r & 15) : T;
  if (f.pretest && f.pretest(d, in, r, base, out)) {
    out.idle = idle;
    return out;
  }
  // Ranges from 192 to 1184. It uses the same low bits of r as the random base, the extra amounts
  // and the gates, so these are not independent of each other; both routes have to take the bits
  // from the same places.
  const int32_t J = 192 + 32 * static_cast<int32_t>(r & 31);
  int32_t e[4] = {0, 0, 0, 0};
  uint32_t flags = 0;
  for (int s = 0; s < 4; ++s) {
    const int32_t S = f.sum(s, e, d, in, flags, r);
    int32_t threshold = base + (f.jitter(s, in, r) ? J : 0);
    // Bit 0 of r raises sub-pixel 0 and bit 1 raises sub-pixel 1. With T = 1000, extra 1920, r = 2
    // and both jitter conditions met, J is 256: sub-pixel 0 compares with 1256 and sub-pixel 1
    // with 3176.
    if (s < 2 && (r & (1u << s)) != 0) threshold += f.extra[s];
    bool fired;
    if (f.heldFires && Held(in, s)) {
      fired = true;
    } else {
      // Strictly greater: a sum equal to the threshold leaves the pixel as it is.
      fired = S > threshold;
      if (fired) out.word[s >> 1] |= kCode[s];
    }
    // A fired dot uses up 4080, so the residual is often negative: a sum of 3000 that fires leaves
    // -1080. Right shifts of negative values round down, so -7 >> 2 is -2. This is why the
    // formulas below keep one shift per term: for 7, (e >> 2) + (e >> 3) is 1, while 3 * e >> 3
    // would give 2.
    e[s] = fired ? S - 4080 : S;
    if (fired) flags |= 1u << s;
  }
  f.update(e, flags, r, in, out);
  out.history = (in.history << 4) | flags;
  out.idle = idle;
  return out;
}

// Jitter whenever one of the bits in m[s] is set in the history, without regard to r.
std::function<bool(int, const Io&, uint32_t)> HistoryOnly(std::array<uint32_t, 4> m) {
  return [m](int s, const Io& in, uint32_t) { return (in.history & m[s]) != 0; };
}

// The sums of the fourth sub-pixel's neighbours as the descriptions write them.
int32_t S0(const int32_t* d, const Io& in) {
  return d[0] + in.E(0) + in.h;
}

// Runs both routes on 3000 random blocks. The seed is fixed, so a reported trial number can be
// reached again. idle is the value the table route is expected to leave in the state.
template <const Body& B, int I>
void Compare(const PlainRange& plain, int32_t idle, const char* name) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int32_t> amount(0, 4080), error(-5000, 5000), small(-1500, 1500);
  for (int trial = 0; trial < 3000; ++trial) {
    Io in{};
    for (int32_t& c : in.cells) c = error(rng);
    in.h = small(rng), in.t = small(rng), in.c0 = small(rng), in.c1 = small(rng), in.c2 = small(rng);
    // Differs from the 12, 7, 5 and 4 passed as expected values, so a stage that forgets to set
    // idle is noticed.
    in.idle = 3;
    // Twenty bits are five blocks, as far back as the longest masks below, such as 0x88888, can
    // look.
    in.history = rng() & 0xFFFFF;
    // Keeps the two codes at bits 7-6 and 5-4, the places kCode addresses, with codes 0 to 3 all
    // possible.
    in.word[0] = rng() & ((3u << 6) | (3u << 4));
    in.word[1] = rng() & ((3u << 6) | (3u << 4));
    const int32_t d[4] = {amount(rng), amount(rng), amount(rng), amount(rng)};
    const int32_t T = 400 + static_cast<int32_t>(rng() % 2000);
    const uint32_t r = rng();
    const Io a = TableRoute<B, I>(in, d, T, r);
    const Io b = PlainRoute(plain, in, d, T, r, idle);
    // A failed assertion leaves this function but not the calling test, so the remaining filters
    // are still compared.
    ASSERT_TRUE(a == b) << name << " trial " << trial;
  }
}

// One filter used by four bodies; the calls differ in body, case number and expected idle value.
TEST(FilterRoutes, TheQuarterFilter) {
  PlainRange f;
  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 3);
      case 2:
        return d[2] + in.t + (e[0] >> 2) + (e[0] >> 3) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 2) + (e[1] >> 2) + (e[2] >> 2) + (e[2] >> 5);
    }
  };
  f.jitter = HistoryOnly({0x11, 0x22, 0x44, 0x88});
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0;
    // The thirty-second taken off here and in c1 is added in c0 and in the sum of sub-pixel 3, so
    // e[2] is still handed on whole: 9/32 twice and 7/32 twice.
    o.E(-1) = in.c1 + (e[2] >> 2) - (e[2] >> 5);
    o.c0 = in.c2 + (e[2] >> 2) + (e[2] >> 5) + (e[3] >> 3);
    o.c1 = (e[2] >> 2) - (e[2] >> 5) + (e[3] >> 2);
    o.c2 = e[3] >> 2;
    o.t = (e[1] >> 2) + (e[3] >> 2);
    o.h = (e[1] >> 2) + (e[3] >> 3);
  };
  Compare<kBodyWide, 11>(f, 12, "wide R6");
  Compare<kBodyHalf<false>, 9>(f, 7, "half R7");
  Compare<kBodySquare<false>, 8>(f, 5, "square R6");
  Compare<kBodyTall, 7>(f, 4, "tall F4");
}

// Adds a random gate to the history test: one of the given bits must be set in r. With bits 6 that
// holds for three draws in four, and J is then at least 256, because J reads the same bits.
std::function<bool(int, const Io&, uint32_t)> HistoryAnd(std::array<uint32_t, 4> m, uint32_t bits) {
  return [m, bits](int s, const Io& in, uint32_t r) { return (in.history & m[s]) != 0 && (r & bits) != 0; };
}

// The 4:1 screen's first four filters share their last updates' pattern but not one share.
TEST(FilterRoutes, TheWideFilters) {
  PlainRange f;
  // The low F covers the whole previous block, so a dot anywhere in it brings the jitter on. The
  // upper digit picks sub-pixels of the block before that: 0 for the first, 0 and 1 for the
  // second, 2 for the third, 2 and 3 for the last.
  f.jitter = HistoryOnly({0x1F, 0x3F, 0x4F, 0xCF});
  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 4) + (e[0] >> 5);
      case 2:
        return d[2] + in.t + (e[0] >> 3) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 2) + (e[0] >> 3) + (e[0] >> 4) + (e[0] >> 5) + (e[1] >> 2) + (e[2] >> 3) +
               (e[2] >> 4);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0 + (e[3] >> 4);
    o.E(-1) = in.c1 + (e[2] >> 3) + (e[3] >> 4);
    // Added to the cell, unlike E(-2) and E(-1), which are replaced by pending cells. The residual
    // already waiting in E(3) and E(4) must survive.
    o.E(3) += (e[0] >> 4) + (e[1] >> 4) + (e[2] >> 3) + (e[2] >> 4) + (e[3] >> 4);
    o.E(4) += (e[1] >> 3) + (e[3] >> 4);
    o.c0 = in.c2 + (e[2] >> 3) + (e[3] >> 3);
    o.c1 = e[3] >> 3;
    o.c2 = e[2] >> 4;
    o.t = (e[1] >> 3) + (e[1] >> 4) + (e[2] >> 3) + (e[3] >> 2);
    o.h = (e[1] >> 3) + (e[2] >> 3) + (e[2] >> 4) + (e[3] >> 2);
  };
  Compare<kBodyWide, 7>(f, 12, "wide R2");

  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 4) + (e[0] >> 5);
      case 2:
        return d[2] + in.t + (e[0] >> 4) + (e[1] >> 3) + (e[1] >> 4);
      default:
        return d[3] + (e[0] >> 1) + (e[0] >> 5) + (e[1] >> 2) + (e[1] >> 4) + (e[1] >> 5) + (e[2] >> 3) +
               (e[2] >> 4);
    }
  };
  // A copy, taken before f.update is replaced. The new update captures it by value; calling
  // f.update from inside itself would recurse without end.
  auto wide2 = f.update;
  f.update = [wide2](const int32_t* e, uint32_t flags, uint32_t r, const Io& in, Io& o) {
    wide2(e, flags, r, in, o);
    // Replaces the h just written. e[1] gives 3/32 here instead of 1/8, which balances the changed
    // shares of e[1] in the sums of sub-pixels 2 and 3.
    o.h = (e[1] >> 4) + (e[1] >> 5) + (e[2] >> 3) + (e[2] >> 4) + (e[3] >> 2);
  };
  Compare<kBodyWide, 8>(f, 12, "wide R3");

  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 3) + (e[0] >> 5);
      case 2:
        return d[2] + in.t + (e[0] >> 4) + (e[0] >> 5) + (e[1] >> 4);
      default:
        return d[3] + (e[0] >> 2) + (e[0] >> 3) + (e[0] >> 4) + (e[1] >> 2) + (e[1] >> 3) + (e[1] >> 5) +
               (e[2] >> 3);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0 + (e[3] >> 4);
    o.E(-1) = in.c1 + (e[2] >> 3) + (e[2] >> 4) + (e[3] >> 4);
    o.E(3) += (e[0] >> 4) + (e[1] >> 4) + (e[2] >> 2) + (e[3] >> 3);
    o.E(4) += (e[1] >> 3) + (e[1] >> 5) + (e[3] >> 4);
    o.c0 = in.c2 + (e[3] >> 4);
    o.c1 = (e[2] >> 4) + (e[2] >> 5) + (e[3] >> 3) + (e[3] >> 4);
    o.c2 = e[2] >> 4;
    o.t = (e[1] >> 3) + (e[1] >> 5) + (e[2] >> 4) + (e[2] >> 5) + (e[3] >> 2);
    o.h = (e[1] >> 3) + (e[1] >> 5) + (e[2] >> 3) + (e[2] >> 4) + (e[3] >> 3) + (e[3] >> 4);
  };
  Compare<kBodyWide, 9>(f, 12, "wide R4");

  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 4) + (e[0] >> 5);
      case 2:
        return d[2] + in.t + (e[0] >> 3) + (e[0] >> 5) + (e[1] >> 2) + (e[1] >> 3) + (e[1] >> 5);
      default:
        return d[3] + (e[0] >> 2) + (e[0] >> 3) + (e[0] >> 4) + (e[1] >> 2) + (e[1] >> 5) + (e[2] >> 3) +
               (e[2] >> 4);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0 + (e[2] >> 4) + (e[3] >> 4);
    o.E(-1) = in.c1 + (e[2] >> 2) + (e[2] >> 4) + (e[3] >> 4);
    o.E(3) += (e[1] >> 4) + (e[2] >> 3);
    o.E(4) += e[1] >> 3;
    o.c0 = in.c2 + (e[2] >> 3) + (e[3] >> 3);
    o.c1 = (e[2] >> 4) + (e[3] >> 3) + (e[3] >> 4);
    o.c2 = e[3] >> 3;
    // The sixteenth of e[0] goes into t here; the three filters before put it into E(3).
    o.t = (e[0] >> 4) + (e[2] >> 3) + (e[3] >> 2);
    o.h = (e[1] >> 3) + (e[3] >> 3) + (e[3] >> 4);
  };
  Compare<kBodyWide, 10>(f, 12, "wide R5");
}

// The filters whose lower left residual takes a random detour, and the 4:1 screen's darkest.
TEST(FilterRoutes, TheSwitchedFilters) {
  // True when sub-pixel 2 fired and bit 1 of r is set. It moves an eighth of e[2] from sub-pixel 3
  // to E(-1), so the sum and the update must both ask it. For e[2] = -1600 the two get -800 and
  // -400 normally, -600 each when switched.
  auto switched = [](uint32_t flags, uint32_t r) { return (flags & 4) != 0 && (r & 2) != 0; };
  PlainRange f;
  f.jitter = HistoryOnly({0x1F, 0x3F, 0x4F, 0xCF});
  f.sum = [switched](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t flags, uint32_t r) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 1);
      case 2:
        return d[2] + in.t + (e[0] >> 2) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 2) + (e[1] >> 3) +
               (switched(flags, r) ? (e[2] >> 2) + (e[2] >> 3) : e[2] >> 1);
    }
  };
  f.update = [switched](const int32_t* e, uint32_t flags, uint32_t r, const Io& in, Io& o) {
    o.E(-2) = in.c0;
    o.E(-1) = in.c1 + (switched(flags, r) ? (e[2] >> 2) + (e[2] >> 3) : e[2] >> 2);
    o.c0 = in.c2 + (e[2] >> 3) + (e[3] >> 2);
    o.c1 = (e[2] >> 3) + (e[3] >> 3);
    o.c2 = e[3] >> 3;
    o.t = (e[1] >> 2) + (e[3] >> 2);
    o.h = (e[1] >> 2) + (e[1] >> 3) + (e[3] >> 2);
  };
  Compare<kBodyWide, 12>(f, 12, "wide R7");

  f.jitter = HistoryOnly({0x111, 0x222, 0x444, 0x888});
  f.sum = [switched](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t flags, uint32_t r) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 1);
      case 2:
        return d[2] + in.t + (e[0] >> 2) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 3) + (e[1] >> 3) +
               (switched(flags, r) ? (e[2] >> 2) + (e[2] >> 3) : e[2] >> 1);
    }
  };
  f.update = [switched](const int32_t* e, uint32_t flags, uint32_t r, const Io& in, Io& o) {
    o.E(-2) = in.c0;
    // The eighth of e[0] added here is the one that the sum of sub-pixel 3 lacks compared with the
    // filter above.
    o.E(-1) = in.c1 + (e[0] >> 3) + (switched(flags, r) ? (e[2] >> 2) + (e[2] >> 3) : e[2] >> 2);
    o.c0 = in.c2 + (e[2] >> 3) + (e[3] >> 2);
    o.c1 = (e[2] >> 3) + (e[3] >> 3);
    o.c2 = e[3] >> 3;
    o.t = (e[1] >> 2) + (e[3] >> 2);
    o.h = (e[1] >> 2) + (e[1] >> 3) + (e[3] >> 2);
  };
  Compare<kBodyHalf<false>, 7>(f, 7, "half R5");
  Compare<kBodySquare<false>, 6>(f, 5, "square R4");
  Compare<kBodyHalfOneBit, 7>(f, 7, "half 1-bit R4");
  // The sums and the update stay as they are; this body differs from the three above in the random
  // gate on its jitter.
  f.jitter = HistoryAnd({0x111, 0x222, 0x444, 0x888}, 6);
  Compare<kBodyHalf<true>, 7>(f, 7, "half 4-ink R5");
}

TEST(FilterRoutes, TheThirdAndBlockFilters) {
  PlainRange f;
  // Sub-pixel 0 looks at itself and its right neighbour over five blocks, sub-pixel 3 at itself
  // over five, and the middle two at themselves over three.
  f.jitter = HistoryOnly({0x33333, 0x222, 0x444, 0x88888});
  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 3);
      case 2:
        return d[2] + in.t + (e[0] >> 2) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 2) + (e[0] >> 3) + (e[1] >> 3) + (e[2] >> 2) + (e[2] >> 3);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0 + (e[2] >> 3);
    o.E(-1) = in.c1 + (e[3] >> 3);
    o.E(3) += e[3] >> 3;
    o.c0 = in.c2 + (e[2] >> 3) + (e[3] >> 3);
    o.c1 = (e[2] >> 2) + (e[3] >> 3);
    o.c2 = (e[3] >> 3) + (e[3] >> 4);
    o.t = (e[1] >> 2) + (e[3] >> 3) + (e[3] >> 4);
    o.h = (e[1] >> 2) + (e[1] >> 3) + (e[2] >> 3) + (e[3] >> 3);
  };
  Compare<kBodyHalf<false>, 5>(f, 7, "half R3");
  f.jitter = HistoryAnd({0x33333, 0x222, 0x444, 0x88888}, 6);
  Compare<kBodySquare<true>, 5>(f, 5, "square 4-ink R3");

  // Range R2 of the 2:1 screen: a block-level test, then the sub-pixels without a held test.
  f.jitter = HistoryOnly({0x333, 0x222, 0x444, 0x888});
  f.heldFires = false;
  f.randomBase = true;
  // Decides the whole block from one sum of the amounts and the incoming residuals. At or below
  // the base it spreads that sum and leaves the words and the history untouched; above it, it
  // writes nothing and the sub-pixels are decided one by one.
  f.pretest = [](const int32_t* d, const Io& in, uint32_t, int32_t base, Io& o) {
    const bool held = Held(in, 0) || Held(in, 1) || Held(in, 2) || Held(in, 3);
    // A held dot costs 4080 once, even when several of the four pixels hold one.
    const int32_t S = d[0] + d[1] + d[2] + d[3] + in.E(0) + in.E(1) + in.h + in.t - (held ? 4080 : 0);
    if (S > base) return false;
    o.E(-2) = in.c0;
    // The shares add up to the whole sum: for S = 400, E(-1) and h get 150 each, c0 and c2 get 50
    // each.
    o.E(-1) = in.c1 + (S >> 2) + (S >> 3);
    o.c0 = in.c2 + (S >> 3);
    o.c1 = 0;
    o.c2 = S >> 3;
    o.t = 0;
    o.h = (S >> 2) + (S >> 3);
    return true;
  };
  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 3);
      case 2:
        return d[2] + in.t + (e[0] >> 2) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 2) + (e[0] >> 3) + (e[1] >> 3) + (e[1] >> 4) + (e[2] >> 2) + (e[2] >> 3);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    // Reaches back beyond the cells that the pending values fill, so it adds to what is already
    // stored there.
    o.E(-4) += e[2] >> 3;
    o.E(-2) = in.c0 + (e[2] >> 3);
    o.E(-1) = in.c1 + (e[3] >> 3);
    o.E(3) += e[3] >> 3;
    o.c0 = in.c2 + (e[3] >> 3);
    o.c1 = (e[2] >> 2) + (e[3] >> 3);
    o.c2 = e[3] >> 3;
    o.t = (e[1] >> 3) + (e[1] >> 4) + (e[3] >> 2);
    o.h = (e[1] >> 2) + (e[1] >> 3) + (e[2] >> 3) + (e[3] >> 3);
  };
  Compare<kBodyHalf<false>, 4>(f, 7, "half R2");
}

// The 1:2 screen's own filters.
TEST(FilterRoutes, TheTallFilters) {
  PlainRange f;
  f.jitter = HistoryAnd({0x111, 0x222, 0x444, 0x888}, 6);
  f.heldFires = false;
  f.extra[0] = f.extra[1] = 1920;
  f.pretest = [](const int32_t* d, const Io& in, uint32_t, int32_t base, Io& o) {
    const bool held = Held(in, 0) || Held(in, 1) || Held(in, 2) || Held(in, 3);
    const int32_t S = d[0] + d[1] + d[2] + d[3] + in.E(0) + in.E(1) + in.h + in.t - (held ? 4080 : 0);
    if (S > base) return false;
    o.E(-2) = in.c0;
    o.E(-1) = in.c1 + (S >> 2);
    o.c0 = in.c2 + (S >> 2);
    o.c1 = S >> 3;
    o.c2 = S >> 3;
    o.t = 0;
    o.h = S >> 2;
    // This pretest does enter the block in the history, as one without dots. PlainRoute returns
    // right after it and would otherwise leave the history unshifted.
    o.history = in.history << 4;
    return true;
  };
  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2) + (e[0] >> 3);
      case 2:
        return d[2] + in.t + (e[0] >> 2) + (e[0] >> 3) + (e[1] >> 2);
      default:
        return d[3] + (e[0] >> 2) + (e[1] >> 2) + (e[2] >> 2);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0;
    o.E(-1) = in.c1 + (e[2] >> 2);
    o.c0 = in.c2 + (e[2] >> 2) + (e[3] >> 3);
    o.c1 = (e[2] >> 2) + (e[3] >> 2);
    o.c2 = e[3] >> 2;
    o.h = (e[1] >> 2) + (e[3] >> 3);
    o.t = (e[1] >> 2) + (e[3] >> 2);
  };
  Compare<kBodyTall, 3>(f, 4, "tall F1");

  // Clears the pretest, the 1920 extras and heldFires = false, which would otherwise carry over
  // into the filters below.
  f = PlainRange{};
  f.jitter = HistoryAnd({0x111, 0x222, 0x444, 0x888}, 6);
  f.sum = [](int s, const int32_t* e, const int32_t* d, const Io& in, uint32_t, uint32_t) {
    switch (s) {
      case 0:
        return S0(d, in);
      case 1:
        return d[1] + in.E(1) + (e[0] >> 2);
      case 2:
        return d[2] + in.t + (e[0] >> 1) + (e[1] >> 3);
      default:
        return d[3] + (e[0] >> 2) + (e[1] >> 1) + (e[2] >> 2);
    }
  };
  f.update = [](const int32_t* e, uint32_t, uint32_t, const Io& in, Io& o) {
    o.E(-2) = in.c0;
    o.E(-1) = in.c1 + (e[2] >> 2);
    o.c0 = in.c2 + (e[2] >> 2) + (e[2] >> 3) + (e[3] >> 3);
    o.c1 = (e[2] >> 3) + (e[3] >> 1);
    o.c2 = e[3] >> 3;
    o.h = (e[1] >> 2) + (e[3] >> 3);
    o.t = (e[1] >> 3) + (e[3] >> 3);
  };
  Compare<kBodyTall, 4>(f, 4, "tall F2");

  // The sums of F2 stay in force; from here on the gate and the update change.
  f.jitter = HistoryAnd({0x111, 0x222, 0x444, 0x888}, 0xC);
  f.update = [](const int32_t* e, uint32_t flags, uint32_t r, const Io& in, Io& o) {
    o.E(-2) = in.c0;
    o.E(-1) = in.c1 + (e[2] >> 2);
    o.c0 = in.c2 + (e[2] >> 2) + (e[2] >> 3) + (e[3] >> 2);
    int32_t q;
    // The last residual takes one of three ways, each handing it on whole together with the
    // quarter in c0 and the eighth in c2. Unfired, c1 gets 1/2 and t 1/8; fired, c1 gets 1/4, t
    // 1/4 and h 1/8; fired with both low bits of r zero, c1 gets 3/8 and t and h 1/8 each.
    if ((flags & 8) == 0) {
      q = e[3] >> 1;
      o.h = e[1] >> 2;
      o.t = (e[1] >> 3) + (e[3] >> 3);
    } else if ((r & 3) != 0) {
      q = e[3] >> 2;
      o.h = (e[1] >> 2) + (e[3] >> 3);
      o.t = (e[1] >> 3) + (e[3] >> 2);
    } else {
      q = (e[3] >> 2) + (e[3] >> 3);
      o.h = (e[1] >> 2) + (e[3] >> 3);
      o.t = (e[1] >> 3) + (e[3] >> 3);
    }
    o.c1 = (e[2] >> 3) + q;
    o.c2 = e[3] >> 3;
  };
  Compare<kBodyTall, 5>(f, 4, "tall F3 gated");
  // Same sums and update as the gated case, but the jitter looks back two blocks instead of three
  // and no longer depends on r. Cases 6 and 8 both have to match it.
  f.jitter = HistoryOnly({0x11, 0x22, 0x44, 0x88});
  Compare<kBodyTall, 6>(f, 4, "tall F3");
  Compare<kBodyTall, 8>(f, 4, "tall F3 darkest");
}

}  // namespace
}  // namespace korvane::imaging::diffusion
