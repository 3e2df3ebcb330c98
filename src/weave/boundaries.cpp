// Phase boundaries: where phase 2 starts after the start phases, how the end phases take over at
// the bottom of the page, and where the bottom phase starts. At every boundary the nozzle positions
// of the two phases must mesh, so that each line still gets each of its sub-passes once.
#include <algorithm>
#include <array>

#include "weave/internal.h"
#include "weave/phases.h"

namespace korvane::weave {
namespace {

constexpr int32_t kMaxWalk = 1 << 16;

int Feed(WeaveContext& c, int32_t pass, int32_t phase, int32_t& out) {
  return WeaveFeedValue(c, pass, phase, out);
}

bool HasPhase5Limit(const WeaveContext& c) {
  const int32_t limit = c.tables[kPhaseLastEnd].passLimit;
  return limit >= 1 && limit != kNoPassLimit;
}

void RotateFeedList(PhaseList& list, int32_t k) {
  if (list.count <= 0) return;
  std::array<uint16_t, kMaxListEntries> old = list.entries;
  for (int32_t i = 0; i < list.count; ++i) list.entries[i] = old[PositiveMod(k + i, list.count)];
}

// Phase 3's start at the bottom, searched so that its first passes mesh with phase 2's last.
int FindPhase3Start(WeaveContext& c, int32_t base, int32_t passInPhase, int32_t phase2Feed, int32_t& found) {
  const WeavePhase& p2 = c.phases[kPhaseMain];
  const int32_t pitch = c.mode.linesPerPitch;
  const int32_t n = p2.subPasses * pitch;
  if (n < 0 || n > kMaxNozzlePositions) return 0;
  std::array<int32_t, kMaxNozzlePositions> a{};
  std::array<int32_t, kMaxNozzlePositions> b{};
  const int32_t g2 = c.phases[c.counters.phase].groups[2];
  int32_t p = pitch * g2 + base + phase2Feed;
  const int32_t pageLines = c.mode.pageLines;
  for (int32_t k = 0; k < n; ++k) {
    int32_t line = p;
    if (line >= pageLines) line -= ((line - pageLines) / pitch + 1) * pitch;
    a[k] = line;
    int32_t f = 0;
    if (!Feed(c, passInPhase + k, kPhaseMain, f)) return 0;
    p += f;
  }
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  const int32_t s = t3.start;
  int32_t line = s - 1;
  for (int32_t k = 0; k < n; ++k) {
    b[k] = line;
    int32_t f = 0;
    if (!Feed(c, k + 1, kPhaseEnd, f)) return 0;
    line += f;
  }
  const int32_t limit = pitch * g2 + base + phase2Feed;
  for (int32_t t = s; t <= limit; ++t) {
    for (int32_t k = 0; k < n; ++k) ++b[k];
    if (WeavePositionsMesh(c, std::span<const int32_t>(a.data(), n), std::span<const int32_t>(b.data(), n))) {
      const int32_t steps = t - s;
      if (!c.control.tallerWindow) t3.start += steps;
      t3.limit2 += steps;
      found = t;
      return 1;
    }
  }
  found = limit + 1;
  return 1;
}

// The end-phase rule chosen by phase 3's weave key (codes below 100). The keys are rows of the
// weave records whose heads need their own last feeds.
int BottomByKey(WeaveContext& c, int32_t c0, int32_t x, int32_t phase2Feed, int32_t& f) {
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  const int32_t d = c.bottomDistance;
  const int32_t pitch = c.mode.linesPerPitch;
  auto needX = [&]() { return x >= 1; };
  switch (c.phases[kPhaseEnd].key) {
    case 3:
    case 74: {
      int32_t v = 0;
      if (!Feed(c, c0, kPhaseMain, v)) return 0;
      f = v - 6;
      return 1;
    }
    case 4:
    case 28:
    case 72:
    case 75:
      f = x;
      t3.passLimit = d >= 7 ? d + 24 : 31;
      return 1;
    case 8:
    case 76:
      f = 11;
      t3.passLimit = 16;
      return 1;
    case 10:
      if (!needX()) return 0;
      f = x;
      t3.passLimit = (std::max(d, 1) - 1) / x + 16;
      return 1;
    case 27:
    case 58:
    case 59:
    case 63:
    case 68:
    case 86:
      return Feed(c, c0, kPhaseMain, f);
    case 29:
    case 52:
    case 53:
    case 70:
      if (!needX()) return 0;
      f = x;
      t3.passLimit = (std::max(d, 1) - 1) / x + 11;
      return 1;
    case 30:
      f = x;
      t3.passLimit = d >= 6 ? d + 18 : 23;
      return 1;
    case 47:
      f = 13;
      t3.passLimit = 16;
      return 1;
    case 55:
    case 56:
      if (!needX()) return 0;
      f = x;
      t3.passLimit = (std::max(d, 6) - 1) / x + 5;
      return 1;
    case 62:
    case 69:
      f = 45;
      return 1;
    case 81:
    case 83:
      f = phase2Feed - pitch;
      return 1;
    default:
      c.counters.error = kWeaveBadThinning;
      return 0;
  }
}

// The end-phase rules numbered 101 to 107 by the end phase's code: the feed to phase 3's first
// pass, and for some its pass limit, from the distance r left to the page's last line.
int BottomByCode(WeaveContext& c, int32_t code, int32_t x, int32_t base, int32_t phase2Feed, int32_t& f) {
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  const WeavePhase& p3 = c.phases[kPhaseEnd];
  const int32_t pitch = c.mode.linesPerPitch;
  const int32_t d = c.bottomDistance;
  const int32_t r = d < pitch ? 0 : d - pitch + 1;
  const int32_t sp = p3.subPasses * pitch;
  switch (code) {
    case 101:
      if (x < 1) return 0;
      f = x;
      t3.passLimit = sp - 1 + r / x;
      return 1;
    case 102:
      if (x < 1) return 0;
      f = x;
      t3.passLimit = sp + r / x;
      return 1;
    case 103:
      if (!Feed(c, PositiveMod(c.counters.pass, sp), kPhaseEnd, f)) return 0;
      t3.passLimit = sp;
      return 1;
    case 104:
      return Feed(c, 0, kPhaseEnd, f);
    case 105:
      f = phase2Feed - pitch;
      return 1;
    case 106:
      if (!Feed(c, 0, kPhaseEnd, f)) return 0;
      f += 1;
      return 1;
    case 107: {
      int32_t sum = 0;
      if (!WeaveSumFeeds(c, 0, t3.passLimit - 1, kPhaseEnd, sum)) return 0;
      f = c.mode.pageLines + pitch - c.mode.secondTopOffset - sum - base - 1;
      if (f < 1) return 0;
      return 1;
    }
    default:
      return 0;
  }
}

int BottomNoLimit(WeaveContext& c, int32_t& base, int32_t& phase, int32_t& passInPhase, int32_t s, int32_t c0,
                  int32_t x, int32_t phase2Feed) {
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  const int32_t code = t3.phaseCode;
  if (code == kEndStartSearch) {
    int32_t target = 0;
    if (!FindPhase3Start(c, base, s, phase2Feed, target)) return 0;
    const int32_t d = base + phase2Feed;
    if (d < target) {
      // The positions do not mesh yet: the main phase prints one more pass.
      phase = kPhaseMain;
      passInPhase = s;
      const int32_t grow = d - t3.start + 2;
      base = d;
      if (!c.control.tallerWindow) t3.start += grow;
      t3.limit1 += grow;
      t3.limit2 += grow;
    } else {
      base = target;
    }
  } else {
    int32_t f = 0;
    if (code > kEndStartSearch) {
      if (!BottomByCode(c, code, x, base, phase2Feed, f)) return 0;
    } else {
      if (!BottomByKey(c, c0, x, phase2Feed, f)) return 0;
    }
    base += f;
    t3.start = base;
    int32_t sum = 0;
    if (!WeaveSumFeeds(c, 0, t3.passLimit, kPhaseEnd, sum)) return 0;
    t3.limit1 = t3.start + sum;
  }
  int32_t sum = 0;
  if (!WeaveSumFeeds(c, 0, t3.passLimit, kPhaseEnd, sum)) return 0;
  c.tables[kPhaseLastEnd].start = t3.start + sum;
  if (!WeaveBuildNozzleTable(c, kPhaseEnd, 1)) return 0;
  if (!WeaveBuildNozzleTable(c, kPhaseLastEnd, c.counters.pass + t3.passLimit + 1)) return 0;
  return WeaveRemapMasks(c, kPhaseMain, kPhaseEnd, s);
}

// c0 comes in as the pass that the page end first chose; the -30x codes choose another.
int BottomWithLimit(WeaveContext& c, int32_t& base, int32_t s, int32_t c0, int32_t phase2Feed) {
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  PhaseFeedTable& t5 = c.tables[kPhaseLastEnd];
  const int32_t limit3 = t3.passLimit;
  if (limit3 <= 0) return 0;
  int32_t f = 0;
  switch (t3.phaseCode) {
    case kEndKeepStart:
      f = t3.start - base;
      break;
    case kEndRotateFeeds:
      c0 = PositiveMod(s, limit3);
      RotateFeedList(t3.feeds, c0);
      if (!Feed(c, 0, kPhaseEnd, f)) return 0;
      break;
    case kEndFeedOfMainPass:
      c0 = PositiveMod(s, limit3);
      if (!Feed(c, c0, kPhaseEnd, f)) return 0;
      break;
    case kEndFirstFeed:
      c0 = 0;
      if (!Feed(c, 0, kPhaseEnd, f)) return 0;
      break;
    case kEndFeedOfPageCount:
      c0 = PositiveMod(c.counters.pass, limit3);
      if (!Feed(c, c0, kPhaseEnd, f)) return 0;
      break;
    case kEndMainLessPitch:
      f = phase2Feed - c.mode.linesPerPitch;
      break;
    default:
      f = t3.phaseCode > 0 ? t3.phaseCode : phase2Feed;
  }
  base += f;
  t3.start = base;
  if (!WeaveBuildNozzleTable(c, kPhaseEnd, c0 + 1)) return 0;
  const int32_t period3 = c.mode.linesPerPitch * c.phases[kPhaseEnd].subPasses;
  if (!WeaveRemapMasks(c, kPhaseMain, kPhaseEnd, PositiveMod(s, period3))) return 0;
  int32_t sum = 0;
  if (!WeaveSumFeeds(c, 0, limit3, kPhaseEnd, sum)) return 0;
  t3.limit1 = t3.start + sum;
  const int32_t l = PositiveMod(limit3, period3);
  int32_t first = l;
  switch (t5.phaseCode) {
    case kEndKeepStart:
      t5.start = t3.limit1;
      break;
    case kEndRotateFeeds:
      first = PositiveMod(s, limit3);
      RotateFeedList(t3.feeds, first);
      break;
    case kEndFeedOfPageCount: {
      int32_t f5 = 0;
      if (!Feed(c, 0, kPhaseLastEnd, f5)) return 0;
      t5.start = t3.start + f5;
      break;
    }
    default:
      break;
  }
  if (!WeaveBuildNozzleTable(c, kPhaseLastEnd, first + 1)) return 0;
  return WeaveRemapMasks(c, kPhaseEnd, kPhaseLastEnd, l);
}

}  // namespace

bool WeavePositionsMesh(WeaveContext& c, std::span<const int32_t> a, std::span<const int32_t> b) {
  const WeavePhase& p2 = c.phases[kPhaseMain];
  const int32_t pitch = c.mode.linesPerPitch;
  const int32_t n = p2.subPasses * pitch;
  if (n < 0 || n > kMaxNozzlePositions || pitch <= 0) return true;
  const int32_t count = std::min<int32_t>(n, static_cast<int32_t>(std::min(a.size(), b.size())));
  const int32_t lowRow = p2.groups[2];
  const int32_t highRow = p2.HeadRows() - 1;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t need = p2.subPasses - (n - 1 - k) / pitch;
    int32_t hits = 0;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t distance = a[k] - b[j];
      if (distance % pitch != 0) continue;
      const int32_t row = distance / pitch;
      if (row >= lowRow && row <= highRow) ++hits;
    }
    if (hits < need) return false;
  }
  return true;
}

int WeaveFindPhase2Start(WeaveContext& c) {
  PhaseFeedTable& t1 = c.tables[kPhaseStart];
  PhaseFeedTable& t2 = c.tables[kPhaseMain];
  if (c.mode.weaveStyle != 1) {
    t2.start = 0;
    return 1;
  }
  if (t1.passLimit <= 0) {
    t2.start = t1.start;
    return 1;
  }
  int32_t sum = 0;
  if (!WeaveSumFeeds(c, 0, t1.passLimit - 1, kPhaseStart, sum)) return 0;
  const int32_t e = t1.start + sum;
  const int32_t code = t2.phaseCode;
  if (code != kMainStartSearch && code != kMainStartSearch2) {
    t2.start = e + code;
    return 1;
  }
  const int32_t pitch = c.mode.linesPerPitch;
  const int32_t n = c.phases[kPhaseMain].subPasses * pitch;
  if (n < 0 || n > kMaxNozzlePositions) return 0;
  std::array<int32_t, kMaxNozzlePositions> a{};
  std::array<int32_t, kMaxNozzlePositions> b{};
  // The pass record is sized for the most rows of any phase.
  const int32_t passRows = static_cast<int32_t>(c.pass.entries.size());
  int32_t line = t1.start + passRows * pitch;
  for (int32_t k = 0; k < n; ++k) {
    a[k] = line;
    int32_t f = 0;
    if (!WeaveFeedValue(c, k, kPhaseStart, f)) return 0;
    line += f;
  }
  int32_t first = 0;
  if (!WeaveFeedValue(c, 0, kPhaseMain, first)) return 0;
  const int32_t s0 = e + first;
  for (int32_t s = s0; s >= e + 2 && s0 - s < kMaxWalk; --s) {
    int32_t at = s;
    for (int32_t k = 0; k < n; ++k) {
      b[k] = at;
      int32_t f = 0;
      if (!WeaveFeedValue(c, k + 1, kPhaseMain, f)) return 0;
      at += f;
    }
    if (WeavePositionsMesh(c, std::span<const int32_t>(a.data(), n), std::span<const int32_t>(b.data(), n))) {
      t2.start = s;
      return 1;
    }
  }
  c.counters.error = kWeavePlanFailed;
  return 0;
}

int WeaveSetupBottom(WeaveContext& c, int32_t& base, int32_t& phase, int32_t& passInPhase,
                     int32_t currentBase, int32_t phase2Feed) {
  PhaseFeedTable& t3 = c.tables[kPhaseEnd];
  if (t3.passLimit == 0) {
    c.counters.error = kWeavePageEnd;
    return 0;
  }
  const int32_t pitch = c.mode.linesPerPitch;
  c.bottomDistance = c.mode.pageLines + (1 - c.phases[kPhaseMain].RowsWithLines()) * pitch - currentBase - 1;
  const int32_t s = passInPhase;
  phase = kPhaseEnd;
  passInPhase = 0;
  const int32_t c0 = (c.tables[kPhaseStart].feedCode == kFeedList ? c.tables[kPhaseStart].passLimit - 1 : 0) +
                     (c.tables[kPhaseMain].feedCode == kFeedList ? s : 0);
  int32_t x = 0;
  if (!Feed(c, c0, kPhaseEnd, x)) return 0;
  // The rules below step the counters of phase 3; a failure leaves phase 2 as it was.
  if (!HasPhase5Limit(c)) return BottomNoLimit(c, base, phase, passInPhase, s, c0, x, phase2Feed);
  return BottomWithLimit(c, base, s, c0, phase2Feed);
}

int WeaveStartBottomPhase(WeaveContext& c, int32_t& base, int32_t currentBase) {
  PhaseFeedTable& t4 = c.tables[kPhaseBottom];
  const int32_t q = c.bottomDistance;
  const int32_t code = t4.phaseCode;
  int32_t offset = 0;
  if (code == kBottomByKey) {
    switch (c.phases[kPhaseBottom].key) {
      case 1:
        offset = std::min(q + 1, 6);
        break;
      case 18:
        offset = q;
        break;
      case 24:
      case 25:
      case 44:
      case 48:
        offset = q == 0 ? 5 : PositiveMod(q - 1, 5) + 6;
        break;
      case 26:
      case 46:
        offset = q > 5 ? PositiveMod(q - 1, 5) + 6 : q;
        break;
      case 29:
      case 30:
      case 39:
        offset = q + 2;
        break;
      case 41: {
        int32_t at = c.tables[kPhaseMain].start;
        int32_t last = 0;
        for (int32_t k = 1; k < kMaxWalk; ++k) {
          int32_t f = 0;
          if (!WeaveFeedValue(c, k, kPhaseMain, f)) return 0;
          if (!WeaveInPhase2(c, at, k, f)) break;
          at += f;
          last = f;
        }
        offset = last == 13 ? q + 12 : q + 4;
        break;
      }
      default:
        return 0;
    }
  } else if (code < 0) {
    offset = std::min(-code, q);
  } else {
    offset = code;
  }
  offset += c.phases[kPhaseBottom].groups[0];
  base = currentBase + offset;
  t4.start = base;
  return WeaveBuildNozzleTable(c, kPhaseBottom, 1);
}

int WeaveRemapMasks(WeaveContext& c, int32_t source, int32_t target, int32_t firstPass) {
  const PhaseFeedTable& from = c.tables[source];
  PhaseFeedTable& to = c.tables[target];
  const WeavePhase& ps = c.phases[source];
  const int32_t pitch = c.mode.linesPerPitch;
  const int32_t n = ps.subPasses * pitch;
  if (n <= 0 || from.masks.count < n) return 1;
  if (to.masks.count < n) return 0;
  if (from.positionCount < n || to.positionCount < n) return 0;
  std::array<int32_t, kMaxRingCount> counter{};
  counter.fill(1);
  for (int32_t j = 0; j < n; ++j) {
    to.masks.entries[j] = 0;
    const int32_t phase = PositiveMod(to.positions[j], pitch);
    int32_t seen = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t at = PositiveMod(firstPass + i, n);
      if (PositiveMod(from.positions[at], pitch) != phase) continue;
      if (++seen == counter[phase]) {
        to.masks.entries[j] = from.masks.entries[at];
        ++counter[phase];
        break;
      }
    }
  }
  return 1;
}

}  // namespace korvane::weave
