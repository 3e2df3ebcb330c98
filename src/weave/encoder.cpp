// The raster command encoder: the page-start commands and, for every pass, band mode, feed,
// direction, and per plane colour, position, raster header and one data command per nozzle row.
#include <algorithm>
#include <array>

#include "base/byte_order.h"
#include "weave/internal.h"

namespace korvane::weave {
namespace {

// The fixed bytes that open each command; parameters follow in the order sent.
struct CommandTemplate {
  // How many of the seven bytes are sent. Bytes past it are zero filler, and a length of 0 means
  // the command has no opening bytes.
  uint8_t length;
  uint8_t bytes[7];
};
// Indexed by command id, so an entry's place is its meaning and none may be moved. In the entries
// opening 0x1B 0x28 the two bytes after the command letter give the parameter count, low byte
// first, and must match what the callers append. Entry 10 counts 4: the fixed 0xA0 0x05 (1440) and
// two bytes from the caller. Entry 23 leaves the count out, so WeaveEmitPageStart sends it.
constexpr CommandTemplate kTemplates[24] = {
    {2, {0x1B, 0x72}},                                // 0 short colour
    {5, {0x1B, 0x28, 0x72, 0x02, 0x00}},              // 1 long colour
    {0, {}},                                          // 2 never sent
    {0, {}},                                          // 3 row data, no header
    {2, {0x1B, 0x2E}},                                // 4 old raster header
    {5, {0x1B, 0x28, 0x69, 0x01, 0x00}},              // 5 weave mode, short
    {5, {0x1B, 0x28, 0x56, 0x02, 0x00}},              // 6 absolute vertical, 16-bit
    {5, {0x1B, 0x28, 0x76, 0x02, 0x00}},              // 7 relative feed, 16-bit
    {2, {0x1B, 0x24}},                                // 8 absolute horizontal, 16-bit
    {2, {0x1B, 0x5C}},                                // 9 relative horizontal
    {7, {0x1B, 0x28, 0x5C, 0x04, 0x00, 0xA0, 0x05}},  // 10 relative horizontal in 1/1440 inch
    {1, {0x0C}},                                      // 11 form feed
    {1, {0x0D}},                                      // 12 carriage return
    {2, {0x1B, 0x06}},                                // 13 pass mark
    {7, {0x1B, 0x28, 0x64, 0x04, 0x00, 0xA0, 0x05}},  // 14 two bytes
    {5, {0x1B, 0x28, 0x65, 0x02, 0x00}},              // 15 dot shift
    {7, {0x1B, 0x28, 0x44, 0x04, 0x00, 0x40, 0x38}},  // 16 resolution on the 14400 base
    {2, {0x1B, 0x69}},                                // 17 new raster header
    {5, {0x1B, 0x28, 0x56, 0x04, 0x00}},              // 18 absolute vertical, 32-bit
    {5, {0x1B, 0x28, 0x76, 0x04, 0x00}},              // 19 relative feed, 32-bit
    {5, {0x1B, 0x28, 0x24, 0x04, 0x00}},              // 20 absolute horizontal, 32-bit
    {6, {0x1B, 0x28, 0x4B, 0x03, 0x00, 0x00}},        // 21 band mode
    {2, {0x1B, 0x55}},                                // 22 direction
    {3, {0x1B, 0x28, 0x69}},                          // 23 weave mode block
};

// The old colour commands name the four inks by colour, and the long form also the light cyan and
// light magenta as a density of their colour; they have no name for the inks past those.
constexpr uint16_t kLongColour[6] = {0x0000, 0x0200, 0x0100, 0x0400, 0x0201, 0x0101};
// Indexed by plane, or by plane + 1 in a mode of kind 2; see WeaveCmdColour.
constexpr int8_t kShortColour[4] = {0, 2, 1, 4};
// The row is style.colourTable and the column the plane. The two rows differ just in planes 6 and
// 7, and -1 marks a plane the header refuses.
constexpr int16_t kHeaderColour[2][8] = {{0x00, 0x02, 0x01, 0x04, 0x12, 0x11, 0x24, -1},
                                         {0x00, 0x02, 0x01, 0x04, 0x12, 0x11, 0x10, 0x30}};

// Parameter bytes of one command, little-endian where wide.
class Params {
 public:
  // Keeps the low eight bits of v. A byte beyond the array's capacity is dropped, not written.
  Params& U8(uint32_t v) {
    if (size_ < bytes_.size()) bytes_[size_++] = static_cast<uint8_t>(v);
    return *this;
  }
  // Low byte first: 1440 (0x05A0) goes out as A0 05.
  Params& LE16(uint32_t v) { return U8(v).U8(v >> 8); }
  Params& LE32(uint32_t v) { return LE16(v).LE16(v >> 16); }
  Params& Bytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(p[i]);
    return *this;
  }
  // A view into this object, not a copy. The chained temporaries passed to Send live until that
  // call returns, which is long enough.
  std::span<const uint8_t> span() const { return {bytes_.data(), size_}; }

 private:
  // With the longest opening of 7 bytes, a full array makes 127 bytes and still fits the 128-byte
  // buffer in WeaveEncodeCommand.
  std::array<uint8_t, 120> bytes_{};
  size_t size_ = 0;
};

// Turns a failure of the encoder or the sink into kWeaveRefused in the counters, so callers need
// only pass the 0 on.
int Send(WeaveContext& c, int32_t id, const Params& params) {
  if (!WeaveEncodeCommand(c, id, params.span())) {
    c.counters.error = kWeaveRefused;
    return 0;
  }
  return 1;
}

}  // namespace

int WeaveCmdColour(WeaveContext& c, int32_t plane) {
  // A plane that the command cannot name is refused, as the new raster header refuses one: sent
  // under another ink's code, its dots would print in that ink.
  if (c.style.longColour) {
    if (plane < 0 || plane >= static_cast<int32_t>(std::size(kLongColour))) {
      c.counters.error = kWeaveRefused;
      return 0;
    }
    return Send(c, kCmdColourLong, Params().LE16(kLongColour[plane]));
  }
  // The table starts one entry later for kind 2: plane 0 takes code 2 there, and plane 3 would
  // need index 4 and is refused.
  const int32_t index = c.mode.kind == 2 ? plane + 1 : plane;
  if (index < 0 || index >= static_cast<int32_t>(std::size(kShortColour))) {
    c.counters.error = kWeaveRefused;
    return 0;
  }
  return Send(c, kCmdColourShort, Params().U8(static_cast<uint8_t>(kShortColour[index])));
}

int WeaveCmdPositionAbsolute(WeaveContext& c, int32_t position) {
  const WeaveModeRecord& m = c.mode;
  int64_t offset = m.leftOffset;
  // The left offset is counted in vertical units and is brought to 1440ths here. With 720 lines an
  // offset of 100 becomes 200. The position is added as it stands, so it must already be in the
  // unit of the command.
  if (m.horizontalResolution == 1440 && !c.style.noScaling) offset = offset * 1440 / m.verticalResolution;
  if (offset == 0 && position == 0) return 1;
  const int64_t sum = offset + position;
  if (sum >= 0x8000000 || sum < 0) return 0;
  return Send(c, kCmdHorizontalAbsolute32, Params().LE32(static_cast<uint32_t>(sum)));
}

int WeaveCmdPositionRelative(WeaveContext& c, int32_t position) {
  const WeaveModeRecord& m = c.mode;
  if (m.leftOffset == 0 && position == 0) return 1;
  const bool fine = m.horizontalResolution == 1440;
  // The left offset counts double in 1440 modes while the position is not scaled: offset 10 and
  // position 5 give 25.
  int64_t amount = fine ? position + 2 * static_cast<int64_t>(m.leftOffset)
                        : position + static_cast<int64_t>(m.leftOffset);
  const int32_t id = fine ? kCmdHorizontalRelative1440 : kCmdHorizontalRelative;
  // Relative moves add up, so a long one is split: 20000 goes out as 16383 and 3617. An amount of
  // zero or less sends nothing and still succeeds.
  while (amount > 0) {
    const int64_t chunk = std::min<int64_t>(amount, 0x3FFF);
    if (!Send(c, id, Params().LE16(static_cast<uint32_t>(chunk)))) return 0;
    amount -= chunk;
  }
  return 1;
}

int WeaveCmdPosition(WeaveContext& c, int32_t position) {
  return c.style.absolutePosition ? WeaveCmdPositionAbsolute(c, position)
                                  : WeaveCmdPositionRelative(c, position);
}

int WeaveCmdDotShift(WeaveContext& c, int32_t shift) {
  const WeaveModeRecord& m = c.mode;
  // The shift is sent in 1440ths: 3 dots with 720 lines become 6. The wide type keeps the
  // multiplication from overflowing.
  const int64_t value =
      m.horizontalResolution == 1440 ? shift : static_cast<int64_t>(shift) * 1440 / m.verticalResolution;
  return Send(c, kCmdDotShift,
              Params().U8(static_cast<uint32_t>(value) & 0xFF).U8(static_cast<uint16_t>(m.dotSize) & 0xFF));
}

int WeaveCmdFeed(WeaveContext& c, int32_t lines) {
  if (c.style.feed32) {
    if (lines < 0) {
      c.counters.error = kWeaveRefused;
      return 0;
    }
    int64_t left = lines;
    // A feed this long reaches no page; it goes out in pieces the printer takes.
    while (left > 0) {
      const int64_t chunk = std::min<int64_t>(left, 0x7FFFFFF);
      if (!Send(c, kCmdFeed32, Params().LE32(static_cast<uint32_t>(chunk)))) return 0;
      left -= chunk;
    }
  } else {
    // The 16-bit form carries at most 16383 lines at a time, so a feed of 40000 takes three
    // commands: 16383, 16383 and 7234.
    int32_t left = lines;
    while (left > 0) {
      const int32_t chunk = std::min(left, 0x3FFF);
      if (!Send(c, kCmdFeed16, Params().LE16(static_cast<uint32_t>(chunk)))) return 0;
      left -= chunk;
    }
  }
  // WeaveEmitFeed works out the next feed from this position, so it moves by the whole distance,
  // and only once all the pieces are accepted.
  c.counters.position += lines;
  return 1;
}

// The vertical density byte and the row count of the current phase.
void WeaveRasterDensity(const WeaveContext& c, int32_t& density, int32_t& rows) {
  const WeaveModeRecord& m = c.mode;
  // The distance between nozzle rows as a resolution: 720 lines at 8 per pitch give 90, hence a
  // density of 160 on the 14400 base or 40 on the 3600 base. Both lower bounds of 1 prevent a
  // division by zero.
  const int32_t step = std::max(1, m.verticalResolution / std::max(1, m.linesPerPitch));
  density = (c.style.newStyle ? 14400 : 3600) / step;
  rows = static_cast<uint16_t>(c.phases[c.counters.phase].HeadRows());
}

int WeaveCmdRasterHeader(WeaveContext& c, int32_t rowBytes, int32_t density, int32_t rows, int32_t plane,
                         int32_t compress) {
  const WeaveModeRecord& m = c.mode;
  const int32_t passes = std::max(1, c.phases[c.counters.phase].horizontalPasses);
  if (c.style.newStyle) {
    // A nozzle row carries its share of the line in each horizontal pass: 600 bytes in 2 passes
    // are 300 per row. The new header counts these bytes, the old one below counts dots, here
    // 2400.
    const int32_t perRow = rowBytes / passes;
    const int32_t table = c.style.colourTable;
    const int32_t code =
        (table == 0 || table == 1) && plane >= 0 && plane < 8 ? kHeaderColour[table][plane] : -1;
    if (perRow > 0xFFFF || perRow == 0 || rows == 0 || code < 0) {
      c.counters.error = kWeaveRefused;
      return 0;
    }
    return Send(c, kCmdRasterHeaderNew,
                Params().U8(code).U8(compress).U8(m.bitsPerPixel).LE16(perRow).LE16(rows));
  }
  // The old header has a single byte for the row count.
  if (rows >= 256) return 0;
  const int64_t dots = static_cast<int64_t>(rowBytes) * 8 / passes;
  if (dots >= 0x10000) {
    c.counters.error = kWeaveRefused;
    return 0;
  }
  // Dot spacing on the 3600 base, widened by the passes that interleave: 5 for one pass at 720, 10
  // for two.
  const int32_t horizontal = passes * 3600 / m.horizontalResolution;
  return Send(c, kCmdRasterHeaderOld,
              Params().U8(compress).U8(density).U8(horizontal).U8(rows).LE16(static_cast<uint32_t>(dots)));
}

int WeaveCmdResolution(WeaveContext& c) {
  int32_t density = 0, rows = 0;
  WeaveRasterDensity(c, density, rows);
  // Sent once at page start, so the passes of phase 2 stand for the whole page here, whatever the
  // current phase.
  const int32_t horizontal = c.phases[2].horizontalPasses * 14400 / c.mode.horizontalResolution;
  return Send(c, kCmdResolution, Params().U8(density).U8(horizontal));
}

int WeaveCmdPassMark(WeaveContext& c) {
  // Other weave styles have no pass mark; leaving it out counts as success.
  if (c.mode.weaveStyle != 1) return 1;
  return Send(c, kCmdPassMark, Params());
}

int WeaveEmitPageStart(WeaveContext& c) {
  switch (c.style.weaveModeCommand) {
    case 0:
      break;
    case 1:
      if (!Send(c, kCmdModeShort, Params().U8(c.mode.modeBlock[0]))) return 0;
      break;
    case 2:
      // The count goes first because the command's fixed bytes lack it. It must stay within the 16
      // bytes of modeBlock, since exactly that many are read.
      if (!Send(c, kCmdModeBlock,
                Params()
                    .LE16(static_cast<uint16_t>(c.mode.modeBlockCount))
                    .Bytes(c.mode.modeBlock, c.mode.modeBlockCount)))
        return 0;
      break;
    default:
      c.counters.error = kWeaveRefused;
      return 0;
  }
  // The dot size travels as the second byte of the dot shift command, so a shift of 0 sets the
  // size without moving anything.
  if (c.style.dotSizeCommand && !WeaveCmdDotShift(c, 0)) return 0;
  if (c.style.newStyle && !WeaveCmdResolution(c)) return 0;
  return 1;
}

// Tells the printer whether the coming band needs any ink but plane 0's.
int WeaveEmitBandMode(WeaveContext& c) {
  const WeaveModeRecord& m = c.mode;
  const int32_t pitch = m.linesPerPitch;
  // A band is as many passes as there are lines per pitch, and the command is sent only at the
  // first of them. With one plane there is no other ink to announce.
  if (c.control.bandMode == -1 || m.planes <= 1 || c.counters.passInPhase % pitch != 0) return 1;
  const int32_t phase = c.counters.phase;
  const int32_t rows = c.phases[phase].RowsWithLines();
  int32_t base = c.pass.base;
  bool onlyPlane0 = true;
  // Walks the passes of the band ahead of time, adding each feed to the base to find the lines
  // that pass will print. The walk stops at the first line that needs another ink.
  for (int32_t q = 0; q < pitch && onlyPlane0; ++q) {
    if (q > 0) {
      int32_t f = 0;
      if (!WeaveFeedToPass(c, phase, c.counters.passInPhase + q, f)) return 0;
      base += f;
    }
    for (int32_t r = 0; r < rows && onlyPlane0; ++r) {
      const int32_t line = base + r * pitch;
      // Lines past the window, or past the last stored line once the page has ended, will bring no
      // data and so cannot call for colour.
      if (line >= m.windowEnd || (c.control.endOfPage && line > c.counters.lastStored)) continue;
      const LineSlot* slot = WeaveSlotFind(c, line);
      // A line not stored yet may yet bring colour: the band cannot be promised plane 0 only.
      if (slot == nullptr) {
        onlyPlane0 = false;
        break;
      }
      for (int32_t j = 1; j < m.planes; ++j)
        if (!slot->blank[j]) onlyPlane0 = false;
    }
  }
  return Send(c, kCmdBandMode,
              Params().U8(onlyPlane0 ? 1 : 0).U8(static_cast<uint16_t>(c.control.bandMode) & 0xFF));
}

int WeaveEmitFeed(WeaveContext& c) {
  const WeaveModeRecord& m = c.mode;
  const int32_t top = m.topOffset > 0 ? m.topOffset : m.topMargin;
  // The feed is the gap between where the paper is and where the pass begins: top 60, base 100 and
  // position 148 give 12 lines. A negative gap would mean feeding backwards and is refused.
  const int64_t distance = static_cast<int64_t>(top) + c.pass.base - c.counters.position;
  if (distance < 0) {
    c.counters.error = kWeaveRefused;
    return 0;
  }
  if (distance > 0) return WeaveCmdFeed(c, static_cast<int32_t>(distance));
  // Without a feed, mode 2 separates two passes by a mark instead. Clearing dataSent prevents a
  // second mark until a plane has been printed again.
  if (c.style.passMarkMode == 2 && c.counters.dataSent) {
    if (!WeaveCmdPassMark(c)) return 0;
    c.counters.dataSent = 0;
  }
  return 1;
}

int WeaveEmitDirection(WeaveContext& c) {
  if (!c.style.direction || !c.control.offsetString) return 1;
  // Alternates by pass number, 0x31 for even passes and 0x33 for odd ones.
  return Send(c, kCmdDirection, Params().U8(c.counters.pass % 2 == 0 ? 0x31 : 0x33));
}

int WeaveEmitPosition(WeaveContext& c, int32_t startPixel) {
  // Pixels covered by one output byte of a row over all horizontal passes: 2 passes at 2 bits per
  // pixel give 32. A start off this grid would fall inside a byte, so it is refused.
  const int32_t unit = c.phases[c.counters.phase].horizontalPasses * c.mode.bitsPerPixel * 8;
  if (unit <= 0 || startPixel % unit != 0) {
    c.counters.error = kWeaveRefused;
    return 0;
  }
  const int32_t position = WeaveHorizontalPassOffset(c, startPixel);
  return c.style.dotShift ? WeaveCmdDotShift(c, position) : WeaveCmdPosition(c, position);
}

int WeaveEmitPlanes(WeaveContext& c) {
  const WeaveModeRecord& m = c.mode;
  bool positioned = false;
  int32_t previousOffset = -1;
  for (int32_t k = 0; k < m.planes; ++k) {
    const int32_t plane = m.planeOrder[k];
    int32_t startPixel = 0;
    if (!WeaveChooseCompression(c, plane, startPixel)) return 0;
    // Nothing to print in this plane: it gets no colour, position or header, and previousOffset
    // keeps the value of the last plane printed.
    if (c.pass.rowBytes <= 0) continue;
    // A dot shift serves all planes of the pass, so it goes out once, before the first plane that
    // prints. Otherwise each plane gets its own position, after its colour. New style sends no
    // colour command, as its raster header names the ink.
    if (c.style.dotShift) {
      if (!positioned) {
        if (!WeaveEmitPosition(c, startPixel)) return 0;
        positioned = true;
      }
      if (!c.style.newStyle && !WeaveCmdColour(c, plane)) return 0;
    } else {
      if (!c.style.newStyle && !WeaveCmdColour(c, plane)) return 0;
      if (!WeaveEmitPosition(c, startPixel)) return 0;
    }
    // Spilled lines are read back only when the colour offset changes; planes with equal offsets
    // share the slots already loaded.
    if (c.spill && m.colourOffsets[plane] != previousOffset) {
      if (!WeaveLoadSpilledSlots(c, plane)) return 0;
    }
    previousOffset = m.colourOffsets[plane];
    int32_t density = 0, rows = 0;
    WeaveRasterDensity(c, density, rows);
    if (!WeaveCmdRasterHeader(c, c.pass.rowBytes, density, rows, plane, c.pass.compress)) return 0;
    // The header has announced this many rows, so each one must follow, idle rows included, or the
    // printer would take later commands for row data.
    for (int32_t r = 0; r < rows; ++r) {
      if (!WeaveEmitRow(c, plane, r)) return 0;
    }
    c.counters.dataSent = 1;
    if (c.style.carriageReturn && !Send(c, kCmdCarriageReturn, Params())) return 0;
  }
  return 1;
}

int WeaveSinkSend(SinkBlock* sink, int32_t id, std::span<const uint8_t> bytes) {
  if (sink == nullptr || sink->environment == nullptr) return 0;
  if (id == kCmdFormFeed) {
    // A suppressed form feed is reported as sent, so the caller sees no error.
    if (sink->suppressFormFeed) return 1;
    if (sink->lineFeedBeforeFormFeed) {
      static constexpr uint8_t kLineFeed[1] = {0x0A};
      sink->environment->Write(kLineFeed);
    }
  }
  sink->environment->Write(bytes);
  return 1;
}

int WeaveEncodeCommand(WeaveContext& c, int32_t id, std::span<const uint8_t> params) {
  if (id < 0 || id > 23 || id == kCmdNone) return 0;
  const bool newStyle = c.style.newStyle != 0;
  // Each style has its own raster header, and the colour commands belong to the old style alone. A
  // command of the other style is refused before anything is written.
  if (newStyle && (id == kCmdColourShort || id == kCmdColourLong || id == kCmdRasterHeaderOld)) return 0;
  if (!newStyle && (id == kCmdResolution || id == kCmdRasterHeaderNew)) return 0;
  // Row data has no opening bytes and may be longer than the buffer below, so it goes to the sink
  // directly.
  if (id == kCmdRasterData) return WeaveSinkSend(&c.sink, id, params);
  const CommandTemplate& t = kTemplates[id];
  std::array<uint8_t, 128> buffer{};
  if (t.length + params.size() > buffer.size()) return 0;
  std::copy(t.bytes, t.bytes + t.length, buffer.begin());
  std::copy(params.begin(), params.end(), buffer.begin() + t.length);
  // Opening and parameters go out in a single write, so a refused command leaves no partial bytes
  // behind.
  return WeaveSinkSend(&c.sink, id, std::span<const uint8_t>(buffer.data(), t.length + params.size()));
}

int WeaveCmdFormFeed(WeaveContext& c) {
  return Send(c, kCmdFormFeed, Params());
}

int WeaveEmitPass(WeaveContext& c) {
  if (!c.counters.pageStartSent) {
    if (!WeaveEmitPageStart(c)) return 0;
    // Set only after the page start has gone out in full; after a failure the next call sends it
    // again.
    c.counters.pageStartSent = 1;
  }
  // The order matters: the feed brings the paper to the pass before any plane is printed, and mode
  // 1 puts its pass mark after the last plane, where mode 2 leaves it to WeaveEmitFeed.
  if (!WeaveEmitBandMode(c)) return 0;
  if (!WeaveEmitFeed(c)) return 0;
  if (!WeaveEmitDirection(c)) return 0;
  if (!WeaveEmitPlanes(c)) return 0;
  if (c.style.passMarkMode == 1 && !WeaveCmdPassMark(c)) return 0;
  return 1;
}

}  // namespace korvane::weave
