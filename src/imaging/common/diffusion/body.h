// What a diffusion body is made of: a table of cases by block sum, read by the one block walker.
//
// Each stage of a block (the medium dots, then the small dots; the 1-bit screens have one stage)
// sums its four dot amounts into P and takes the case P falls in: a light case places at most one
// dot for the whole block, a range case decides the four pixels one by one through a range filter,
// and the empty and full blocks pass their error on. What tells the screens apart is all data.
#pragma once

#include <cstdint>

#include "imaging/common/diffusion/shares.h"

namespace korvane::imaging::diffusion {

inline constexpr int32_t kOneDot = 4080;
inline constexpr int32_t kFullSum = 4 * kOneDot;
inline constexpr int32_t kLastRangeSum = kFullSum - 1;

enum class CaseKind : uint8_t { kLight, kRange };

// When a sub-pixel's threshold is raised by the jitter J: a dot at the same place in the last few
// blocks (history & mask), and perhaps some random bits as well.
enum class Gate : uint8_t {
  kHistory,            // history & mask
  kHistoryAndR6,       // history & mask, and r & 6
  kHistoryAndRC,       // history & mask, and r & 0xC
  kHistoryOrR14Clear,  // history & mask, or r & 14 all clear
};

// A block-level test before the sub-pixels of a range.
enum class Pretest : uint8_t {
  kNone,
  kBlock,  // no dot: the pass-on spread of S, history kept
  kUnit,   // no dot: the case's own spread of S, history moves on by one empty block
};

// Per stage (medium, small): whether a dot already at a position (its medium bit set) counts.
struct StageRule {
  bool subtractHeld[2] = {false, false};  // the block's sum loses one dot when it holds one
  bool orIfFree[2] = {false, false};      // a new dot is ORed only where none is held
};

struct Case {
  int32_t upTo = 0;  // the case holds block sums up to this one, from the previous case's upTo + 1
  CaseKind kind = CaseKind::kLight;
  StageRule rule;
  // Light: the dot's spread, and the spread when the dot lands at the top left pixel.
  const Spread* spread = nullptr;
  const Spread* spreadAtTopLeft = nullptr;
  // Range.
  const SwitchedFilter* filter = nullptr;
  uint32_t mask[4] = {};
  Gate gate[4] = {};
  bool heldFires = true;    // a held position fires without a compare (and gets no new code)
  bool randomBase = false;  // the threshold of the test and the sub-pixels has 4 (r & 15) added
  Pretest pretest = Pretest::kNone;
  const Spread* pretestSpread = nullptr;  // kUnit's spread when no dot is placed
  int32_t extra[4] = {};                  // added to a sub-pixel's threshold when r & extraBits is set
  uint32_t extraBits[4] = {};
};

inline constexpr int32_t kMaxCases = 16;

struct Body {
  int32_t outBit = 2;
  int32_t idleCount = 0;     // empty blocks over which error still moves on
  bool drawAtStart = false;  // randomWord starts with a draw instead of empty
  const Spread* passOn = nullptr;
  bool fullOrIfFree[2] = {false, false};
  Case cases[kMaxCases]{};  // by rising upTo; the first with upTo 0 ends the list
  bool placesDots = true;   // false: the member that only emits its pending words
};

constexpr int CaseCount(const Body& b) {
  int n = 0;
  while (n < kMaxCases && b.cases[n].upTo != 0) ++n;
  return n;
}

// The cases must rise, the last ending just below the full block.
constexpr bool CasesRise(const Body& b) {
  const int n = CaseCount(b);
  for (int i = 1; i < n; ++i)
    if (b.cases[i].upTo <= b.cases[i - 1].upTo) return false;
  return !b.placesDots || (n > 0 && b.cases[n - 1].upTo == kLastRangeSum);
}

// Shorthands for the tables.
inline constexpr Gate kH = Gate::kHistory;
inline constexpr Gate kH6 = Gate::kHistoryAndR6;
inline constexpr Gate kHC = Gate::kHistoryAndRC;
inline constexpr Gate kH14 = Gate::kHistoryOrR14Clear;

constexpr Case Light(int32_t upTo, StageRule rule, const Spread& spread, const Spread& atTopLeft) {
  Case c;
  c.upTo = upTo;
  c.kind = CaseKind::kLight;
  c.rule = rule;
  c.spread = &spread;
  c.spreadAtTopLeft = &atTopLeft;
  return c;
}
constexpr Case Light(int32_t upTo, StageRule rule, const Spread& spread) {
  return Light(upTo, rule, spread, spread);
}

struct Masks {
  uint32_t m[4];
};
struct Gates {
  Gate g[4];
};

// The usual range: a held position fires as it is, the others against the curve and the jitter.
constexpr Case Range(int32_t upTo, const SwitchedFilter& filter, Masks masks, Gates gates) {
  Case c;
  c.upTo = upTo;
  c.kind = CaseKind::kRange;
  c.filter = &filter;
  for (int s = 0; s < 4; ++s) {
    c.mask[s] = masks.m[s];
    c.gate[s] = gates.g[s];
  }
  return c;
}
constexpr Case Range(int32_t upTo, const SwitchedFilter& filter, Masks masks, Gate gate) {
  return Range(upTo, filter, masks, Gates{{gate, gate, gate, gate}});
}

// A range behind a block-level test: held positions are compared like free ones.
constexpr Case TestedRange(Case c, Pretest pretest, StageRule rule, bool randomBase) {
  c.pretest = pretest;
  c.rule = rule;
  c.heldFires = false;
  c.randomBase = randomBase;
  return c;
}

}  // namespace korvane::imaging::diffusion
