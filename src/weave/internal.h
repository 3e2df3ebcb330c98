// The engine's steps, shared between its files. Nothing here is seen outside src/weave.
#pragma once

#include <cstdint>
#include <span>

#include "weave/context.h"

namespace korvane::weave {

// Set-up from the data files.
int WeaveCreateContext(WeaveContext** out, const WeaveOpenArgs& args);
int WeaveSplitLeftOffset(WeaveContext& c, int32_t offset);
// Planes of an engine kind; 0 for a kind the engine refuses.
int32_t WeaveKindPlanes(int32_t kind);
int WeaveSelectMode(WeaveContext& c);
int WeaveLoadThinningLuts(WeaveContext& c);
// The phase argument is ignored; list.id alone selects the record.
int WeaveLoadPhaseList(WeaveContext& c, PhaseList& list, int32_t file, int32_t phase);
// Closes the spill file before deleting the context, and accepts null.
void WeaveFreeContext(WeaveContext* c);

// Line store and spill file.
int WeaveStoreCreate(WeaveContext& c, int32_t count, int32_t slotBytes);
void WeaveInitSlot(WeaveContext& c, LineSlot& slot, int32_t line, int32_t planes);
// Null means no slot is free for this line at present; AcquireSlot then prints passes until one
// is.
LineSlot* WeaveSlotNextFree(WeaveContext& c, int32_t line);
// Callers must expect null, which they take to mean that the line is not in the store.
LineSlot* WeaveSlotFind(WeaveContext& c, int32_t line);
// Callers free a slot as soon as this is true, so it must not hold while a later pass still needs
// the line.
bool WeaveSlotComplete(const WeaveContext& c, const LineSlot& slot);
bool WeaveSlotHasInk(const WeaveContext& c, const LineSlot& slot);
void WeaveFreeSlot(LineSlot& slot);
uint8_t* WeavePlaneAddress(WeaveContext& c, LineSlot& slot, int32_t plane);
// The shift comes from LineBitOffset and can differ between odd and even lines of the same plane.
int WeaveStorePlane(WeaveContext& c, LineSlot& slot, const uint8_t* source, int32_t start, int32_t length,
                    int32_t plane, int32_t bitShift);
// StoreLine calls this once, after the last plane, and skips it for lines stored as wholly blank.
int WeaveWriteSpilledSlot(WeaveContext& c, LineSlot& slot);
int WeaveLoadSpilledSlots(WeaveContext& c, int32_t plane);
const uint8_t* WeaveRowData(WeaveContext& c, int32_t row, int32_t plane, const LineSlot* slot);
int32_t WeaveRingOf(const WeaveContext& c, int32_t line);
int32_t WeaveSlotIndex(const WeaveContext& c, const LineSlot* slot);
void WeaveSpillClose(WeaveContext& c);

// Scheduler.
int WeaveFeedValue(WeaveContext& c, int32_t pass, int32_t phase, int32_t& feed);
// The pass at to is not included, so adjoining ranges can be added without counting a pass twice.
int WeaveSumFeeds(WeaveContext& c, int32_t from, int32_t to, int32_t phase, int32_t& out);
// The feed that takes the head from pass - 1 to pass of the phase, as its stepping finds it.
int WeaveFeedToPass(WeaveContext& c, int32_t phase, int32_t pass, int32_t& feed);
// Needs the reference phase's start and feed code in their final form.
int WeaveBuildNozzleTable(WeaveContext& c, int32_t phase, int32_t firstPass);
int WeaveBuildPhaseTables(WeaveContext& c);
int WeaveInitHeadPositions(WeaveContext& c);
// Called once by WeaveResetPage for the first pass, and after that only when the pass before it is
// finished.
int WeaveNextPass(WeaveContext& c);
// Can run again for the same pass, because WeavePrintPass repeats a pass that failed; it must not
// assume that the head has moved since.
int WeaveBeginPass(WeaveContext& c);
void WeaveSetNozzleLines(WeaveContext& c, int32_t base);
bool WeaveInPhase2(WeaveContext& c, int32_t base, int32_t passInPhase, int32_t feed);
int WeaveAdvancePhase(WeaveContext& c, int32_t& base, int32_t& phase, int32_t& passInPhase);

// Phase boundaries.
int WeaveFindPhase2Start(WeaveContext& c);
int WeaveSetupBottom(WeaveContext& c, int32_t& base, int32_t& phase, int32_t& passInPhase,
                     int32_t currentBase, int32_t phase2Feed);
int WeaveStartBottomPhase(WeaveContext& c, int32_t& base, int32_t currentBase);
int WeaveRemapMasks(WeaveContext& c, int32_t source, int32_t target, int32_t firstPass);
bool WeavePositionsMesh(WeaveContext& c, std::span<const int32_t> a, std::span<const int32_t> b);

// Pass output.
int WeavePassReady(WeaveContext& c, bool& hasInk);
int WeaveChooseCompression(WeaveContext& c, int32_t plane, int32_t& startPixel);
int WeaveEmitRow(WeaveContext& c, int32_t plane, int32_t row);
int WeaveThinRow(const WeaveContext& c, const uint8_t* source, uint8_t* destination, uint16_t mask,
                 int32_t& length, int32_t phase);
int32_t WeaveRleEncode(const uint8_t* source, uint8_t* destination, int32_t length, bool write,
                       int32_t threshold);
int32_t WeaveHorizontalPassOffset(const WeaveContext& c, int32_t pixel);
bool WeaveRowPrintsData(const WeaveContext& c, int32_t row, int32_t plane, const LineSlot* slot);
LineSlot* WeaveRowPlaneSlot(WeaveContext& c, int32_t row, int32_t plane);

// Encoder.
int WeaveEncodeCommand(WeaveContext& c, int32_t id, std::span<const uint8_t> params);
int WeaveSinkSend(SinkBlock* sink, int32_t id, std::span<const uint8_t> bytes);
// A failure leaves the pass unfinished, with no line marked as printed.
int WeaveEmitPass(WeaveContext& c);
// The flush sends this after the page reset, so it must not rely on the finished page's counters.
int WeaveCmdFormFeed(WeaveContext& c);
int WeaveCmdColour(WeaveContext& c, int32_t plane);
int WeaveCmdPositionAbsolute(WeaveContext& c, int32_t position);
int WeaveCmdPositionRelative(WeaveContext& c, int32_t position);
int WeaveCmdPosition(WeaveContext& c, int32_t position);
int WeaveCmdDotShift(WeaveContext& c, int32_t shift);
int WeaveCmdFeed(WeaveContext& c, int32_t lines);
void WeaveRasterDensity(const WeaveContext& c, int32_t& density, int32_t& rows);
int WeaveCmdRasterHeader(WeaveContext& c, int32_t rowBytes, int32_t density, int32_t rows, int32_t plane,
                         int32_t compress);
int WeaveCmdResolution(WeaveContext& c);
int WeaveCmdPassMark(WeaveContext& c);
int WeaveEmitPageStart(WeaveContext& c);
int WeaveEmitBandMode(WeaveContext& c);
int WeaveEmitFeed(WeaveContext& c);
int WeaveEmitDirection(WeaveContext& c);
int WeaveEmitPosition(WeaveContext& c, int32_t startPixel);
int WeaveEmitPlanes(WeaveContext& c);

// Engine.
int WeavePrintPass(WeaveContext& c);
// Frees all slots, so lines not yet printed are lost; flush first to keep them.
void WeaveResetPage(WeaveContext& c);

// Small arithmetic helpers with the sign rules the formulas need.
inline int32_t PositiveMod(int32_t a, int32_t m) {
  // Lines above the page are negative and C++ remainders take the sign of the dividend: -3 % 2 is
  // -1, which becomes 1 here. A modulus of 0 or less gives 0 instead of a division by zero.
  if (m <= 0) return 0;
  const int32_t r = a % m;
  return r < 0 ? r + m : r;
}

// Resize a container without letting an allocation failure escape as an exception.
template <typename V>
bool TryResize(V& v, size_t n) {
  // On false the container cannot be assumed to have the new size, so the caller has to give up
  // before indexing it.
  try {
    v.resize(n);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace korvane::weave
