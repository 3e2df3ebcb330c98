// Pass output: is the pass ready, which bytes of each plane it covers, whether to compress, and the
// bytes of every nozzle row.
#include <algorithm>
#include <limits>

#include "weave/internal.h"

namespace korvane::weave {
namespace {

bool InsideWindow(const WeaveContext& c, int32_t line) {
  const int32_t top = c.mode.topLimit - c.mode.largestOffset;
  const int32_t end = c.control.endOfPage ? c.counters.lastStored + 1 : c.mode.windowEnd;
  return line >= top && line < end;
}

// h capped at 720 and v, for the scaling rules of horizontal positions.
void ScalingResolutions(const WeaveContext& c, int32_t& h, int32_t& v) {
  h = std::min<int32_t>(c.mode.horizontalResolution, 720);
  v = c.mode.verticalResolution;
}

void PassExtent(WeaveContext& c, int32_t plane, int32_t& startPixel) {
  WeavePass& pass = c.pass;
  const WeaveModeRecord& m = c.mode;
  const int32_t bpl = m.bytesPerLine;
  int32_t first = bpl;
  int32_t trailing = bpl;
  bool any = false;
  for (int32_t i = 0; i < pass.rows; ++i) {
    const LineSlot* slot = WeaveRowPlaneSlot(c, i, plane);
    if (!WeaveRowPrintsData(c, i, plane, slot)) continue;
    any = true;
    first = std::min(first, slot->firstByte[plane]);
    trailing = std::min(trailing, slot->trailingBytes[plane]);
  }
  const int32_t width = c.style.firstPassWidth;
  if (c.counters.pass == 0 && plane == 0 && width > 0) {
    first = 0;
    trailing = bpl - width;
  } else if (!any) {
    pass.firstByte = bpl;
    pass.trailingBytes = 0;
    pass.rowBytes = 0;
    startPixel = 0;
    return;
  }
  startPixel = 0;
  if (first < bpl) {
    const int32_t bits = m.bitsPerPixel;
    int32_t t = c.phases[c.counters.phase].horizontalPasses * bits * 8;
    int32_t h = 0, v = 0;
    ScalingResolutions(c, h, v);
    const bool scaling = !c.style.noScaling;
    if (scaling) t = h < v ? t / (v / h) : t * (h / v);
    const int32_t a = std::max(1, m.positionAlignment);
    auto pixelOf = [&](int32_t byte) {
      int64_t position = static_cast<int64_t>(byte) * 8 / bits;
      if (scaling) position = v < h ? position / (h / v) : position * (v / h);
      return static_cast<int32_t>(std::min<int64_t>(position, std::numeric_limits<int32_t>::max()));
    };
    first = first / a * a;
    int32_t position = pixelOf(first);
    while (t > 0 && position % t != 0 && first > 0) {
      const int32_t step = std::max(1, (position % t) * bits / 8);
      first = std::max(0, first - step) / a * a;
      position = pixelOf(first);
    }
    trailing = std::max(0, trailing) / a * a;
    if (first + trailing > bpl) trailing = (bpl - first) / a * a;
    startPixel = position;
  } else {
    first = bpl;
    trailing = 0;
  }
  pass.firstByte = first;
  pass.trailingBytes = trailing;
  pass.rowBytes = bpl - first - trailing;
}

int32_t RleSize(WeaveContext& c, int32_t plane) {
  WeavePass& pass = c.pass;
  int32_t size = 0;
  for (int32_t i = 0; i < pass.rows; ++i) {
    const LineSlot* slot = WeaveRowPlaneSlot(c, i, plane);
    if (WeaveRowPrintsData(c, i, plane, slot)) {
      if (!(slot->flags & kSlotInMemory)) {
        pass.compress = 1;
        return 0;
      }
      size += WeaveRleEncode(WeaveRowData(c, i, plane, slot), nullptr, pass.rowBytes, false,
                             c.control.runThreshold);
    } else {
      size += 2 * ((pass.rowBytes + 127) / 128);
    }
  }
  return size;
}

}  // namespace

LineSlot* WeaveRowPlaneSlot(WeaveContext& c, int32_t row, int32_t plane) {
  if (row < 0 || row >= c.pass.rows) return nullptr;
  return WeaveSlotFind(c, c.pass.entries[row].line + c.mode.colourOffsets[plane]);
}

bool WeaveRowPrintsData(const WeaveContext& c, int32_t row, int32_t plane, const LineSlot* slot) {
  if (row < 0 || row >= c.pass.rows || slot == nullptr) return false;
  if (c.pass.entries[row].state & kRowIdle) return false;
  return !slot->blank[plane] && !slot->consumed[plane];
}

int WeavePassReady(WeaveContext& c, bool& hasInk) {
  hasInk = false;
  WeavePass& pass = c.pass;
  const WeaveModeRecord& m = c.mode;
  for (int32_t i = 0; i < pass.rows; ++i) {
    NozzleEntry& e = pass.entries[i];
    // The row's own line, whatever offsets the planes have.
    e.slot = WeaveSlotFind(c, e.line);
    const bool idle = (e.state & kRowIdle) != 0;
    for (int32_t j = 0; j < m.planes; ++j) {
      const int32_t line = e.line + m.colourOffsets[j];
      const LineSlot* slot = WeaveSlotFind(c, line);
      if (!idle && slot == nullptr && InsideWindow(c, line)) {
        c.counters.error = kWeaveNotStored;
        return 0;
      }
      if (!idle && slot != nullptr && !slot->blank[j] && !slot->consumed[j]) hasInk = true;
    }
  }
  if (c.counters.pass == 0 && c.style.firstPassWidth > 0) hasInk = true;
  return 1;
}

int WeaveChooseCompression(WeaveContext& c, int32_t plane, int32_t& startPixel) {
  WeavePass& pass = c.pass;
  PassExtent(c, plane, startPixel);
  pass.compress = 0;
  if (pass.rowBytes <= 0) return 1;
  if (c.phases[c.counters.phase].horizontalPasses > 1) {
    pass.compress = 1;
    return 1;
  }
  const int64_t plain = static_cast<int64_t>(pass.rowBytes) * pass.rows;
  const int32_t size = RleSize(c, plane);
  if (pass.compress == 0 && size < plain) pass.compress = 1;
  return 1;
}

int WeaveEmitRow(WeaveContext& c, int32_t plane, int32_t row) {
  WeavePass& pass = c.pass;
  const WeavePhase& phase = c.phases[c.counters.phase];
  const LineSlot* slot = WeaveRowPlaneSlot(c, row, plane);
  const bool prints = WeaveRowPrintsData(c, row, plane, slot);
  const uint16_t rowMask = row < pass.rows ? pass.entries[row].mask : pass.mask;
  const uint8_t* data = prints ? WeaveRowData(c, row, plane, slot) : c.blankRow.data();
  int32_t length = pass.rowBytes;
  if (pass.mask != 0xFFFF || rowMask != 0xFFFF) {
    if (!prints) {
      const int32_t s = phase.subPasses;
      const int32_t n = phase.horizontalPasses;
      const int32_t divisor = std::max(1, s / std::max(1, s / n));
      length = (pass.rowBytes + divisor - 1) / divisor;
    } else {
      if (!WeaveThinRow(c, data, c.lineBuffer.data(), rowMask, length, c.counters.phase)) {
        c.counters.error = kWeaveBadThinning;
        return 0;
      }
      data = c.lineBuffer.data();
    }
  }
  if (pass.compress) {
    length = WeaveRleEncode(data, c.rleBuffer.data(), length, true, c.control.runThreshold);
    data = c.rleBuffer.data();
  }
  if (length >= 0x10000) {
    c.counters.error = kWeaveRefused;
    return 0;
  }
  const uint8_t* bytes = data;
  return WeaveEncodeCommand(c, kCmdRasterData, std::span<const uint8_t>(bytes, static_cast<size_t>(length)));
}

}  // namespace korvane::weave
