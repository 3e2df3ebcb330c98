// The pass scheduler: stepping from pass to pass and planning which nozzle rows print with which
// sub-pass mask.
//
// A line is printed in sub-passes: each pass that reaches it prints the dots of its 16-bit mask,
// and the line is done when the masks of its passes add up to every bit. The masks come in groups
// (a full mask and its odd-column and even-column halves), so that two passes that share a line
// can split one mask between them.
#include <algorithm>

#include "weave/internal.h"
#include "weave/phases.h"

namespace korvane::weave {
namespace {

constexpr int32_t kMaxWalk = 1 << 16;

// Each group, by column: odd-column variant, full mask, even-column variant.
constexpr uint16_t kGroups2[][3] = {
    {0x2222, 0xAAAA, 0x8888}, {0x1111, 0x5555, 0x4444}, {0x0C0C, 0xCCCC, 0xC0C0}, {0x0303, 0x3333, 0x3030}};
constexpr uint16_t kGroups4[][3] = {
    {0x0808, 0x8888, 0x8080}, {0x0404, 0x4444, 0x4040}, {0x0202, 0x2222, 0x2020}, {0x0101, 0x1111, 0x1010},
    {0x00C0, 0xC0C0, 0xC000}, {0x0030, 0x3030, 0x3000}, {0x000C, 0x0C0C, 0x0C00}, {0x0003, 0x0303, 0x0300}};
constexpr uint16_t kSingles8[] = {0x8080, 0x4040, 0x2020, 0x1010, 0x0808, 0x0404, 0x0202, 0x0101,
                                  0xC000, 0x3000, 0x0C00, 0x0300, 0x00C0, 0x0030, 0x000C, 0x0003};

// The mask in the given column of the group that holds it; false when no group holds it.
template <size_t N>
bool FindInGroups(const uint16_t (&groups)[N][3], uint16_t mask, int column, uint16_t& out) {
  for (const auto& g : groups) {
    for (int k = 0; k < 3; ++k) {
      if (g[k] == mask) {
        out = column == kColumnOwn ? mask : g[column];
        return true;
      }
    }
  }
  return false;
}

// The mask in the given column of its group in the table of the sub-pass count. A count without a
// table leaves every mask as it is.
bool WeaveMaskGroup(uint16_t mask, int column, int32_t subPasses, uint16_t& out) {
  switch (subPasses) {
    case 2:
      return FindInGroups(kGroups2, mask, column, out);
    case 4:
      return FindInGroups(kGroups4, mask, column, out);
    case 8:
      for (uint16_t single : kSingles8) {
        if (single == mask) {
          out = mask;
          return true;
        }
      }
      return false;
    default:
      out = mask;
      return true;
  }
}

// Two sub-passes: a line that one pass has printed in part gets the other half of its group from
// the next, so the second pass prints exactly what the first left out.
int AdjustTwoSubPasses(const LineSlot* slot, uint16_t printed, int column, uint16_t& mask) {
  uint16_t found = 0;
  if (slot == nullptr || printed == 0) {
    // Nothing printed yet: the column of the planned mask, or the mask itself outside the groups.
    if (WeaveMaskGroup(mask, column, 2, found)) mask = found;
    return 1;
  }
  if (WeaveMaskGroup(static_cast<uint16_t>(~printed), column, 2, found)) {
    mask = found;
    return 1;
  }
  // What is printed may be one column half: its group's full mask says which half is left.
  uint16_t full = 0;
  if (!WeaveMaskGroup(printed, kColumnFull, 2, full)) return 0;
  if (!WeaveMaskGroup(static_cast<uint16_t>(~full), column, 2, found)) return 0;
  mask = found;
  return 1;
}

// The mask a row prints with in the given column, adjusted to what its line still lacks.
int AdjustMask(WeaveContext& c, const NozzleEntry& row, int column, uint16_t& mask) {
  const int32_t phase = c.counters.phase;
  const WeavePhase& p = c.phases[phase];
  const PhaseFeedTable& t = c.tables[phase];
  int32_t s = p.givenSubPasses;
  if (s == -1) {
    s = p.subPasses;
    // Without group-1 rows the derived count is one sub-pass: a row prints all of its line.
    if (p.groups[1] < 1) {
      mask = kAllSubPasses;
      return 1;
    }
  }
  const LineSlot* slot = WeaveSlotFind(c, row.line);
  const uint16_t printed = slot != nullptr ? slot->printed : 0;
  if (s == 1 || s == 2) return AdjustTwoSubPasses(slot, printed, column, mask);
  // Four or eight sub-passes: the mask comes from the phase's list. The end phases may meet lines
  // that the main phase left part-printed; without a list they print what is missing.
  uint16_t value = 0;
  const int32_t k = c.counters.passInPhase;
  if (phase == kPhaseEnd || phase == kPhaseLastEnd) {
    value =
        t.masks.count > 0 ? t.masks.entries[PositiveMod(k, t.masks.count)] : static_cast<uint16_t>(~printed);
  } else {
    if (t.masks.count <= 0) return 0;
    value = t.masks.entries[PositiveMod(k, t.masks.count)];
    if (s == 4) {
      uint16_t found = 0;
      if (WeaveMaskGroup(value, column, 4, found)) value = found;
    }
  }
  uint16_t found = 0;
  if (s != 4) {
    // Eight sub-passes have one mask per group, and counts without a table take any mask: the
    // list's mask when the table knows it, else the incoming mask stays.
    if (WeaveMaskGroup(value, kColumnOwn, s, found)) {
      mask = found;
    } else if (WeaveMaskGroup(mask, kColumnOwn, s, found)) {
      mask = found;
    }
    return 1;
  }
  // Four sub-passes: the column of the list's mask; failing that the column of the incoming mask,
  // but only while the line has none of its dots, since a second print of a dot is refused.
  if (WeaveMaskGroup(value, column, 4, found)) {
    mask = found;
    return 1;
  }
  if ((printed & mask) == 0 && WeaveMaskGroup(mask, column, 4, found)) {
    mask = found;
    return 1;
  }
  return 0;
}

int PassMasks(WeaveContext& c, uint16_t& m0, uint16_t& m1, uint16_t& m2) {
  const int32_t phase = c.counters.phase;
  const WeavePhase& p = c.phases[phase];
  const PhaseFeedTable& t = c.tables[phase];
  // Without group-1 and group-4 rows there is nothing to split: every row prints its lines whole.
  if (p.groups[1] == 0 && p.groups[4] == 0) {
    m0 = m1 = m2 = kAllSubPasses;
    return 1;
  }
  const int32_t k = c.counters.passInPhase;
  uint16_t m = 0;
  if (t.masks.count > 0) {
    m = t.masks.entries[PositiveMod(k, t.masks.count)];
  } else if (const PhaseList& main = c.tables[kPhaseMain].masks; main.count > 0) {
    m = main.entries[PositiveMod(k, main.count)];
  } else {
    // Without lists two sub-passes alternate the odd/even mask and its complement.
    if (p.subPasses > 2) return 0;
    m = (k % 2 == 0) ? c.oddEvenComplement : c.oddEvenMask;
  }
  const int32_t rows = p.RowsWithLines();
  const NozzleEntry* first = nullptr;
  // The masks follow the first line that still wants a sub-pass. With a staggered head a line can
  // have all its sub-passes and still wait for another plane's row, so it is passed over.
  for (int32_t i = 0; i < rows && i < static_cast<int32_t>(c.pass.entries.size()); ++i) {
    const LineSlot* slot = WeaveSlotFind(c, c.pass.entries[i].line);
    if (slot != nullptr && !WeaveSlotComplete(c, *slot) && slot->printed != kAllSubPasses) {
      first = &c.pass.entries[i];
      break;
    }
  }
  if (first == nullptr) {
    m0 = m1 = m2 = m;
    return 1;
  }
  if (!AdjustMask(c, *first, kColumnFull, m)) return 0;
  m0 = m1 = m2 = m;
  // Fewer group-1 rows than group-0 rows: the shared lines are all in the edge zones, and the body
  // rows print their lines whole.
  if (p.groups[1] < p.groups[0]) m1 = kAllSubPasses;
  // Group-4 rows give the head edge zones that split the mask by columns.
  if (p.groups[4] > 0) {
    m0 = m;
    m2 = m;
    if (!AdjustMask(c, *first, kColumnOdd, m0)) return 0;
    if (!AdjustMask(c, *first, kColumnEven, m2)) return 0;
  }
  return 1;
}

bool SamePhase(int32_t a, int32_t b, int32_t pitch) {
  return PositiveMod(a, pitch) == PositiveMod(b, pitch);
}

// Rows at the end of a start-phase pass whose lines a later pass prints instead.
int TailRows(WeaveContext& c, int32_t& tail) {
  tail = 0;
  const int32_t phase = c.counters.phase;
  const PhaseFeedTable& t = c.tables[phase];
  if (phase >= t.referencePhase) return 1;
  const int32_t reference = t.referencePhase;
  const WeavePhase& rp = c.phases[reference];
  const int32_t pitch = c.phases[phase].pitch;
  int32_t period = 0;
  if (!WeaveSumFeeds(c, 0, rp.subPasses * rp.pitch, reference, period)) return 0;
  if (period <= 0) return 0;
  const int32_t base = c.pass.base;
  const int32_t j = c.counters.passInPhase;
  int32_t feed = 0;
  if (!WeaveFeedValue(c, j, phase, feed)) return 0;
  int64_t l = static_cast<int64_t>(base) + period;
  int64_t n = static_cast<int64_t>(base) + feed;
  int32_t k = c.phases[phase].subPasses;
  for (int32_t ph = phase; ph < kPhaseCount; ++ph) {
    int32_t from = j + 1;
    if (ph != phase) {
      n = c.tables[ph].start;
      from = 1;
    }
    while (l < n) l += period;
    const int32_t limit = std::min(c.tables[ph].passLimit, from + kMaxWalk);
    for (int32_t q = from; q < limit; ++q) {
      if (SamePhase(static_cast<int32_t>(l), static_cast<int32_t>(n), pitch)) {
        if (--k == 0) {
          tail = static_cast<int32_t>((l - n) / pitch);
          return 1;
        }
      }
      if (!WeaveFeedValue(c, q, ph, feed)) return 0;
      n += feed;
    }
  }
  return 0;
}

// The zone of head row x: after the g2 rows that print nothing come e leading rows, then the body,
// then e trailing rows, e being the rows that share their lines with a neighbour pass.
RowZone ZoneOfRow(const WeavePhase& p, int32_t x) {
  const int32_t g0 = p.groups[0];
  const int32_t g1 = p.groups[1];
  const int32_t g2 = p.groups[2];
  const int32_t e = ((g1 > 0 && g1 < g0) ? g1 : 0) + std::max(p.groups[4], 0);
  if (x < g2) return kZoneBody;
  if (x < g2 + e) return kZoneLeading;
  if (x < p.RowsWithLines() - e) return kZoneBody;
  return kZoneTrailing;
}

}  // namespace

bool WeaveInPhase2(WeaveContext& c, int32_t base, int32_t passInPhase, int32_t feed) {
  const PhaseFeedTable& t = c.tables[kPhaseMain];
  // Without a pass limit the main phase runs until its next pass would reach the end phase.
  if (t.passLimit == kNoPassLimit) return base + feed < c.tables[kPhaseEnd].start;
  return passInPhase < t.passLimit;
}

int WeaveAdvancePhase(WeaveContext& c, int32_t& base, int32_t& phase, int32_t& passInPhase) {
  while (passInPhase >= c.tables[phase].passLimit || base >= c.tables[phase].limit1) {
    if (phase >= kPhaseLastEnd) {
      c.counters.error = kWeavePageEnd;
      return 0;
    }
    passInPhase = 0;
    ++phase;
    base = c.tables[phase].start;
  }
  return 1;
}

namespace {

int EnterBottomIfDue(WeaveContext& c, int32_t& base, int32_t phase, int32_t passInPhase) {
  if (phase == kPhaseBottom && passInPhase == 0) return WeaveStartBottomPhase(c, base, base);
  return 1;
}

int StepPhase(WeaveContext& c, int32_t& base, int32_t& phase, int32_t& k) {
  if (c.counters.pass == 0) {
    phase = kPhaseLeadIn;
    k = 0;
    base = c.tables[kPhaseLeadIn].start;
    if (!WeaveAdvancePhase(c, base, phase, k)) return 0;
    return EnterBottomIfDue(c, base, phase, k);
  }
  switch (phase) {
    case kPhaseLeadIn:
    case kPhaseStart: {
      // The start phases place each pass from their start line, not from the last pass.
      if (k < c.tables[phase].passLimit) {
        int32_t sum = 0;
        if (!WeaveSumFeeds(c, 0, k, phase, sum)) return 0;
        base = c.tables[phase].start + sum;
        return 1;
      }
      if (!WeaveAdvancePhase(c, base, phase, k)) return 0;
      return EnterBottomIfDue(c, base, phase, k);
    }
    case kPhaseMain: {
      int32_t f = 0;
      if (!WeaveFeedValue(c, k, kPhaseMain, f)) return 0;
      if (WeaveInPhase2(c, base, k, f)) {
        base += f;
        if (!WeaveAdvancePhase(c, base, phase, k)) return 0;
        return EnterBottomIfDue(c, base, phase, k);
      }
      // The main phase cannot go on: the end phases take over the bottom of the page.
      return WeaveSetupBottom(c, base, phase, k, base, f);
    }
    case kPhaseEnd:
    case kPhaseLastEnd: {
      int32_t f = 0;
      // Phase 5 goes on through the feed list where phase 3's passes left it.
      const int32_t pass = k + (phase == kPhaseLastEnd ? c.tables[kPhaseEnd].passLimit : 0);
      if (!WeaveFeedValue(c, pass, phase, f)) return 0;
      base += f;
      if (!WeaveAdvancePhase(c, base, phase, k)) return 0;
      return EnterBottomIfDue(c, base, phase, k);
    }
    case kPhaseBottom: {
      int32_t f = 0;
      if (!WeaveFeedValue(c, k, kPhaseBottom, f)) return 0;
      // The bottom phase is the last: a pass that would reach its limit ends the page.
      if (base + f >= c.tables[kPhaseBottom].limit1) {
        c.counters.error = kWeavePageEnd;
        return 0;
      }
      base += f;
      return WeaveAdvancePhase(c, base, phase, k);
    }
    default:
      c.counters.error = kWeavePageEnd;
      return 0;
  }
}

}  // namespace

int WeaveFeedToPass(WeaveContext& c, int32_t phase, int32_t pass, int32_t& feed) {
  // The start phases place pass k after the feeds of passes 0 to k - 1; the others step by the
  // feed of the pass they move to, phase 5 counting on from phase 3's passes.
  if (phase == kPhaseLeadIn || phase == kPhaseStart) return WeaveFeedValue(c, pass - 1, phase, feed);
  if (phase == kPhaseLastEnd) return WeaveFeedValue(c, pass + c.tables[kPhaseEnd].passLimit, phase, feed);
  return WeaveFeedValue(c, pass, phase, feed);
}

void WeaveSetNozzleLines(WeaveContext& c, int32_t base) {
  WeavePass& pass = c.pass;
  pass.base = base;
  const WeavePhase& p = c.phases[c.counters.phase];
  pass.rows = std::min<int32_t>(p.RowsWithLines(), static_cast<int32_t>(pass.entries.size()));
  for (int32_t i = 0; i < pass.rows; ++i) {
    NozzleEntry& e = pass.entries[i];
    e.index = i;
    e.line = base + i * p.pitch;
    e.state = kRowIdle;
    e.mask = kAllSubPasses;
    e.slot = nullptr;
  }
}

int WeaveNextPass(WeaveContext& c) {
  WeaveCounters& n = c.counters;
  ++n.pass;
  ++n.passInPhase;
  int32_t base = c.pass.base;
  int32_t phase = n.phase;
  int32_t k = n.passInPhase;
  const int ok = StepPhase(c, base, phase, k);
  n.phase = phase;
  n.passInPhase = k;
  if (!ok) return 0;
  WeaveSetNozzleLines(c, base);
  return 1;
}

namespace {

int PlanPass(WeaveContext& c) {
  WeavePass& pass = c.pass;
  uint16_t m0 = kAllSubPasses, m1 = kAllSubPasses, m2 = kAllSubPasses;
  if (!PassMasks(c, m0, m1, m2)) return 0;
  pass.mask = m1;
  int32_t tail = 0;
  if (!TailRows(c, tail)) return 0;
  const int32_t phase = c.counters.phase;
  const WeavePhase& p = c.phases[phase];
  const PhaseFeedTable& t = c.tables[phase];
  const int32_t rows = pass.rows;
  for (int32_t i = 0; i < rows; ++i) {
    NozzleEntry& e = pass.entries[i];
    LineSlot* slot = WeaveSlotFind(c, e.line);
    // Idle: no line to print, a line past the window, a g2 row (those print nothing), or a tail
    // row whose line a later pass prints instead.
    const bool idle = slot == nullptr || e.line > c.counters.lastStored || e.line >= t.limit2 ||
                      i < p.groups[2] || i >= p.RowsWithLines() - tail;
    if (idle) {
      e.state = kRowIdle;
      e.mask = m1;
      e.slot = nullptr;
      continue;
    }
    // The zones pair a pass's edges with its neighbours' as the main phase's feeds place them. The
    // start phase meets the main phase only with its trailing rows and the end phase only with its
    // leading rows, so their other edge prints as body rows.
    RowZone zone = ZoneOfRow(p, i + tail);
    if (phase == kPhaseStart && zone == kZoneLeading) zone = kZoneBody;
    if (phase == kPhaseEnd && zone == kZoneTrailing) zone = kZoneBody;
    uint16_t mask = zone == kZoneLeading ? m0 : (zone == kZoneBody ? m1 : m2);
    const uint16_t printed = slot->printed;
    if ((printed & mask) != 0) {
      // A dot is never struck twice. Only the end phase, which meets lines in the order the main
      // phase left them, may fall back to the leading half or leave the row idle.
      if (phase != kPhaseEnd) return 0;
      if ((printed & m0) != 0) {
        e.state = kRowIdle;
        e.mask = m1;
        e.slot = nullptr;
        continue;
      }
      mask = m0;
    }
    e.mask = mask;
    e.state = static_cast<uint16_t>(mask | printed) == kAllSubPasses ? kRowCompletes : 0;
  }
  for (int32_t i = 0; i < rows; ++i) pass.entries[i].slot = nullptr;
  return 1;
}

}  // namespace

int WeaveBeginPass(WeaveContext& c) {
  WeaveCounters& n = c.counters;
  const int32_t pitch = c.mode.linesPerPitch;
  int32_t base = c.pass.base;
  // Skipping moves the head down to the next line with ink. The start phases place every pass
  // from their start line again, so a skip there is undone by the next pass, whose backward feed
  // is refused: blank bands are for phases that step from the head's last place.
  if (c.control.blankSkip && pitch > 0 && n.passInPhase % pitch == 0) {
    int32_t marker = n.nextInk;
    if (n.passFirstLine >= marker) marker = c.mode.windowEnd;
    if (marker >= c.mode.windowEnd) {
      n.error = c.control.endOfPage ? kWeavePageEnd : kWeaveNotStored;
      return 0;
    }
    base = std::max(n.passFirstLine, marker);
  }
  n.passFirstLine = base;
  WeaveSetNozzleLines(c, base);
  if (!PlanPass(c)) {
    n.error = kWeavePlanFailed;
    return 0;
  }
  return 1;
}

}  // namespace korvane::weave
