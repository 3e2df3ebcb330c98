// The engine's entry points: open and close, line input, the pass driver and the page flush.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weave/internal.h"

namespace korvane::weave {
namespace {

// Source plane of each stored plane, by kind: colour kinds keep black in source plane 3.
constexpr int32_t kColourOrder[8] = {3, 0, 1, 2, 4, 5, 6, 7};

int32_t SourcePlane(int32_t kind, int32_t plane) {
  // Kind 2 reads the order table one entry on, which steps over black: stored planes 0, 1, 2, 3
  // come from source planes 0, 1, 2, 4.
  if (kind == 2) return plane + 1 < 8 ? kColourOrder[plane + 1] : plane;
  // These kinds put black first: stored plane 0 comes from source plane 3 and stored plane 1 from
  // source plane 0.
  if (kind == 1 || kind == 3 || (kind >= 5 && kind <= 8)) return plane < 8 ? kColourOrder[plane] : plane;
  return plane;
}

// Brings either accepted record layout to one descriptor. It copies row pointers, not pixels, so
// the caller's rows must stay valid until the write returns. Any other layout answers false, and
// WeaveWriteLines then fails without setting an error code.
bool ToDesc(const LineSource& source, RasterLineDesc& desc) {
  if (source.record == nullptr) return false;
  if (source.layout == 1) {
    desc = *static_cast<const RasterLineDesc*>(source.record);
    return true;
  }
  if (source.layout == 0) {
    const auto& six = *static_cast<const SixPlaneLines*>(source.record);
    // Starting from a fresh descriptor gives the planes past the sixth their default value instead
    // of whatever the caller's variable held.
    desc = RasterLineDesc();
    desc.start = six.start;
    desc.bytesPerLine = six.bytesPerLine;
    desc.firstLine = six.firstLine;
    desc.lineCount = six.lineCount;
    for (int i = 0; i < 6; ++i) desc.planes[i] = six.planes[i];
    return true;
  }
  return false;
}

// Every pass on a page moves the head on or completes a sub-pass; more passes than this mean the
// data describes a head that never leaves a line, and the page fails rather than hang.
bool PassBudgetSpent(const WeaveContext& c) {
  int32_t sub = 1;
  int32_t span = 0;
  for (const WeavePhase& p : c.phases) {
    sub = std::max(sub, p.subPasses);
    span = std::max(span, p.HeadRows() * p.pitch);
  }
  // The window end grows with the input, so the budget grows with it. With windowEnd 1000,
  // largestOffset 0, span 100 and 2 sub-passes, lines is 1164 and the limit is 1164 * 2 * 4 + 4096
  // = 13408 passes.
  const int64_t lines = static_cast<int64_t>(c.mode.windowEnd) + c.mode.largestOffset + span + 64;
  return c.counters.pass > lines * sub * 4 + 4096;
}

// More than a question: it frees each complete slot it meets. It goes on past the first incomplete
// one so that a single call releases all that can go.
bool AllSlotsDone(WeaveContext& c) {
  bool done = true;
  for (LineSlot& slot : c.slots) {
    if (slot.flags & kSlotFree) continue;
    if (WeaveSlotComplete(c, slot)) {
      WeaveFreeSlot(slot);
    } else {
      done = false;
    }
  }
  return done;
}

// A plane still holds ink to print when it is neither blank nor marked consumed by FinishPass.
bool InkLeft(const WeaveContext& c) {
  for (const LineSlot& slot : c.slots) {
    if (slot.flags & kSlotFree) continue;
    for (int32_t p = 0; p < c.mode.planes; ++p)
      if (!slot.blank[p] && !slot.consumed[p]) return true;
  }
  return false;
}

// Bounds the walk of nextInk in FinishPass. While lines still arrive the window end is the limit;
// once the page is ended, the last stored line is.
bool InsideMarkerWindow(const WeaveContext& c, int32_t line) {
  if (line < c.mode.topLimit - c.mode.largestOffset) return false;
  if (c.control.endOfPage) return line < c.counters.lastStored + 1;
  return line < c.mode.windowEnd;
}

// Books the pass just made, whether or not it sent data: records the masks printed, marks planes
// consumed, frees finished lines and, when blank lines are skipped, moves nextInk on.
// WeavePrintPass calls it before it asks for the next step.
void FinishPass(WeaveContext& c) {
  WeavePass& pass = c.pass;
  const WeaveModeRecord& m = c.mode;
  const bool skipping = c.control.blankSkip && c.spill;
  for (int32_t i = 0; i < pass.rows; ++i) {
    NozzleEntry& e = pass.entries[i];
    if (e.state & kRowIdle) continue;
    LineSlot* slot = WeaveSlotFind(c, e.line);
    if (slot == nullptr) continue;
    slot->printed |= e.mask;
    if (e.state & kRowCompletes) {
      for (int32_t j = 0; j < m.planes; ++j) {
        LineSlot* other = WeaveSlotFind(c, e.line + m.colourOffsets[j]);
        if (other != nullptr) other->consumed[j] = 1;
      }
      if (WeaveSlotComplete(c, *slot)) WeaveFreeSlot(*slot);
      // The slot may just have been freed and could be reused for another line, so the entry must
      // not keep pointing at it.
      e.slot = nullptr;
      if (skipping) c.counters.nextInk = e.line + m.linesPerPitch;
    }
  }
  if (skipping) {
    // Steps over stored lines without ink in this ring, freeing them on the way. It stops at a
    // line that is not stored yet, since that one may still bring ink; the guard bounds the walk.
    for (int32_t guard = 0; guard < (1 << 20) && InsideMarkerWindow(c, c.counters.nextInk); ++guard) {
      LineSlot* slot = WeaveSlotFind(c, c.counters.nextInk);
      if (slot == nullptr || WeaveSlotHasInk(c, *slot)) break;
      WeaveFreeSlot(*slot);
      c.counters.nextInk += m.linesPerPitch;
    }
  }
}

// Gives the larger of two feeds: the next one in this phase, and the first of the following phase
// if that has passes. The phase change may come at the next pass, so with 1 here and 5 there the
// answer is 5.
int NextFeed(WeaveContext& c, int32_t& feed) {
  const WeaveCounters& n = c.counters;
  feed = 0;
  int32_t here = 0;
  if (!WeaveFeedValue(c, n.passInPhase + 1, n.phase, here)) return 0;
  int32_t next = 0;
  if (n.phase + 1 < kPhaseCount && c.tables[n.phase + 1].passLimit >= 1) {
    if (!WeaveFeedValue(c, 0, n.phase + 1, next)) return 0;
  }
  feed = std::max(here, next);
  return 1;
}

// With a spill file the store could run far ahead of the head; lines wait until the next pass
// could use them.
int LineTooFar(WeaveContext& c, int32_t line, bool& far) {
  far = false;
  if (line >= c.mode.windowEnd) {
    far = true;
    return 1;
  }
  int32_t feed = 0;
  if (!NextFeed(c, feed)) {
    c.counters.error = kWeavePlanFailed;
    return 0;
  }
  // The line under the last row of the current pass; the 64-bit arithmetic keeps the product from
  // overflowing.
  const int64_t last = static_cast<int64_t>(c.pass.base) +
                       static_cast<int64_t>(std::max(c.pass.rows - 1, 0)) * c.mode.linesPerPitch;
  far = last + c.mode.largestOffset + feed < line;
  return 1;
}

// Finds a slot for the line, printing passes to make room when allowed. A null answer ends the
// write. The loops cannot run forever, because WeavePrintPass fails once its pass budget is spent.
LineSlot* AcquireSlot(WeaveContext& c, int32_t line, bool printing) {
  for (;;) {
    LineSlot* slot = WeaveSlotNextFree(c, line);
    if (slot != nullptr) {
      if (c.spill && printing) {
        bool far = false;
        for (;;) {
          if (!LineTooFar(c, line, far)) return nullptr;
          // A line at or past the window end counts as far whatever the head does, so printing
          // more passes for it would be pointless.
          if (!far || line >= c.mode.windowEnd) break;
          if (!WeavePrintPass(c) || c.counters.error != 0) return nullptr;
        }
      }
      return slot;
    }
    // Slots come free through printing, so without permission to print a full ring cannot be
    // cleared.
    if (!printing) {
      c.counters.error = kWeaveNoSlot;
      return nullptr;
    }
    if (!WeavePrintPass(c)) return nullptr;
  }
}

// The colour offset is added on lines of the reference parity and subtracted on the others. With
// base 0, remainder 3 and colour offset 2, the shift is 5 on one parity and 1 on the other.
// PositiveMod keeps the parity right for negative lines.
int32_t LineBitOffset(const WeaveContext& c, int32_t line, int32_t plane) {
  const WeaveModeRecord& m = c.mode;
  const int32_t colour = m.colourBitOffsets[plane];
  const int32_t sign = PositiveMod(line, 2) == m.referenceParity ? 1 : -1;
  return m.baseBitOffset + m.leftRemainder + sign * colour;
}

// Fills an initialised slot with line i of the descriptor. On failure the slot may be partly
// filled, and WriteDesc frees it.
int StoreLine(WeaveContext& c, LineSlot& slot, const RasterLineDesc& desc, int32_t i, bool blank) {
  const WeaveModeRecord& m = c.mode;
  const int32_t line = desc.firstLine + i;
  if (blank || line < m.topLimit || line < m.blankAbove) {
    for (int32_t p = 0; p < m.planes; ++p) {
      slot.blank[p] = 1;
      // An empty plane is recorded as a full line width of empty bytes from both ends.
      slot.firstByte[p] = m.bytesPerLine;
      slot.trailingBytes[p] = m.bytesPerLine;
    }
    return 1;
  }
  for (int32_t p = 0; p < m.planes; ++p) {
    const int32_t source = SourcePlane(m.kind, p);
    const uint8_t* data = source < kWeaveMaxPlanes ? desc.planes[source] : nullptr;
    if (data == nullptr || desc.bytesPerLine <= 0) {
      slot.blank[p] = 1;
      slot.firstByte[p] = m.bytesPerLine;
      slot.trailingBytes[p] = m.bytesPerLine;
      // Other planes of this slot may hold ink, so the missing plane's own bytes are cleared
      // rather than left from the slot's earlier line.
      if (slot.flags & kSlotInMemory) std::memset(WeavePlaneAddress(c, slot, p), 0, m.bytesPerLine);
      continue;
    }
    data += static_cast<size_t>(i) * desc.bytesPerLine;
    if (!WeaveStorePlane(c, slot, data, desc.start, desc.bytesPerLine, p, LineBitOffset(c, line, p)))
      return 0;
  }
  // The spill write waits until all planes of the line are in place.
  return WeaveWriteSpilledSlot(c, slot);
}

int FillBlankLines(WeaveContext& c, int32_t first, bool printing);

// Stores a run of lines in order, first filling any gap with blank lines and growing the page if
// the run passes its end. Lines stored before a failure stay stored.
int WriteDesc(WeaveContext& c, const RasterLineDesc& desc, bool printing, bool blank) {
  WeaveCounters& n = c.counters;
  WeaveModeRecord& m = c.mode;
  if (desc.lineCount <= 0) return 1;
  // The second test is written as a subtraction so that it cannot overflow itself; it guarantees
  // that firstLine + lineCount fits.
  if (desc.lineCount > 0x100000 || desc.firstLine > std::numeric_limits<int32_t>::max() - desc.lineCount) {
    n.error = kWeaveRefused;
    return 0;
  }
  // Lines arrive in order; one that is already stored would stand in two slots.
  if (desc.firstLine <= n.lastStored) {
    n.error = kWeaveRefused;
    return 0;
  }
  // The fill calls back into this function with a run that starts right after lastStored, so the
  // recursion goes one level deep.
  if (desc.firstLine > n.lastStored + 1 && !FillBlankLines(c, desc.firstLine, printing)) return 0;
  const int32_t last = desc.firstLine + desc.lineCount;
  if (m.windowEnd < last) {
    const int32_t step = std::max(1, m.windowStep);
    // Rounds the growth up to whole window steps: from windowEnd 1000 with step 64, a run ending
    // at 1100 needs 2 steps and moves the end to 1128.
    const int64_t steps = (static_cast<int64_t>(last) - m.windowEnd + step - 1) / step;
    const int64_t grow = steps * step;
    if (m.windowEnd + grow > 0x7FFFFFF) {
      n.error = kWeaveRefused;
      return 0;
    }
    const int32_t g = static_cast<int32_t>(grow);
    m.pageLines += g;
    m.windowEnd += g;
    // Phase 3's start and the limits of all phases move by the same amount as the page end, so the
    // closing phases keep their distance from it. WeaveResetPage puts the saved values back.
    c.tables[3].start += g;
    for (PhaseFeedTable& t : c.tables) {
      t.limit1 += g;
      t.limit2 += g;
    }
  }
  for (int32_t i = 0; i < desc.lineCount; ++i) {
    const int32_t line = desc.firstLine + i;
    LineSlot* slot = AcquireSlot(c, line, printing);
    if (slot == nullptr) return 0;
    WeaveInitSlot(c, *slot, line, m.planes);
    if (!StoreLine(c, *slot, desc, i, blank)) {
      WeaveFreeSlot(*slot);
      return 0;
    }
    // Moved only once the line is stored, so after a failure the caller can go on from this same
    // line.
    n.lastStored = line;
    // With the head already at or past nextInk no ink is waiting. The next line with ink becomes
    // the new target, and blank lines before it give their slots back at once.
    if (c.control.blankSkip && n.passFirstLine >= n.nextInk) {
      if (WeaveSlotHasInk(c, *slot)) {
        n.nextInk = line;
      } else {
        WeaveFreeSlot(*slot);
      }
    }
  }
  return 1;
}

int FillBlankLines(WeaveContext& c, int32_t first, bool printing) {
  RasterLineDesc gap;
  gap.start = 0;
  gap.bytesPerLine = 0;
  gap.firstLine = c.counters.lastStored + 1;
  gap.lineCount = first - gap.firstLine;
  return WriteDesc(c, gap, printing, true);
}

}  // namespace

// Makes one pass. It answers 1 when the pass is finished, even if nothing was sent, and 0 at the
// page end or on failure; the error code tells these apart.
int WeavePrintPass(WeaveContext& c) {
  WeaveCounters& n = c.counters;
  n.error = 0;
  if (c.control.endOfPage && AllSlotsDone(c)) {
    n.error = kWeavePageEnd;
    return 0;
  }
  if (PassBudgetSpent(c)) {
    n.error = kWeavePlanFailed;
    return 0;
  }
  // The head steps on only after a finished pass. If a pass fails on a missing line or in output,
  // nextPass stays 0 and the next call tries the same pass again.
  if (n.nextPass) {
    n.nextPass = 0;
    if (!WeaveNextPass(c)) {
      if (n.error == 0) n.error = kWeavePlanFailed;
      return 0;
    }
  }
  if (!WeaveBeginPass(c)) return 0;
  bool hasInk = false;
  if (!WeavePassReady(c, hasInk)) {
    n.error = kWeaveNotStored;
    return 0;
  }
  // A pass without ink sends nothing but is still finished, so its lines are booked and the
  // schedule moves on.
  if (hasInk && !WeaveEmitPass(c)) return 0;
  FinishPass(c);
  n.nextPass = 1;
  return 1;
}

// Puts the context at the first pass of an empty page. OpenEngine must have filled c.saved first,
// since tables and page length are restored from it.
void WeaveResetPage(WeaveContext& c) {
  WeaveCounters& n = c.counters;
  WeaveModeRecord& m = c.mode;
  c.tables = c.saved.tables;
  m.pageLines = c.saved.pageLines;
  m.windowEnd = c.saved.windowEnd;
  n.pass = -1;
  // One line above the highest line an offset can reach, so that storing starts at -largestOffset.
  const int32_t before = -m.largestOffset - 1;
  n.passFirstLine = before;
  // This also cancels a blankAbove set through WeaveSetOption, which therefore has to be set again
  // for each page.
  m.blankAbove = before;
  n.lastStored = before;
  n.nextInk = before;
  n.phase = 0;
  n.passInPhase = -1;
  n.error = 0;
  n.pageStartSent = 0;
  n.dataSent = 0;
  n.position = 0;
  for (int32_t& cursor : c.ringCursors) cursor = -1;
  c.control.endOfPage = 0;
  n.nextPass = 0;
  c.pass.base = 0;
  // Steps from pass -1 to the first pass here; nextPass is 0 so that the first WeavePrintPass does
  // not step a second time.
  WeaveNextPass(c);
  n.error = 0;
  // Read after the step, because the parity refers to the base of the first pass.
  m.referenceParity = PositiveMod(c.pass.base, 2);
  for (LineSlot& slot : c.slots) WeaveFreeSlot(slot);
}

void WeaveFreeContext(WeaveContext* c) {
  if (c == nullptr) return;
  WeaveSpillClose(*c);
  delete c;
}

namespace {

using EndPhaseFeed = WeaveControl::EndPhaseFeed;

// Declared ahead because the trial opens an engine and opening an engine may run the trial.
int OpenEngine(WeaveContext** out, const WeaveOpenArgs& args, EndPhaseFeed endPhaseFeed);

// The trial's printer: it reads the same data files and drops every command.
class TrialEnvironment : public WeaveEnvironment {
 public:
  // Holds only a reference, so the real environment must outlive this object.
  explicit TrialEnvironment(WeaveEnvironment& real) : real_(real) {}
  void Write(std::span<const uint8_t>) override {}
  std::optional<std::vector<uint8_t>> ReadDataFile(int number) override { return real_.ReadDataFile(number); }
  uint64_t TotalMemory() override { return real_.TotalMemory(); }
  std::string TempFolder() override { return real_.TempFolder(); }

 private:
  WeaveEnvironment& real_;
};

// Prints a page of this size with ink on every line of every plane through an engine that keeps
// the end phase's own rule, and answers whether it went through: a pass that would feed the paper
// backwards, or a line left unprinted when the passes run out, fails the page in the engine itself.
// The schedule does not depend on the line's width, so the trial's lines are narrow.
bool OwnEndPhaseRulePrints(const WeaveOpenArgs& args, int32_t planes) {
  if (args.sink.environment == nullptr) return false;
  // Declared before the context's owner, so the context is destroyed first and its environment is
  // still there when it closes.
  TrialEnvironment environment(*args.sink.environment);
  WeaveOpenArgs trial = args;
  trial.sink.environment = &environment;
  trial.bytesPerLine = 8;
  trial.leftOffset = 0;
  WeaveContext* context = nullptr;
  // kOwnRule never makes a trial due, which keeps the trial from starting another one.
  if (!OpenEngine(&context, trial, EndPhaseFeed::kOwnRule)) return false;
  std::unique_ptr<WeaveContext, void (*)(WeaveContext*)> owner(context, &WeaveFreeContext);
  const std::vector<uint8_t> ink(static_cast<size_t>(trial.bytesPerLine), 0xFF);
  RasterLineDesc desc;
  desc.bytesPerLine = trial.bytesPerLine;
  desc.lineCount = 1;
  for (int32_t p = 0; p < planes && p < kWeaveMaxPlanes; ++p) desc.planes[p] = ink.data();
  for (int32_t line = 0; line < args.pageLines; ++line) {
    desc.firstLine = line;
    const LineSource source{1, &desc};
    if (!WeaveWriteLines(context, &source, false, true, false)) return false;
  }
  return WeaveWriteLines(context, nullptr, true, true, false) != 0;
}

// Builds a context in dependency order: phase tables, head positions, buffers and store, the saved
// state, then the first page. The owner frees everything on an early return, and the caller's
// pointer stays null unless the open succeeds.
int OpenEngine(WeaveContext** out, const WeaveOpenArgs& args, EndPhaseFeed endPhaseFeed) {
  if (out == nullptr) return 0;
  *out = nullptr;
  WeaveContext* raw = nullptr;
  if (!WeaveCreateContext(&raw, args)) return 0;
  std::unique_ptr<WeaveContext, void (*)(WeaveContext*)> owner(raw, &WeaveFreeContext);
  WeaveContext& c = *raw;
  // WeaveBuildPhaseTables reads this choice, so it must be set before that call.
  c.control.endPhaseFeed = endPhaseFeed;
  WeaveModeRecord& m = c.mode;
  int32_t rows = 0;
  int32_t head = 0;
  for (const WeavePhase& p : c.phases) {
    rows = std::max(rows, p.RowsWithLines());
    head = std::max(head, p.HeadRows());
  }
  if (rows <= 0 || !TryResize(c.pass.entries, static_cast<size_t>(rows))) return 0;
  if (!WeaveBuildPhaseTables(c)) return 0;
  if (!WeaveInitHeadPositions(c)) return 0;
  if (!WeaveLoadThinningLuts(c)) return 0;
  const int32_t pitch = m.linesPerPitch;
  // Each ring holds a head's worth of its lines, and enough more that a plane printed some lines
  // below its row still finds those lines stored when the ring runs full.
  const int32_t extra = std::max(0, (m.largestOffset + pitch) / pitch - 1);
  // With 90 rows, pitch 8 and a largest offset of 20, extra is 28 / 8 - 1 = 2 and the store gets
  // 92 * 8 = 736 slots.
  const int64_t count = static_cast<int64_t>(rows + extra) * pitch;
  if (count > 0x100000) return 0;
  if (!c.control.inputDisabled) {
    const int64_t planesBytes = static_cast<int64_t>(m.planes) * m.bytesPerLine;
    const int64_t slotBytes = m.slotPadding + planesBytes;
    const int64_t lineBuffer = m.slotPadding + (m.slotPadding + planesBytes) / 8 + planesBytes + 64;
    const int64_t rowBuffer = m.bytesPerLine + m.bytesPerLine / 8 + 64;
    // A threshold of 0, 1 or -1 makes every byte a repeat block of two.
    const int64_t codedRow = 2 * static_cast<int64_t>(m.bytesPerLine) + 64;
    if (slotBytes > 0x7FFFFFF) return 0;
    c.lineBuffer = WeaveAlloc(static_cast<size_t>(lineBuffer), kAllocMoveable | kAllocZero);
    c.rleBuffer = WeaveAlloc(static_cast<size_t>(codedRow), kAllocMoveable | kAllocZero);
    c.blankRow = WeaveAlloc(static_cast<size_t>(rowBuffer), kAllocMoveable | kAllocZero);
    if (c.lineBuffer.empty() || c.rleBuffer.empty() || c.blankRow.empty()) return 0;
    if (!WeaveStoreCreate(c, static_cast<int32_t>(count), static_cast<int32_t>(slotBytes))) return 0;
  } else {
    c.slotsPerRing = 0;
  }
  c.saved.tables = c.tables;
  c.saved.pageLines = m.pageLines;
  c.saved.windowEnd = m.windowEnd;
  WeaveResetPage(c);
  if (c.control.endPhaseTrialDue && !c.control.inputDisabled && !OwnEndPhaseRulePrints(args, m.planes)) {
    // Closes the first engine, with its spill file, before building its replacement. The group
    // feed does not call for a trial, so this repeats once at most.
    owner.reset();
    return OpenEngine(out, args, EndPhaseFeed::kGroupFeed);
  }
  *out = owner.release();
  return 1;
}

}  // namespace

int WeaveOpen(WeaveContext** out, const WeaveOpenArgs& args) {
  return OpenEngine(out, args, EndPhaseFeed::kOwnRuleUnlessItFails);
}

// Does not flush: lines still waiting are dropped unless WeaveFlush ran before. A null context is
// accepted.
int WeaveClose(WeaveContext* context) {
  WeaveFreeContext(context);
  return 1;
}

// Ends the page and prints until no pass is left. Without permission to print it only marks the
// end, and a later flush does the printing.
int WeaveFlush(WeaveContext* context, bool printingAllowed) {
  if (context == nullptr) return 0;
  WeaveContext& c = *context;
  c.control.endOfPage = 1;
  if (!printingAllowed) return 1;
  while (WeavePrintPass(c)) {
  }
  // The loop also stops on real failures; the page-end code alone means that the page went
  // through.
  if (c.counters.error != kWeavePageEnd) return 0;
  // The passes ran out with ink still waiting: the page would silently lose those dots.
  if (InkLeft(c)) {
    c.counters.error = kWeavePlanFailed;
    return 0;
  }
  // Without this reset endOfPage stays set and the context remains on the finished page.
  if (c.control.resetAfterFlush) WeaveResetPage(c);
  if (c.control.formFeedAtFlush && !WeaveCmdFormFeed(c)) return 0;
  return 1;
}

int WeaveWriteLines(WeaveContext* context, const LineSource* source, bool flush, bool printingAllowed,
                    bool blank) {
  if (context == nullptr) return 0;
  WeaveContext& c = *context;
  if (!flush && source == nullptr) return 0;
  if (c.control.inputDisabled) return 0;
  // A flush ignores the source, so the last lines must be written by an earlier call.
  if (flush) return WeaveFlush(context, printingAllowed);
  RasterLineDesc desc;
  if (!ToDesc(*source, desc)) return 0;
  return WriteDesc(c, desc, printingAllowed, blank);
}

int WeaveSetOption(WeaveContext* context, int32_t option, int32_t value) {
  if (context == nullptr) return 0;
  WeaveContext& c = *context;
  switch (option) {
    case kWeaveOptionFlag:
      c.control.option0 = value != 0;
      return 1;
    case kWeaveOptionLeftOffset:
      if (c.control.leftTrim && !c.control.mirror) return WeaveSplitLeftOffset(c, value);
      return 0;
    case kWeaveOptionBlankAbove:
      c.mode.blankAbove = value;
      return 1;
    case kWeaveOptionFirstPassWidth: {
      const int32_t pixelsPerByte = 8 / c.mode.bitsPerPixel;
      // Rounds up to 8 pixels, then converts to bytes: 13 pixels become 16, which is 2 bytes at 1
      // bit per pixel and 4 bytes at 2 bits.
      const int64_t width = (static_cast<int64_t>(value) + 7) / 8 * 8 / pixelsPerByte;
      c.style.firstPassWidth = static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
      return width <= c.mode.bytesPerLine ? 1 : 0;
    }
    default:
      return 0;
  }
}

// WeavePrintPass clears the code at its start, so an earlier pass's error does not survive the
// next pass. A null context reads as 0.
int32_t WeaveGetError(const WeaveContext* context) {
  return context != nullptr ? context->counters.error : 0;
}

WeaveInfo WeaveDescribe(const WeaveContext* context) {
  WeaveInfo info;
  if (context == nullptr) return info;
  const WeaveContext& c = *context;
  info.planes = c.mode.planes;
  info.bitsPerPixel = c.mode.bitsPerPixel;
  info.bytesPerLine = c.mode.bytesPerLine;
  info.linesPerPitch = c.mode.linesPerPitch;
  info.slotCount = static_cast<int32_t>(c.slots.size());
  info.slotsInMemory = c.slotsInMemory;
  info.spilling = c.spill != nullptr;
  if (c.spill) info.spillPath = c.spill->path;
  // Taken from the saved tables, so it shows the rule settled at open whatever the working tables
  // hold now.
  info.endPhaseFeedCode = c.saved.tables[3].feedCode;
  return info;
}

}  // namespace korvane::weave
