// How the error of a 2x2 block is handed on.
//
// Every share of a residual is a sum of arithmetic right shifts, now and then shifted once more,
// never a fraction: (e >> 2) + (e >> 3) is not 3e / 8 for a negative or an odd e, and the dots
// depend on that rounding. The tables that use these types are written in the same notation as the
// formulas they come from, so a reader checks them at a glance; the walker evaluates them with
// every term unrolled at compile time.
#pragma once

#include <cstdint>
#include <utility>

namespace korvane::imaging::diffusion {

// Reaching a rule that cannot hold stops the compiler, since every table is a constant.
void TableMisuse();

// One term: residual `from` shifted right by `shift`, added (sign 1) or taken away (sign -1).
struct Term {
  int8_t from = 0;
  int8_t shift = 0;
  int8_t sign = 1;
};

inline constexpr int32_t kMaxTerms = 8;

// A sum of terms, shifted right by `post` once summed.
struct Share {
  Term terms[kMaxTerms]{};
  int8_t count = 0;
  int8_t post = 0;

  constexpr Share() = default;
  constexpr Share(Term t) : count(1) { terms[0] = t; }  // NOLINT: a term is a share of one term
};

// The four residuals of a block, e0 to e3; a spread of one sum calls it e.
struct Residual {
  int8_t index;
};
inline constexpr Residual e0{0}, e1{1}, e2{2}, e3{3};
inline constexpr Residual e = e0;

constexpr Term operator>>(Residual r, int k) {
  return {r.index, static_cast<int8_t>(k), 1};
}

constexpr Share operator+(Share s, Term t) {
  if (s.post != 0 || s.count == kMaxTerms) TableMisuse();
  s.terms[s.count++] = t;
  return s;
}
constexpr Share operator-(Share s, Term t) {
  t.sign = -1;
  return s + t;
}
constexpr Share operator>>(Share s, int k) {
  if (s.post != 0) TableMisuse();
  s.post = static_cast<int8_t>(k);
  return s;
}

// Whether a share reads only residuals below `limit` (a sub-pixel's sum sees only the earlier ones).
constexpr bool ReadsBelow(const Share& s, int limit) {
  for (int i = 0; i < s.count; ++i)
    if (s.terms[i].from >= limit) return false;
  return true;
}

// One cell of an error row, E[offset] relative to the block's left column, that a share is added
// to. Offset 0 is never a target (E[0] is what the block reads), so it ends a list.
struct Cell {
  int8_t offset = 0;
  Share share;
};

inline constexpr int32_t kMaxCells = 20;

// Where the error of a block goes, in the one pattern all bodies share: the next line pair's cell
// at x - 2 is written from the held c0, the one at x - 1 from c1, then c0, c1 and c2 take the cells
// at x, x + 1 and x + 2 (c0 on top of the old c2), t and h go to the next block's lower and upper
// left pixel, and the listed cells are increased in place.
struct Spread {
  Share below2;  // E[-2] := c0 + below2
  Share below1;  // E[-1] := c1 + below1
  Share c0;      // c0 := c2 + c0
  Share c1;      // c1 := c1
  Share c2;
  Share t;
  Share h;
  Cell cells[kMaxCells]{};
};

constexpr int CellCount(const Spread& s) {
  int n = 0;
  while (n < kMaxCells && s.cells[n].offset != 0) ++n;
  return n;
}

constexpr bool SameShare(const Share& a, const Share& b) {
  if (a.count != b.count || a.post != b.post) return false;
  for (int k = 0; k < a.count; ++k)
    if (a.terms[k].from != b.terms[k].from || a.terms[k].shift != b.terms[k].shift ||
        a.terms[k].sign != b.terms[k].sign)
      return false;
  return true;
}

constexpr bool SameCells(const Spread& a, const Spread& b) {
  if (CellCount(a) != CellCount(b)) return false;
  for (int i = 0; i < CellCount(a); ++i)
    if (a.cells[i].offset != b.cells[i].offset || !SameShare(a.cells[i].share, b.cells[i].share))
      return false;
  return true;
}

constexpr bool SameSpread(const Spread& a, const Spread& b) {
  return SameShare(a.below2, b.below2) && SameShare(a.below1, b.below1) && SameShare(a.c0, b.c0) &&
         SameShare(a.c1, b.c1) && SameShare(a.c2, b.c2) && SameShare(a.t, b.t) && SameShare(a.h, b.h) &&
         SameCells(a, b);
}

// A range filter: how each sub-pixel's sum takes in the residuals of the earlier ones, then where
// the four residuals go. S0 = d0 + E[0] + h, S1 = d1 + E[1] + s1, S2 = d2 + t + s2, S3 = d3 + s3.
struct RangeFilter {
  Share s1;
  Share s2;
  Share s3;
  Spread out;
};

// Some filters let a random bit move part of a residual elsewhere.
enum class Switch : uint8_t {
  kNone,
  kSub2AndR2,  // variant 1 when sub-pixel 2 fired and r & 2 is set
  kSub3ByR3,   // variant 1 when sub-pixel 3 fired and r & 3 is set, variant 2 when it fired alone
};

struct SwitchedFilter {
  Switch kind = Switch::kNone;
  RangeFilter variant[3]{};
};

constexpr SwitchedFilter Plain(const RangeFilter& f) {
  return {Switch::kNone, {f, f, f}};
}

// Sum of the share's terms over the residuals, each term shifted on its own.
template <Share S>
inline int32_t Eval(const int32_t (&r)[4]) {
  int32_t sum = 0;
  [&]<int... I>(std::integer_sequence<int, I...>) {
    ((sum += (S.terms[I].sign > 0 ? (r[S.terms[I].from] >> S.terms[I].shift)
                                  : -(r[S.terms[I].from] >> S.terms[I].shift))),
     ...);
  }
  (std::make_integer_sequence<int, S.count>{});
  return sum >> S.post;
}

// The weight a share gives residual `from`, in 1/2^20, ignoring the rounding of the shifts: what
// the tables are checked against (every filter hands on the whole of each residual).
constexpr int64_t WeightOf(const Share& s, int from) {
  int64_t w = 0;
  for (int i = 0; i < s.count; ++i)
    if (s.terms[i].from == from) w += s.terms[i].sign * (int64_t{1} << (20 - s.terms[i].shift));
  return w >> s.post;
}

constexpr int64_t WeightOf(const Spread& s, int from) {
  int64_t w = WeightOf(s.below2, from) + WeightOf(s.below1, from) + WeightOf(s.c0, from) +
              WeightOf(s.c1, from) + WeightOf(s.c2, from) + WeightOf(s.t, from) + WeightOf(s.h, from);
  for (int i = 0; i < CellCount(s); ++i) w += WeightOf(s.cells[i].share, from);
  return w;
}

// What residual `from` hands on in all: to the later sub-pixels' sums and through the spread.
constexpr int64_t WeightOf(const RangeFilter& f, int from) {
  return WeightOf(f.s1, from) + WeightOf(f.s2, from) + WeightOf(f.s3, from) + WeightOf(f.out, from);
}

inline constexpr int64_t kWholeResidual = int64_t{1} << 20;

}  // namespace korvane::imaging::diffusion
