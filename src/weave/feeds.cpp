// Feeds, phase tables and head positions: where the head stands for every pass.
#include <algorithm>

#include "weave/data_file.h"
#include "weave/internal.h"

namespace korvane::weave {
namespace {

// Walks longer than this over one phase describe no page; they end as a failure, not a hang.
constexpr int32_t kMaxWalk = 1 << 16;

// Finds the feed of one pass from the phase's feed code. Codes that refer to another phase recurse
// with the same pass number. Failure leaves feed 0 and sets kWeaveBadThinning.
int FeedValueAt(WeaveContext& c, int32_t pass, int32_t phase, int32_t& feed, int depth) {
  feed = 0;
  // The depth limit ends a circle, such as phase 1 taking its feed from a later phase 2 that takes
  // its own from the earlier phase 1.
  if (phase < 0 || phase >= kPhaseCount || depth > kPhaseCount) {
    c.counters.error = kWeaveBadThinning;
    return 0;
  }
  const PhaseFeedTable& t = c.tables[phase];
  int32_t value = 0;
  bool ok = true;
  switch (t.feedCode) {
    case kFeedOne:
      value = 1;
      break;
    case kFeedThree:
      value = 3;
      break;
    case kFeedFive:
      value = 5;
      break;
    case kFeedGroup0:
      // Phases 1 and 3 borrow phase 2's group; phases 0 and 5 have no feed under this code.
      if (phase == 2 || phase == 4) {
        value = c.phases[phase].groups[0];
      } else if (phase == 1 || phase == 3) {
        value = c.phases[2].groups[0];
      } else {
        ok = false;
      }
      break;
    case kFeedList:
      if (t.feeds.count <= 0) {
        ok = false;
      } else {
        // The list repeats, and a negative pass counts from its end: pass -1 of a list of 4 reads
        // entry 3. Entries are signed, so 0xFFFF becomes -1 and is refused below.
        value = static_cast<int16_t>(t.feeds.entries[PositiveMod(pass, t.feeds.count)]);
      }
      break;
    case kFeedSubPass: {
      const int32_t s = c.phases[phase].subPasses;
      // One line every s passes, otherwise none. With 4 sub-passes the feeding passes are 0, 4, 8,
      // and in phase 1 they come one earlier: 3, 7, 11.
      value = (s > 0 && PositiveMod(pass + (phase == 1 ? 1 : 0), s) == 0) ? 1 : 0;
      break;
    }
    case kFeedEarlier: {
      // Skips phases without passes, so the feed comes from the nearest earlier phase that prints.
      int32_t e = phase - 1;
      while (e >= 0 && c.tables[e].passLimit < 1) --e;
      if (e < 0) {
        ok = false;
      } else {
        return FeedValueAt(c, pass, e, feed, depth + 1);
      }
      break;
    }
    case kFeedHeadRows:
      value = c.phases[phase].groups[0];
      break;
    case kFeedNone:
      value = 0;
      break;
    case kFeedLater: {
      int32_t e = phase + 1;
      while (e < kPhaseCount && c.tables[e].passLimit < 1) ++e;
      // Phase 0 may not borrow from a later phase.
      if (phase == 0 || e >= kPhaseCount) {
        ok = false;
      } else {
        return FeedValueAt(c, pass, e, feed, depth + 1);
      }
      break;
    }
    default:
      ok = false;
  }
  if (!ok || value < 0) {
    c.counters.error = kWeaveBadThinning;
    return 0;
  }
  feed = value;
  return 1;
}

// Searches the file for the record with the list's id. Word 0 is the record count; each record is
// an id, a length n and n entries. An id of -1 means no list and succeeds empty, while an id that
// is not found fails.
int LoadList(WeaveContext& c, PhaseList& list, int32_t fileNumber) {
  list.count = 0;
  if (list.id == -1) return 1;
  DataFile file(c.sink, fileNumber);
  if (!file.Loaded()) return 0;
  const int32_t records = file.Word(0);
  if (records < 0) return 0;
  int64_t at = 1;
  for (int32_t r = 0; r < records; ++r) {
    // The header and then the entries are checked against the file's size before they are read, so
    // a truncated file ends in a failure.
    if (!file.Holds(at, 2)) return 0;
    const int32_t id = file.Word(at);
    const int32_t n = file.Word(at + 1);
    if (n < 0 || !file.Holds(at + 2, n)) return 0;
    if (id == list.id) {
      // Feeds are rotated and masks remapped in a record of this size.
      if (n > kMaxListEntries) return 0;
      list.count = n;
      for (int32_t i = 0; i < n; ++i) list.entries[i] = static_cast<uint16_t>(file.Word(at + 2 + i));
      return 1;
    }
    // A record at word 1 with 3 entries fills words 1 to 5, so the next one starts at 1 + 2 + 3 =
    // 6.
    at += 2 + n;
  }
  return 0;
}

int LoadLists(WeaveContext& c, int32_t phase, bool feeds) {
  PhaseFeedTable& t = c.tables[phase];
  if (feeds) {
    if (!LoadList(c, t.feeds, kFileFeedLists)) return 0;
  } else {
    // With the count at 0, a feed code that asks for the list fails in FeedValueAt instead of
    // using old entries.
    t.feeds.count = 0;
  }
  if (!LoadList(c, t.masks, kFileMaskLists)) return 0;
  // A mask list of up to four sub-passes names one byte; both bytes of a 16-bit mask follow it.
  if (c.phases[phase].subPasses <= 4) {
    for (int32_t i = 0; i < t.masks.count; ++i) {
      const uint16_t e = t.masks.entries[i];
      // A mask byte of 0x05 becomes 0x0505.
      t.masks.entries[i] = static_cast<uint16_t>(e << 8 | e);
    }
  }
  return 1;
}

// Places phase 0 or phase 1 above the page so that its feeds bring the head down to the first
// line. A chained phase begins where phase 0 ends, so phase 0 must be built first.
int BuildStartPhase(WeaveContext& c, int32_t a, int32_t reference, bool chained) {
  PhaseFeedTable& t = c.tables[a];
  const WeavePhase& p = c.phases[a];
  WeaveModeRecord& m = c.mode;
  t.index = a;
  t.referencePhase = reference;
  if (!LoadLists(c, a, true)) return 0;
  // Phase 1's feed code decides for phase 0 as well: without a feed there, neither phase has
  // passes.
  if (c.tables[1].feedCode == kFeedNone) {
    t.start = 0;
    t.passLimit = 0;
    return 1;
  }
  const int32_t pitch = p.pitch;
  if (t.passLimit == kDefaultPassLimit) t.passLimit = p.subPasses * pitch;
  const int32_t n = (a == 0 ? p.subPasses * pitch : t.passLimit) - 1;
  int32_t sum = 0;
  if (!WeaveSumFeeds(c, 0, n, a, sum)) return 0;
  const int32_t largest = m.largestOffset;
  t.start = -((p.groups[2] - 1) * pitch + 1 + sum) - largest + m.topLimit;
  if (chained) {
    int32_t whole = 0;
    if (!WeaveSumFeeds(c, 0, c.tables[0].passLimit, 0, whole)) return 0;
    t.start = c.tables[0].start + whole;
  }
  const int32_t edges = c.control.edgeBits;
  // Edge bits replace the start worked out above. The tests run in this order, so bit 16 decides
  // start and topMargin when several are set, while a feed code set by bit 1 remains.
  if (edges & 1) {
    t.start = -largest;
    m.topMargin = static_cast<int16_t>(largest);
    t.feedCode = p.subPasses < 2 ? kFeedOne : kFeedSubPass;
  }
  if (edges & 8) {
    t.start = -largest;
    m.topMargin = static_cast<int16_t>(largest);
  }
  if (edges & 16) {
    t.start = -(largest + m.secondTopOffset);
    m.topMargin = 0;
    m.topOffset += largest;
  }
  return 1;
}

// Loads the lists and opens the pass limit but leaves start alone; for phase 2,
// WeaveFindPhase2Start runs later.
int BuildPhase(WeaveContext& c, int32_t a, int32_t reference) {
  PhaseFeedTable& t = c.tables[a];
  t.index = a;
  t.referencePhase = reference;
  if (t.passLimit == kDefaultPassLimit) t.passLimit = kNoPassLimit;
  return LoadLists(c, a, true);
}

int BuildLatePhase(WeaveContext& c) {
  PhaseFeedTable& t = c.tables[3];
  const WeavePhase& p = c.phases[3];
  t.index = 3;
  t.referencePhase = 3;
  // Phase 3 prints with phase 2's mask list, so the id must be copied before the lists are loaded.
  t.masks.id = c.tables[2].masks.id;
  if (!LoadLists(c, 3, true)) return 0;
  if (c.tables[1].feedCode == kFeedNone) {
    t.start = 0;
    t.passLimit = 0;
    return 1;
  }
  if (t.passLimit == kDefaultPassLimit) t.passLimit = p.subPasses * p.pitch;
  // With 1000 page lines, pitch 8 and 90 rows in phase 2, the start is 1000 - 720 = 280.
  t.start = c.mode.pageLines - p.pitch * c.phases[2].RowsWithLines();
  if (c.control.edgeBits & 2) {
    c.mode.bottomMargin = 0;
    // Code 100 tells WeaveInitHeadPositions not to recompute this start from the page length.
    t.phaseCode = 100;
    t.feedCode = p.subPasses < 2 ? kFeedOne : kFeedSubPass;
  }
  return 1;
}

// The feed is fixed to the group rule whatever the mode asked for, which is why no feed list is
// loaded. With the taller window, a mode that names a feed list is refused.
int BuildBottomPhase(WeaveContext& c) {
  PhaseFeedTable& t = c.tables[4];
  const WeavePhase& p = c.phases[4];
  t.index = 4;
  t.referencePhase = 4;
  if (c.control.tallerWindow && t.feeds.id != -1) return 0;
  t.feedCode = kFeedGroup0;
  if (!LoadLists(c, 4, false)) return 0;
  t.start = c.mode.pageLines - p.pitch * p.RowsWithLines();
  if (t.passLimit == kDefaultPassLimit) t.passLimit = kNoPassLimit;
  return 1;
}

int BuildBandPhase(WeaveContext& c) {
  PhaseFeedTable& t = c.tables[2];
  t.index = 2;
  t.referencePhase = 2;
  t.start = 0;
  t.passLimit = kNoPassLimit;
  // Its feed list is never loaded, so a feed from a list cannot be evaluated.
  if (t.feedCode == kFeedList) return 0;
  return LoadLists(c, 2, false);
}

}  // namespace

int WeaveFeedValue(WeaveContext& c, int32_t pass, int32_t phase, int32_t& feed) {
  return FeedValueAt(c, pass, phase, feed, 0);
}

// Sums the feeds of passes from up to but not including to. An empty or reversed range succeeds
// with 0.
int WeaveSumFeeds(WeaveContext& c, int32_t from, int32_t to, int32_t phase, int32_t& out) {
  out = 0;
  const int64_t span = static_cast<int64_t>(to) - from;
  if (span <= 0) return 1;
  const int32_t code = c.tables[phase].feedCode;
  if (code == kFeedNone) return 1;
  int32_t feed = 0;
  // These codes give every pass the same feed, so one lookup is multiplied: feed 5 over 100 passes
  // is 500 without a walk.
  const bool uniform = code == kFeedOne || code == kFeedThree || code == kFeedFive || code == kFeedHeadRows ||
                       (code == kFeedGroup0 && phase != 0 && phase != 5);
  if (code == kFeedGroup0 && (phase == 0 || phase == 5)) {
    c.counters.error = kWeaveBadThinning;
    return 0;
  }
  int64_t sum = 0;
  if (uniform) {
    if (!WeaveFeedValue(c, from, phase, feed)) return 0;
    sum = static_cast<int64_t>(feed) * span;
  } else {
    if (span > kMaxWalk) {
      c.counters.error = kWeaveBadThinning;
      return 0;
    }
    for (int32_t k = from; k < to; ++k) {
      if (!WeaveFeedValue(c, k, phase, feed)) return 0;
      sum += feed;
    }
  }
  // The sum is kept in 64 bits until this check, so the conversion to 32 bits cannot lose
  // anything.
  if (sum > 0x7FFFFFF) {
    c.counters.error = kWeaveBadThinning;
    return 0;
  }
  out = static_cast<int32_t>(sum);
  return 1;
}

// Lists the head's base line for two cycles of subPasses * pitch passes; 2 sub-passes at pitch 4
// give 16 positions. Start and feeds come from the reference phase, so phase 1's table follows
// phase 2's movement while its length is its own.
int WeaveBuildNozzleTable(WeaveContext& c, int32_t phase, int32_t firstPass) {
  PhaseFeedTable& t = c.tables[phase];
  const WeavePhase& p = c.phases[phase];
  // A phase without passes has no positions to mesh with.
  if (t.passLimit == 0) {
    t.positionCount = 0;
    return 1;
  }
  const int32_t n = p.subPasses * p.pitch * 2;
  // The position array has a fixed size, so a longer cycle must be refused before the first write.
  if (n < 0 || n > kMaxNozzlePositions) return 0;
  const int32_t reference = t.referencePhase;
  int32_t line = c.tables[reference].start;
  for (int32_t i = 0; i < n; ++i) {
    t.positions[i] = line;
    int32_t feed = 0;
    // The last position needs no feed after it. With start -10 and feed 3 the list begins -10, -7,
    // -4.
    if (i + 1 < n) {
      if (!WeaveFeedValue(c, firstPass + i, reference, feed)) return 0;
      line += feed;
    }
  }
  t.positionCount = n;
  return 1;
}

int WeaveLoadPhaseList(WeaveContext& c, PhaseList& list, int32_t file, int32_t /*phase*/) {
  return LoadList(c, list, file);
}

// Builds the phases in the order their values depend on each other: phase 0 before the chained
// phase 1, and phase 2's start before the comparison at the end.
int WeaveBuildPhaseTables(WeaveContext& c) {
  for (int32_t p = 0; p < kPhaseCount; ++p) {
    // Each phase refers to itself until a builder says otherwise, so the index is valid for phases
    // that are not built here too.
    c.tables[p].index = p;
    c.tables[p].referencePhase = p;
  }
  const WeaveModeRecord& m = c.mode;
  if (m.weaveStyle == 1) {
    if (m.modeFlag) {
      if (!BuildStartPhase(c, 0, 0, false)) return 0;
      if (!BuildStartPhase(c, 1, 2, true)) return 0;
      if (!BuildPhase(c, 2, 2)) return 0;
      if (!BuildLatePhase(c)) return 0;
      if (!BuildBottomPhase(c)) return 0;
      if (!BuildPhase(c, 5, 5)) return 0;
      if (!WeaveFindPhase2Start(c)) return 0;
    } else {
      if (!BuildPhase(c, 2, 2)) return 0;
      if (!BuildStartPhase(c, 1, 2, false)) return 0;
      if (!BuildLatePhase(c)) return 0;
      if (!WeaveFindPhase2Start(c)) return 0;
      if (!BuildBottomPhase(c)) return 0;
    }
    // With bottom edge handling a short page can put phase 3's search start at or above phase 2's
    // start. The end phase's own rule then prints some such pages and on others would feed the
    // paper backwards or leave lines unprinted; on those it goes on feeding as phase 2 does. Which
    // kind of page this is, the open finds out by a trial (WeaveOpen).
    if ((c.control.edgeBits & 2) && c.tables[3].start <= c.tables[2].start) {
      using Feed = WeaveControl::EndPhaseFeed;
      if (c.control.endPhaseFeed == Feed::kGroupFeed) c.tables[3].feedCode = kFeedGroup0;
      if (c.control.endPhaseFeed == Feed::kOwnRuleUnlessItFails) c.control.endPhaseTrialDue = 1;
    }
  } else if (m.weaveStyle == 2) {
    // Style 2 uses phase 2 alone, without start or end phases.
    if (!BuildBandPhase(c)) return 0;
  }
  return 1;
}

// Sets the lines at which phases give way to each other, then the position tables. It reads starts
// and feed codes, so WeaveBuildPhaseTables must have run.
int WeaveInitHeadPositions(WeaveContext& c) {
  const WeaveModeRecord& m = c.mode;
  const int32_t pitch = m.linesPerPitch;
  auto& t = c.tables;
  if (m.weaveStyle != 1) {
    t[2].limit1 = m.windowEnd;
    t[2].limit2 = m.windowEnd;
    t[3].start = m.windowEnd;
  } else {
    if (t[3].phaseCode != 100) t[3].start = m.pageLines - (c.phases[2].RowsWithLines() - 1) * pitch;
    int32_t end = 0;
    const int32_t code = t[3].feedCode;
    // With these feed codes phase 3 gets no place of its own: its start and end both move to the
    // window end.
    if (code == kFeedGroup0 || code == kFeedNone || code == kFeedEarlier) {
      t[3].start = m.windowEnd;
      end = m.windowEnd;
    } else {
      int32_t sum = 0;
      if (!WeaveSumFeeds(c, 0, t[3].passLimit, 3, sum)) return 0;
      // Otherwise the end is where the head stands after all of phase 3's feeds.
      end = t[3].start + sum;
    }
    for (int32_t p = 0; p <= 3; ++p) {
      t[p].limit1 = end;
      t[p].limit2 = (p == 3 && m.modeFlag) ? m.windowEnd : m.pageLines;
    }
    for (int32_t p = 4; p <= 5; ++p) {
      t[p].limit2 = m.windowEnd;
      // With windowEnd 1200, end 1100, groups[2] 90 and pitch 8, limit1 is 1200 - 720 = 480.
      t[p].limit1 = std::max(m.windowEnd, end) - c.phases[p].groups[2] * pitch;
    }
  }
  // Phase 0 begins counting feeds at pass 0, phases 1 and 2 at pass 1. All three need the final
  // starts, so they come last.
  if (!WeaveBuildNozzleTable(c, 0, 0)) return 0;
  if (!WeaveBuildNozzleTable(c, 1, 1)) return 0;
  if (!WeaveBuildNozzleTable(c, 2, 1)) return 0;
  return 1;
}

}  // namespace korvane::weave
