// Spreads of one sum: what a block hands on when it is empty, full, or so light that it places at
// most one dot.
//
// A light block is diffused as one unit: one dot or none for the four pixels. What is left of the
// sum has to reach far, since the next dot of a highlight is many blocks away; the lighter the
// block, the wider its spread, so that highlight dots neither clump nor line up.
#pragma once

#include "imaging/common/diffusion/shares.h"

namespace korvane::imaging::diffusion {

// The tables name only the targets they use; every other one is an empty share.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// What passes over empty and full blocks, and over light blocks that place nothing, by screen.
inline constexpr Spread kPassOnWide = {.below2 = (e >> 3) + (e >> 4),
                                       .c0 = e >> 3,
                                       .c2 = e >> 3,
                                       .h = (e >> 3) + (e >> 4),
                                       .cells = {{-4, (e >> 3) + (e >> 4)}, {4, (e >> 3) + (e >> 4)}}};
// The weights are 3/8, 1/8, 1/8 and 3/8, a whole residual. Each shift rounds down, so the parts of
// e = 100 are 37, 12, 12 and 37, which add up to 98, while e = -1 hands on -6. With plus signs
// only, the total is never above e. Merging the two shifts of a 3/8 share would change these
// numbers.
inline constexpr Spread kPassOnHalf = {
    .below1 = (e >> 2) + (e >> 3), .c0 = e >> 3, .c2 = e >> 3, .h = (e >> 2) + (e >> 3)};
// Four equal quarters: e = 4080 gives 1020 to each target. The unset c1 and t are empty shares
// that evaluate to 0, and since the held c1 is assigned rather than added to, leaving it out
// clears it. Tables keep these spreads by pointer, so each must remain an object at namespace
// scope.
inline constexpr Spread kPassOnSquare = {.below1 = e >> 2, .c0 = e >> 2, .c2 = e >> 2, .h = e >> 2};
// Seven eighths go to the next line pair and only h stays on the current one: e = 800 puts 200 at
// x - 1, 400 at x, 100 at x + 2 and 100 in h. As in every spread of one sum, e is residual 0, so a
// term on e1, e2 or e3 has no place here.
inline constexpr Spread kPassOnTall = {.below1 = e >> 2, .c0 = e >> 1, .c2 = e >> 3, .h = e >> 3};

// The 4:1 screen's one dot, by block sum: up to 64, 128, 192, 256, 320, 448 and 640. The last
// hands on 63/64 of the residual; that is how the screen was tuned, and the dots depend on it.
inline constexpr Spread kWideDot64 = {.below1 = e >> 4,
                                      .c0 = e >> 4,
                                      .c1 = (e >> 4) - (e >> 6),
                                      .c2 = e >> 4,
                                      .t = (e >> 4) - (e >> 6),
                                      .h = e >> 4,
                                      .cells = {{-17, e >> 5},
                                                {-15, e >> 5},
                                                {-13, e >> 5},
                                                {-11, ((e >> 3) + (e >> 5)) >> 2},
                                                {-9, ((e >> 3) + (e >> 5)) >> 2},
                                                {-7, (e >> 5) + (e >> 6)},
                                                {-5, (e >> 5) + (e >> 6)},
                                                {-3, (e >> 5) + (e >> 6)},
                                                {4, e >> 4},
                                                {6, e >> 4},
                                                {8, (e >> 5) + (e >> 6)},
                                                {10, ((e >> 3) + (e >> 5)) >> 2},
                                                {12, ((e >> 3) + (e >> 5)) >> 2},
                                                {14, e >> 5},
                                                {16, e >> 5},
                                                {18, e >> 5}}};
// In 64ths, the six near targets take 24, the cells behind 19 and the cells ahead 21. Small
// residuals fade quickly because each share rounds down alone: e = 64 is handed on whole, but e =
// 63 gives 18 + 7 + 11 = 36, and the other 27 are dropped.
inline constexpr Spread kWideDot128 = {.below1 = e >> 4,
                                       .c0 = e >> 4,
                                       .c1 = e >> 4,
                                       .c2 = e >> 4,
                                       .t = e >> 4,
                                       .h = e >> 4,
                                       .cells = {{-15, e >> 5},
                                                 {-13, e >> 5},
                                                 {-11, (e >> 5) + (e >> 6)},
                                                 {-9, (e >> 5) + (e >> 6)},
                                                 {-7, (e >> 5) + (e >> 6)},
                                                 {-5, (e >> 5) + (e >> 6)},
                                                 {-3, (e >> 5) + (e >> 6)},
                                                 {4, e >> 4},
                                                 {6, e >> 4},
                                                 {8, (e >> 5) + (e >> 6)},
                                                 {10, (e >> 5) + (e >> 6)},
                                                 {12, (e >> 5) + (e >> 6)},
                                                 {14, e >> 5},
                                                 {16, e >> 5}}};
// Against kWideDot128 the cells at -15 and 16 are gone, and their weight moves ahead: 17/64 now
// lies behind the block and 23/64 in front. Negative offsets are columns the current line pair has
// already passed, so error put there waits for the next pair.
inline constexpr Spread kWideDot192 = {.below1 = e >> 4,
                                       .c0 = e >> 4,
                                       .c1 = e >> 4,
                                       .c2 = e >> 4,
                                       .t = e >> 4,
                                       .h = e >> 4,
                                       .cells = {{-13, e >> 5},
                                                 {-11, (e >> 5) + (e >> 6)},
                                                 {-9, (e >> 5) + (e >> 6)},
                                                 {-7, (e >> 5) + (e >> 6)},
                                                 {-5, (e >> 5) + (e >> 6)},
                                                 {-3, (e >> 5) + (e >> 6)},
                                                 {4, (e >> 4) + (e >> 6)},
                                                 {6, (e >> 4) + (e >> 6)},
                                                 {8, e >> 4},
                                                 {10, e >> 4},
                                                 {12, (e >> 5) + (e >> 6)},
                                                 {14, e >> 5}}};
// In 128ths, 48 go to the near targets, 32 behind and 48 ahead. The share at -11 is summed first
// and halved afterwards, which is not the same as shifting each term once more: e = 80 gives (5 +
// 1) >> 1 = 3, while (e >> 5) + (e >> 7) would give 2.
inline constexpr Spread kWideDot256 = {.below1 = e >> 4,
                                       .c0 = e >> 4,
                                       .c1 = e >> 4,
                                       .c2 = e >> 4,
                                       .t = e >> 4,
                                       .h = e >> 4,
                                       .cells = {{-11, ((e >> 4) + (e >> 6)) >> 1},
                                                 {-9, (e >> 4) - (e >> 6)},
                                                 {-7, (e >> 4) - (e >> 6)},
                                                 {-5, (e >> 4) - (e >> 7)},
                                                 {-3, e >> 4},
                                                 {4, (e >> 4) + (e >> 5)},
                                                 {6, (e >> 4) + (e >> 6) + (e >> 7)},
                                                 {8, (e >> 4) + (e >> 6)},
                                                 {10, e >> 4},
                                                 {12, (e >> 4) - (e >> 7)}}};
// A minus sign applies after the shift, so the term taken away is also rounded down first. For h,
// e = 100 gives 12 - 1 = 11 and e = -100 gives -13 + 2 = -11. The weights in 128ths are 56 near,
// 30 behind and 42 ahead, again the whole residual.
inline constexpr Spread kWideDot320 = {.below1 = e >> 4,
                                       .c0 = (e >> 4) + (e >> 6),
                                       .c1 = e >> 4,
                                       .c2 = e >> 4,
                                       .t = e >> 4,
                                       .h = (e >> 3) - (e >> 6),
                                       .cells = {{-9, (e >> 4) - (e >> 6)},
                                                 {-7, (e >> 4) - (e >> 7)},
                                                 {-5, e >> 4},
                                                 {-3, (e >> 4) + (e >> 7)},
                                                 {4, (e >> 4) + (e >> 5)},
                                                 {6, (e >> 4) + (e >> 5)},
                                                 {8, (e >> 4) + (e >> 6)},
                                                 {10, e >> 4}}};
// More than half the weight, 34/64, now stays with the near targets, against 9/64 behind and 21/64
// ahead. The order of terms and cells makes no difference to the sums, but SameSpread compares
// them position by position, so a reordered copy counts as a different spread.
inline constexpr Spread kWideDot448 = {.below1 = (e >> 4) + (e >> 6),
                                       .c0 = (e >> 4) + (e >> 5),
                                       .c1 = (e >> 4) + (e >> 6),
                                       .c2 = (e >> 4) + (e >> 6),
                                       .t = (e >> 4) + (e >> 6),
                                       .h = e >> 3,
                                       .cells = {{-7, e >> 5},
                                                 {-5, (e >> 4) - (e >> 6)},
                                                 {-3, e >> 4},
                                                 {4, (e >> 3) + (e >> 6)},
                                                 {6, (e >> 3) - (e >> 6)},
                                                 {8, (e >> 4) + (e >> 6)}}};
// In 64ths the shares are 35 near, 6 behind and 22 ahead, 63 in all. For e = 640 that is 350 + 60
// + 220 = 630, so 10 are dropped even though no shift rounds. WeightOf therefore gives 1032192
// here, not kWholeResidual, and a check of the weights has to allow for it.
inline constexpr Spread kWideDot640 = {
    .below1 = (e >> 4) + (e >> 5),
    .c0 = (e >> 4) + (e >> 6),
    .c1 = (e >> 4) + (e >> 6),
    .c2 = (e >> 4) + (e >> 6),
    .t = (e >> 4) + (e >> 6),
    .h = (e >> 3) + (e >> 6),
    .cells = {{-5, e >> 5}, {-3, e >> 4}, {4, (e >> 3) + (e >> 5)}, {6, e >> 3}, {8, e >> 4}}};

// The 2:1 screens' one dot (2 bits and 1 bit alike), by block sum: up to 64, 128, 320, 576.
inline constexpr Spread kHalfDot64 = {.below1 = e >> 4,
                                      .c0 = e >> 4,
                                      .c2 = e >> 4,
                                      .h = e >> 4,
                                      .cells = {{-11, e >> 4},
                                                {-9, e >> 4},
                                                {-7, e >> 4},
                                                {-5, e >> 4},
                                                {-3, e >> 4},
                                                {4, e >> 4},
                                                {6, e >> 4},
                                                {8, e >> 4},
                                                {10, e >> 4},
                                                {12, e >> 4},
                                                {14, e >> 4},
                                                {16, e >> 4}}};
// Sixteen shares of one sixteenth: compared with kHalfDot64, the cells at 14 and 16 give way to c1
// and t. With every share the same shift, rounding is at its plainest: e from 0 to 15 hands on
// nothing, and e = -1 hands on -16.
inline constexpr Spread kHalfDot128 = {.below1 = e >> 4,
                                       .c0 = e >> 4,
                                       .c1 = e >> 4,
                                       .c2 = e >> 4,
                                       .t = e >> 4,
                                       .h = e >> 4,
                                       .cells = {{-11, e >> 4},
                                                 {-9, e >> 4},
                                                 {-7, e >> 4},
                                                 {-5, e >> 4},
                                                 {-3, e >> 4},
                                                 {4, e >> 4},
                                                 {6, e >> 4},
                                                 {8, e >> 4},
                                                 {10, e >> 4},
                                                 {12, e >> 4}}};
// Half the residual goes to the six near targets and half to the listed cells. With e = 320,
// below1, h and the cells at -5 and 4 get 40 each and the other eight targets 20 each, 320 in all.
inline constexpr Spread kHalfDot320 = {
    .below1 = e >> 3,
    .c0 = e >> 4,
    .c1 = e >> 4,
    .c2 = e >> 4,
    .t = e >> 4,
    .h = e >> 3,
    .cells = {{-7, e >> 4}, {-5, e >> 3}, {-3, e >> 4}, {4, e >> 3}, {6, e >> 4}, {8, e >> 4}}};
// Half the residual skips the next block and lands at offset 4, the left column of the block after
// it; the next block gets only a sixteenth through h. For e = 320 that is 160 against 20. The
// empty c1 and c2 also clear what is held for the columns at x + 1 and x + 2.
inline constexpr Spread kHalfDot576 = {
    .below1 = e >> 3, .c0 = e >> 3, .h = e >> 4, .cells = {{-5, e >> 4}, {-3, e >> 3}, {4, e >> 1}}};

// The 1:1 screen's one dot: up to 64, 128 and 384 in its lighter one-dot range, then its second
// one-dot range, which reaches two blocks on only below 577 or from the top left pixel.
inline constexpr Spread kSquareDot64 = {.below1 = e >> 3,
                                        .c0 = e >> 3,
                                        .c2 = e >> 3,
                                        .h = e >> 3,
                                        .cells = {{-9, e >> 5},
                                                  {-7, e >> 4},
                                                  {-5, e >> 4},
                                                  {-3, e >> 3},
                                                  {4, e >> 4},
                                                  {6, e >> 4},
                                                  {8, e >> 4},
                                                  {10, e >> 5}}};
// The two 1/32 cells at the ends of kSquareDot64, -9 and 10, are folded into a sixteenth for c1;
// all other weights are unchanged. That leaves 9/16 near the block and 7/16 in the cells.
inline constexpr Spread kSquareDot128 = {
    .below1 = e >> 3,
    .c0 = e >> 3,
    .c1 = e >> 4,
    .c2 = e >> 3,
    .h = e >> 3,
    .cells = {{-7, e >> 4}, {-5, e >> 4}, {-3, e >> 3}, {4, e >> 4}, {6, e >> 4}, {8, e >> 4}}};
// One step narrower than kSquareDot128: the sixteenths at -7 and 8 are dropped, and c1 and t gain
// one each. The near targets now hold 11/16.
inline constexpr Spread kSquareDot384 = {.below1 = e >> 3,
                                         .c0 = e >> 3,
                                         .c1 = e >> 3,
                                         .c2 = e >> 3,
                                         .t = e >> 4,
                                         .h = e >> 3,
                                         .cells = {{-5, e >> 4}, {-3, e >> 3}, {4, e >> 4}, {6, e >> 4}}};
// c0 and h take a quarter each, so half the residual goes straight below the left column and to
// the next block's upper left pixel. For e = 160 the shares are 20, 40, 20 and 40, then 10, 20 and
// 10 in the cells.
inline constexpr Spread kSquareDotNear = {.below1 = e >> 3,
                                          .c0 = e >> 2,
                                          .c2 = e >> 3,
                                          .h = e >> 2,
                                          .cells = {{-3, e >> 4}, {4, e >> 3}, {6, e >> 4}}};
// The same as kSquareDotNear, except that the sixteenth at offset 6 joins c0. Its 5/16 stays two
// separate shifts: e = 15 gives 3 + 0 = 3, where (5 * e) >> 4 would give 4.
inline constexpr Spread kSquareDotClose = {.below1 = e >> 3,
                                           .c0 = (e >> 2) + (e >> 4),
                                           .c2 = e >> 3,
                                           .h = e >> 2,
                                           .cells = {{-3, e >> 4}, {4, e >> 3}}};

// The 1:2 screen's one dot: eighths to the neighbours, or sixteenths one step further; and what
// its unit test hands on when the block places nothing.
inline constexpr Spread kTallDotWide = {.below1 = e >> 3,
                                        .c0 = e >> 3,
                                        .c1 = e >> 3,
                                        .c2 = e >> 3,
                                        .t = e >> 3,
                                        .h = e >> 3,
                                        .cells = {{-5, e >> 4}, {-3, e >> 4}, {4, e >> 4}, {6, e >> 4}}};
// kTallDotWide with its outer cells pulled in: the sixteenth at -5 joins -3, and the one at 6
// joins 4. Eight equal eighths remain, so e from 0 to 7 hands on nothing and e = -1 hands on -8.
inline constexpr Spread kTallDotNear = {.below1 = e >> 3,
                                        .c0 = e >> 3,
                                        .c1 = e >> 3,
                                        .c2 = e >> 3,
                                        .t = e >> 3,
                                        .h = e >> 3,
                                        .cells = {{-3, e >> 3}, {4, e >> 3}}};
// No cells are listed, so the first offset is 0 and CellCount returns 0. Six eighths go to the
// next line pair and a quarter to h: e = 400 splits into 100, 150, 50 and 100.
inline constexpr Spread kTallDotDown = {
    .below1 = e >> 2, .c0 = (e >> 2) + (e >> 3), .c2 = e >> 3, .h = e >> 2};
// With no dot taken off, e is the block's full sum, so the weights have to make a whole or the
// tone would drift. They differ from kTallDotDown by one eighth moved from c0 to c1: e = 1000
// gives 250, 250, 125, 125 and 250.
inline constexpr Spread kTallNoDot = {
    .below1 = e >> 2, .c0 = e >> 2, .c1 = e >> 3, .c2 = e >> 3, .h = e >> 2};

#pragma GCC diagnostic pop

}  // namespace korvane::imaging::diffusion
