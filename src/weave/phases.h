// The phases of a page and the words that choose their boundaries, as the weave records give them.
//
// A page is printed in up to six phases. The head enters the page in the start phases, whose passes
// are placed from a start line above the page; the main phase steps down the page by its feeds; at
// the bottom an end phase (or the bottom phase, when the window is taller than the page) takes over
// so that the last lines still get every sub-pass. Weave style 2 prints with the main phase alone.
#pragma once

#include <cstdint>

namespace korvane::weave {

enum WeavePhaseIndex : int32_t {
  kPhaseLeadIn = 0,   // the first start phase; only the mode flag's records fill it
  kPhaseStart = 1,    // the start phase that hands over to the main phase
  kPhaseMain = 2,     // the main phase, and the only one of band printing
  kPhaseEnd = 3,      // the end phase that takes over from the main phase at the bottom
  kPhaseBottom = 4,   // the bottom phase of a window taller than the page
  kPhaseLastEnd = 5,  // the end phase after phase 3 (mode-flag records)
};

// Where a pass's row falls on the head, which chooses the column of its mask group. Rows that
// share their lines with the neighbouring pass (the leading rows with the pass before, the
// trailing rows with the pass after) each print one column half, so that the two passes together
// give the line its whole mask; the body rows print the whole mask at once.
enum RowZone : int32_t {
  kZoneLeading = 0,   // odd-column variant
  kZoneBody = 1,      // full mask
  kZoneTrailing = 2,  // even-column variant
};

// The column of a mask group that a look-up answers: the zones above, or the mask's own.
inline constexpr int kColumnOdd = kZoneLeading;
inline constexpr int kColumnFull = kZoneBody;
inline constexpr int kColumnEven = kZoneTrailing;
inline constexpr int kColumnOwn = 3;

// A line's printed mask when every sub-pass has printed it; also "print everything" as a mask.
inline constexpr uint16_t kAllSubPasses = 0xFFFF;

// Phase codes (word 10 of a phase's feed table).
// Phase 2: where it starts after phase 1.
inline constexpr int32_t kMainStartSearch = -1;     // searched so that its passes mesh with phase 1's
inline constexpr int32_t kMainStartSearch2 = -400;  // the same search
// Phase 3 without a phase-5 pass limit: 100 searches its start each time the main phase would end;
// the codes above it number the rules of the end feed, and below it the weave key chooses the rule.
inline constexpr int32_t kEndStartSearch = 100;
// Phase 3 with a phase-5 pass limit, and phase 5 after it.
inline constexpr int32_t kEndKeepStart = -400;        // phase 3 keeps its start; phase 5 starts at its end
inline constexpr int32_t kEndRotateFeeds = -304;      // the feed list turns to the main phase's pass
inline constexpr int32_t kEndFeedOfMainPass = -303;   // the feed of the main phase's pass
inline constexpr int32_t kEndFirstFeed = -302;        // the first feed
inline constexpr int32_t kEndFeedOfPageCount = -301;  // the feed of the page's pass count
inline constexpr int32_t kEndMainLessPitch = -300;    // the main phase's feed less one pitch
// Phase 4: its start offset by its own bottom key.
inline constexpr int32_t kBottomByKey = -200;

}  // namespace korvane::weave
