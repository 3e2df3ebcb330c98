// One stage of one block: the medium or the small dots of a 2x2 block (the 1-bit screens have
// the one stage), decided by the case of its block sum.
//
// Diffusion is most of a colour page's time, and whether a pixel fires is as good as a coin toss
// in the mid tones, so the per-pixel decisions are masks, not branches: a compare gives 0 or -1,
// and the code, the residual and the history flag are all taken through it (the jitter is added
// by a select, which compiles to a conditional move). What is left to branch
// on (the case of the block sum, an empty run, a light block's one dot) follows the picture and is
// predicted well.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "imaging/common/diffusion/body.h"

namespace korvane::imaging::diffusion {

// Errors never grow anywhere near this in a picture; the bound only keeps broken dot tables from
// driving the sums past what a signed 32-bit cell holds.
inline constexpr int32_t kErrorBound = 1 << 22;

// A value inside the range takes one unsigned compare and a branch that is never taken in a
// picture, which costs less than the two conditional moves of a clamp on every sum.
[[gnu::always_inline]] inline int32_t Bounded(int32_t v) {
  if (static_cast<uint32_t>(v) + static_cast<uint32_t>(kErrorBound) > 2u * static_cast<uint32_t>(kErrorBound))
      [[unlikely]] {
    return std::clamp(v, -kErrorBound, kErrorBound);
  }
  return v;
}

// An index clamped to 0 to last, with the same branch for the index that is already inside.
[[gnu::always_inline]] inline int32_t ClampedIndex(int32_t i, int32_t last) {
  if (static_cast<uint32_t>(i) > static_cast<uint32_t>(last)) [[unlikely]] {
    return std::clamp(i, 0, last);
  }
  return i;
}

// 0 or -1, to take a value through.
[[gnu::always_inline]] inline int32_t MaskOf(bool b) {
  return -static_cast<int32_t>(b);
}

// The running state of one stage across the blocks of a call.
struct StageState {
  int32_t h = 0;   // error for the next block's top left pixel
  int32_t t = 0;   // for its bottom left pixel
  int32_t c0 = 0;  // collected for the next line pair at x, x + 1, x + 2 of the block just done
  int32_t c1 = 0;
  int32_t c2 = 0;
  int32_t idle = 0;      // empty blocks over which error still moves on
  uint32_t history = 0;  // fired flags, four a block, the last block in the low nibble
};

// Where a stage's codes go in the block's two words (top row, bottom row): the code positions of
// the block's left and right pixel, the stage's own code, and the bit that marks a position as
// holding a dot already (the medium bit of a 2-bit code, set by a large or a medium dot; none in a
// 1-bit screen). A position is read when it is decided: a stage sets codes only at its own
// positions, so what the block's earlier decisions placed never changes what a later one reads.
struct BlockCodes {
  uint32_t shift[2];
  uint32_t code;
  uint32_t heldBit;

  uint32_t Code(int s) const { return code << shift[s & 1]; }
  // 0 or -1.
  int32_t Held(const uint32_t (&word)[2], int s) const {
    return MaskOf((word[s >> 1] & (heldBit << shift[s & 1])) != 0);
  }
  bool HeldHasCode() const { return (code & ~heldBit) == 0; }
  int32_t BlockHeld(const uint32_t (&word)[2]) const {
    const uint32_t positions = (heldBit << shift[0]) | (heldBit << shift[1]);
    return MaskOf(((word[0] | word[1]) & positions) != 0);
  }
};

// Compile-time loop: f(integral_constant<int, 0>) ... f(integral_constant<int, N - 1>).
template <int N, class F>
[[gnu::always_inline]] inline void Unroll(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) {
    (f(std::integral_constant<int, I>{}), ...);
  }
  (std::make_integer_sequence<int, N>{});
}

// Where one spread of a sum, or the four residuals of a filter, go.
struct Targets {
  int32_t below2, below1, c0, c1, c2, t, h;
};

template <Spread S>
[[gnu::always_inline]] inline Targets EvalTargets(const int32_t (&r)[4]) {
  return {Eval<S.below2>(r), Eval<S.below1>(r), Eval<S.c0>(r), Eval<S.c1>(r),
          Eval<S.c2>(r),     Eval<S.t>(r),      Eval<S.h>(r)};
}

template <Spread S>
constexpr bool CellsAreSafe() {
  for (int i = 0; i < CellCount(S); ++i)
    if (S.cells[i].offset >= -2 && S.cells[i].offset <= 2) return false;
  return true;
}

template <Spread S>
[[gnu::always_inline]] inline void Commit(StageState& st, int32_t* E, const Targets& v,
                                          const int32_t (&r)[4]) {
  static_assert(CellsAreSafe<S>(), "a spread adds only to cells the block neither reads nor sets");
  E[-2] = st.c0 + v.below2;
  E[-1] = st.c1 + v.below1;
  st.c0 = st.c2 + v.c0;
  st.c1 = v.c1;
  st.c2 = v.c2;
  st.t = v.t;
  st.h = v.h;
  Unroll<CellCount(S)>([&](auto k) __attribute__((always_inline)) {
    E[S.cells[k].offset] += Eval<S.cells[k].share>(r);
  });
}

template <Spread S>
[[gnu::always_inline]] inline void Spend(StageState& st, int32_t* E, int32_t sum) {
  const int32_t r[4] = {sum, 0, 0, 0};
  Commit<S>(st, E, EvalTargets<S>(r), r);
}

[[gnu::always_inline]] inline int32_t Pick(int32_t a, int32_t b, int32_t takeB) {
  return a ^ ((a ^ b) & takeB);
}

[[gnu::always_inline]] inline Targets Pick(const Targets& a, const Targets& b, int32_t takeB) {
  return {Pick(a.below2, b.below2, takeB),
          Pick(a.below1, b.below1, takeB),
          Pick(a.c0, b.c0, takeB),
          Pick(a.c1, b.c1, takeB),
          Pick(a.c2, b.c2, takeB),
          Pick(a.t, b.t, takeB),
          Pick(a.h, b.h, takeB)};
}

template <int32_t N, Spread PassOn>
[[gnu::always_inline]] inline void IdleStep(StageState& st, int32_t* E) {
  if (st.idle != 0) {
    --st.idle;
    Spend<PassOn>(st, E, Bounded(E[0] + E[1] + st.h + st.t));
  } else {
    E[-2] = 0;
    E[-1] = 0;
    st.c0 = 0;
    st.c2 = 0;
    st.h = 0;
  }
}

template <Gate G>
[[gnu::always_inline]] inline bool GateOpen(uint32_t history, uint32_t mask, uint32_t r) {
  const bool recent = (history & mask) != 0;
  if constexpr (G == Gate::kHistory) return recent;
  if constexpr (G == Gate::kHistoryAndR6) return recent & ((r & 6u) != 0);
  if constexpr (G == Gate::kHistoryAndRC) return recent & ((r & 0xCu) != 0);
  if constexpr (G == Gate::kHistoryOrR14Clear) return recent | ((r & 14u) == 0);
}

// What a light block reads and leaves: the stage's state and the block's two words.
struct LightWalk {
  StageState st;
  uint32_t word[2];
};

// A light block: at most one dot, at the position the random word names. Kept out of line: its
// spreads are long and it runs in the highlights only, where the case hardly changes. It takes the
// walk's state by value and hands it back (LightCase below), so that no address of that state
// leaves the walk and the compiler may keep it in registers for the other cases.
template <const Body& B, int I, int Stage>
[[gnu::noinline]] LightWalk LightBlock(LightWalk walk, int32_t* E, int32_t P, int32_t T, uint32_t r,
                                       const BlockCodes bc) {
  StageState& st = walk.st;
  uint32_t(&word)[2] = walk.word;
  constexpr Case C = B.cases[I];
  int32_t S = P + E[0] + E[1] + st.h + st.t;
  if constexpr (C.rule.subtractHeld[Stage]) S -= kOneDot & bc.BlockHeld(word);
  S = Bounded(S);
  if (S > T + 4 * static_cast<int32_t>(r & 15u)) {
    const int pos = static_cast<int>(r & 3u);
    uint32_t code = bc.Code(pos);
    const uint32_t top = static_cast<uint32_t>(MaskOf(pos < 2));
    if constexpr (C.rule.orIfFree[Stage]) code &= ~static_cast<uint32_t>(bc.Held(word, pos));
    word[0] |= code & top;
    word[1] |= code & ~top;
    if constexpr (SameSpread(*C.spread, *C.spreadAtTopLeft)) {
      Spend<*C.spread>(st, E, S - kOneDot);
    } else if (pos == 0) {
      Spend<*C.spreadAtTopLeft>(st, E, S - kOneDot);
    } else {
      Spend<*C.spread>(st, E, S - kOneDot);
    }
  } else {
    Spend<*B.passOn>(st, E, S);
  }
  st.idle = B.idleCount;
  return walk;
}

template <const Body& B, int I, int Stage>
[[gnu::always_inline]] inline void LightCase(StageState& st, int32_t* E, int32_t P, int32_t T, uint32_t r,
                                             uint32_t (&word)[2], const BlockCodes& bc) {
  const LightWalk walk = LightBlock<B, I, Stage>({st, {word[0], word[1]}}, E, P, T, r, bc);
  st = walk.st;
  word[0] = walk.word[0];
  word[1] = walk.word[1];
}

// A range: the four sub-pixels one by one through the range's filter.
template <const Body& B, int I, int Stage>
[[gnu::always_inline]] inline void RangeCase(StageState& st, int32_t* E, const int32_t (&d)[4], int32_t P,
                                             int32_t T, uint32_t r, uint32_t (&word)[2],
                                             const BlockCodes& bc) {
  constexpr Case C = B.cases[I];
  constexpr SwitchedFilter F = *C.filter;
  constexpr RangeFilter F0 = F.variant[0];
  static_assert(ReadsBelow(F0.s1, 1) && ReadsBelow(F0.s2, 2) && ReadsBelow(F0.s3, 3) &&
                ReadsBelow(F.variant[1].s3, 3));
  static_assert(SameCells(F0.out, F.variant[1].out) && SameCells(F0.out, F.variant[2].out));

  int32_t base = T;
  if constexpr (C.randomBase) base += 4 * static_cast<int32_t>(r & 15u);
  if constexpr (C.pretest != Pretest::kNone) {
    int32_t S = P + E[0] + E[1] + st.h + st.t;
    if constexpr (C.rule.subtractHeld[Stage]) S -= kOneDot & bc.BlockHeld(word);
    S = Bounded(S);
    if (S <= base) {
      if constexpr (C.pretest == Pretest::kBlock) {
        Spend<*B.passOn>(st, E, S);
      } else {
        Spend<*C.pretestSpread>(st, E, S);
        st.history <<= 4;
      }
      st.idle = B.idleCount;
      return;
    }
  }

  const int32_t jitter = 192 + 32 * static_cast<int32_t>(r & 31u);
  int32_t res[4] = {0, 0, 0, 0};
  uint32_t flags = 0;
  auto decide = [&](auto sub, int32_t S) __attribute__((always_inline)) {
    constexpr int s = decltype(sub)::value;
    int32_t threshold = base + (GateOpen<C.gate[s]>(st.history, C.mask[s], r) ? jitter : 0);
    if constexpr (C.extra[s] != 0) threshold += C.extra[s] & MaskOf((r & C.extraBits[s]) != 0);
    const int32_t held = bc.Held(word, s);
    const int32_t compared = MaskOf(S > threshold);
    const int32_t fired = C.heldFires ? (held | compared) : compared;
    // A code that a held position has already (a medium dot where a large one is) may go to every
    // position that fired; otherwise only free positions take it.
    const int32_t ored = bc.HeldHasCode()                          ? compared
                         : (C.heldFires || C.rule.orIfFree[Stage]) ? (fired & ~held)
                                                                   : fired;
    word[s >> 1] |= bc.Code(s) & static_cast<uint32_t>(ored);
    res[s] = S - (kOneDot & fired);
    flags |= static_cast<uint32_t>(fired) & (1u << s);
  };
  decide(std::integral_constant<int, 0>{}, Bounded(d[0] + E[0] + st.h));
  decide(std::integral_constant<int, 1>{}, Bounded(d[1] + E[1] + Eval<F0.s1>(res)));
  decide(std::integral_constant<int, 2>{}, Bounded(d[2] + st.t + Eval<F0.s2>(res)));
  int32_t S3 = d[3] + Eval<F0.s3>(res);
  int32_t takeFirst = 0;   // variant 1 of a switched filter
  int32_t takeSecond = 0;  // variant 2
  if constexpr (F.kind == Switch::kSub2AndR2) {
    takeFirst = MaskOf(((flags & 4u) != 0) & ((r & 2u) != 0));
    S3 = Pick(S3, d[3] + Eval<F.variant[1].s3>(res), takeFirst);
  }
  decide(std::integral_constant<int, 3>{}, Bounded(S3));
  if constexpr (F.kind == Switch::kSub3ByR3) {
    const bool fired3 = (flags & 8u) != 0;
    takeFirst = MaskOf(fired3 & ((r & 3u) != 0));
    takeSecond = MaskOf(fired3 & ((r & 3u) == 0));
  }

  Targets v = EvalTargets<F0.out>(res);
  if constexpr (F.kind != Switch::kNone) v = Pick(v, EvalTargets<F.variant[1].out>(res), takeFirst);
  if constexpr (F.kind == Switch::kSub3ByR3) v = Pick(v, EvalTargets<F.variant[2].out>(res), takeSecond);
  Commit<F0.out>(st, E, v, res);
  st.history = (st.history << 4) | flags;
  st.idle = B.idleCount;
}

// Picks the case of a block sum between the empty and the full block. The sums come in steps of
// 64 (the curve's own steps), and no two case bounds share a step, so a table by step gives the
// case of the step's first sum and one compare with that case's bound finds any bound inside it.
template <const Body& B>
struct CaseSteps {
  static constexpr int kSteps = (kLastRangeSum - 1) / 64 + 1;

  static constexpr bool BoundsApart() {
    for (int i = 1; i < CaseCount(B); ++i)
      if (B.cases[i].upTo - B.cases[i - 1].upTo < 64) return false;
    return CaseCount(B) > 0;
  }

  struct Table {
    uint8_t first[kSteps];
    int32_t upTo[kMaxCases];
  };

  static constexpr Table Build() {
    Table t{};
    // The last case takes every larger sum, even one that broken dot tables might give.
    for (int i = 0; i < kMaxCases; ++i) t.upTo[i] = i + 1 < CaseCount(B) ? B.cases[i].upTo : INT32_MAX;
    for (int k = 0; k < kSteps; ++k) {
      const int32_t P = 64 * k + 1;
      int index = 0;
      while (index + 1 < CaseCount(B) && P > B.cases[index].upTo) ++index;
      t.first[k] = static_cast<uint8_t>(index);
    }
    return t;
  }

  static constexpr Table kTable = Build();
};

template <const Body& B>
[[gnu::always_inline]] inline int CaseOf(int32_t P) {
  if constexpr (CaseSteps<B>::BoundsApart()) {
    const int32_t step = ClampedIndex((P - 1) >> 6, CaseSteps<B>::kSteps - 1);
    const int index = CaseSteps<B>::kTable.first[step];
    return index + static_cast<int>(P > CaseSteps<B>::kTable.upTo[index]);
  } else {
    int index = 0;
    Unroll<CaseCount(B) - 1>([&](auto i) __attribute__((always_inline)) {
      index += static_cast<int>(P > B.cases[i].upTo);
    });
    return index;
  }
}

template <int N, class F>
[[gnu::always_inline]] inline void Dispatch(int index, F&& f) {
  static_assert(N <= 16);
  auto call = [&](auto i) __attribute__((always_inline)) {
    if constexpr (decltype(i)::value < N) f(i);
  };
  switch (index) {
    case 0:
      call(std::integral_constant<int, 0>{});
      break;
    case 1:
      call(std::integral_constant<int, 1>{});
      break;
    case 2:
      call(std::integral_constant<int, 2>{});
      break;
    case 3:
      call(std::integral_constant<int, 3>{});
      break;
    case 4:
      call(std::integral_constant<int, 4>{});
      break;
    case 5:
      call(std::integral_constant<int, 5>{});
      break;
    case 6:
      call(std::integral_constant<int, 6>{});
      break;
    case 7:
      call(std::integral_constant<int, 7>{});
      break;
    case 8:
      call(std::integral_constant<int, 8>{});
      break;
    case 9:
      call(std::integral_constant<int, 9>{});
      break;
    case 10:
      call(std::integral_constant<int, 10>{});
      break;
    case 11:
      call(std::integral_constant<int, 11>{});
      break;
    case 12:
      call(std::integral_constant<int, 12>{});
      break;
    case 13:
      call(std::integral_constant<int, 13>{});
      break;
    case 14:
      call(std::integral_constant<int, 14>{});
      break;
    default:
      call(std::integral_constant<int, 15>{});
      break;
  }
}

// One stage of a non-empty block, after its random word has moved on: P = 0 is the idle step,
// P = 16320 the full block, and every other sum the case it falls in.
template <const Body& B, int Stage>
[[gnu::always_inline]] inline void RunStage(StageState& st, int32_t* E, const int32_t (&d)[4], uint32_t r,
                                            const int32_t* curve, uint32_t (&word)[2], const BlockCodes& bc) {
  const int32_t P = d[0] + d[1] + d[2] + d[3];
  if (P == 0) {
    IdleStep<B.idleCount, *B.passOn>(st, E);
    return;
  }
  if (P == kFullSum) {
    Unroll<4>([&](auto sub) __attribute__((always_inline)) {
      constexpr int s = decltype(sub)::value;
      uint32_t code = bc.Code(s);
      if constexpr (B.fullOrIfFree[Stage]) code &= ~static_cast<uint32_t>(bc.Held(word, s));
      word[s >> 1] |= code;
    });
    Spend<*B.passOn>(st, E, Bounded(E[0] + E[1] + st.h + st.t));
    st.idle = B.idleCount;
    return;
  }
  // Dot amounts outside 0 to 4080 would index past the curve; valid sums never reach the clamp.
  const int32_t T = curve[ClampedIndex(P >> 6, 255)];
  Dispatch<CaseCount(B)>(
      CaseOf<B>(P), [&](auto i) __attribute__((always_inline)) {
        constexpr int kCase = decltype(i)::value;
        if constexpr (B.cases[kCase].kind == CaseKind::kLight) {
          LightCase<B, kCase, Stage>(st, E, P, T, r, word, bc);
        } else {
          RangeCase<B, kCase, Stage>(st, E, d, P, T, r, word, bc);
        }
      });
}

}  // namespace korvane::imaging::diffusion
