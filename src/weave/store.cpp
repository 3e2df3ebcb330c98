// The line store: one ring of slots per line phase, in memory as far as memory goes, the rest in a
// spill file that is read back a ring run at a time.
#include <algorithm>
#include <cstring>
#include <limits>

#include "weave/internal.h"

namespace korvane::weave {
namespace {

// Gives the file its full length at once by writing its last three bytes: 100 slots of 256 bytes
// put the marker at 25597. A slot can then be read or written at its own offset in any order.
int SpillCreate(WeaveContext& c, int32_t count, int32_t slotBytes) {
  auto spill = std::unique_ptr<SpillFile>(new (std::nothrow) SpillFile());
  if (!spill) return 0;
  const std::string folder = c.sink.environment->TempFolder();
  if (folder.empty()) return 0;
  // Made and opened in one step: no one else can take the file between the two.
  auto file = platform::File::CreateTemp(folder, "KTF", spill->path);
  if (!file) return 0;
  spill->file = std::move(*file);
  // Handed to the context before the first write, so that WeaveSpillClose can close and delete the
  // file if that write fails.
  c.spill = std::move(spill);
  static constexpr uint8_t kEnd[3] = {'E', 'O', 'F'};
  const int64_t end = static_cast<int64_t>(count) * slotBytes - 3;
  if (!c.spill->file.Seek(end) || !c.spill->file.Write(kEnd)) {
    WeaveSpillClose(c);
    return 0;
  }
  return 1;
}

bool TempWrite(WeaveContext& c, const uint8_t* bytes, int64_t offset, int32_t size) {
  if (!c.spill) return false;
  return c.spill->file.Seek(offset) && c.spill->file.Write(std::span<const uint8_t>(bytes, size));
}

bool TempRead(WeaveContext& c, uint8_t* buffer, int64_t offset, int64_t size) {
  if (!c.spill) return false;
  if (!c.spill->file.Seek(offset)) return false;
  // A short read counts as a failure; otherwise stale bytes in the buffer would print as image.
  return c.spill->file.Read(std::span<uint8_t>(buffer, static_cast<size_t>(size))) == size;
}

// Leading zero bytes, trailing zero bytes and whether any byte is set.
// Eight bytes are looked at a time: the light inks leave long stretches of paper.
void MeasureSource(const uint8_t* src, int32_t n, int32_t& leading, int32_t& trailing, bool& ink) {
  // Copied out because src + at need not be aligned for a 64-bit load.
  auto zeroWord = [&](int32_t at) {
    uint64_t word;
    std::memcpy(&word, src + at, sizeof word);
    return word == 0;
  };
  leading = 0;
  while (leading + 8 <= n && zeroWord(leading)) leading += 8;
  while (leading < n && src[leading] == 0) ++leading;
  ink = leading < n;
  // A line of paper is all trailing too.
  if (!ink) {
    trailing = n < 0 ? 0 : n;
    return;
  }
  // At least one byte is set here, so both loops stop at it without a check against leading.
  trailing = 0;
  while (trailing + 8 <= n && zeroWord(n - 8 - trailing)) trailing += 8;
  while (trailing < n && src[n - 1 - trailing] == 0) ++trailing;
}

// Places n source bytes at byte start, moved right by shift bits, and records the blank margins on
// both sides. The whole line is cleared first because slots are reused and would keep the ink of
// an earlier line.
int CopyLine(WeaveContext& c, uint8_t* dest, const uint8_t* src, int32_t start, int32_t n, int32_t shift,
             LineSlot& slot, int32_t plane) {
  const int32_t bpl = c.mode.bytesPerLine;
  std::memset(dest, 0, bpl);
  if (start < 0 || start > bpl || shift < 0 || shift / 8 > bpl) return 0;
  const int32_t s = start + shift / 8;
  const int32_t b = shift % 8;
  // The bytes that fit before the line's end are copied; a line that runs past it is refused.
  const int32_t fits = std::clamp(bpl - s, 0, std::max(n, 0));
  if (b == 0) {
    if (fits > 0) std::memcpy(dest + s, src, static_cast<size_t>(fits));
  } else {
    // Each source byte straddles two bytes: with b = 3, 0xFF puts 0x1F in the first and 0xE0 in
    // the next. The next byte is assigned, not merged, and the following round merges its own part
    // into it, so the order must run upwards.
    for (int32_t j = 0; j < fits; ++j) {
      dest[s + j] |= static_cast<uint8_t>(src[j] >> b);
      const uint8_t spill = static_cast<uint8_t>(src[j] << (8 - b));
      if (s + j + 1 < bpl) {
        dest[s + j + 1] = spill;
      } else if (spill != 0) {
        // Bits pushed past the line's end matter only if they carry ink.
        return 0;
      }
    }
  }
  // Bytes that do not fit are refused even when they are zero.
  if (fits < n) return 0;
  int32_t leading = 0, trailing = 0;
  bool ink = false;
  MeasureSource(src, n, leading, trailing, ink);
  if (!ink) {
    // A blank line counts as margin over its whole width from either side.
    slot.firstByte[plane] = bpl;
    slot.trailingBytes[plane] = bpl;
    slot.blank[plane] = 1;
    return 1;
  }
  slot.firstByte[plane] = s + leading;
  // Adds the untouched bytes after the image to its own blank tail. A bit shift can spill into one
  // more byte, which is then no margin: 100 - 10 - 80 - 1 = 9 for a line of 100, s = 10 and n =
  // 80.
  slot.trailingBytes[plane] = trailing + std::max(0, bpl - s - n - (b != 0 ? 1 : 0));
  slot.blank[plane] = 0;
  return 1;
}

// The line from its end backwards, each byte's pixels reversed: the head prints it right to left.
int CopyLineMirrored(WeaveContext& c, uint8_t* dest, const uint8_t* src, int32_t start, int32_t n,
                     int32_t shift, LineSlot& slot, int32_t plane) {
  const int32_t bpl = c.mode.bytesPerLine;
  std::memset(dest, 0, bpl);
  if (start < 0 || start > bpl || shift < 0 || shift / 8 > bpl) return 0;
  const int32_t s = start + shift / 8;
  const int32_t b = shift % 8;
  // The distance from the line's end to the first source byte. The padding from setup can make it
  // negative, which is refused.
  const int32_t lead = c.mode.mirrorPadding + s;
  if (lead < 0) return 0;
  for (int32_t j = 0; j < n; ++j) {
    // Runs towards the front: in a line of 100 with lead 4, source byte 0 lands at 95 and byte 1
    // at 94.
    const int32_t at = bpl - 1 - (lead + j);
    if (at < 0) return 0;
    const uint8_t r = c.reverse[src[j]];
    if (b == 0) {
      dest[at] = r;
    } else {
      // The shift goes left here and the spill goes to the byte before: with b = 3, 0xFF gives
      // 0xF8 and 0x07.
      dest[at] |= static_cast<uint8_t>(r << b);
      const uint8_t spill = static_cast<uint8_t>(r >> (8 - b));
      if (at - 1 >= 0) {
        dest[at - 1] = spill;
      } else if (spill != 0) {
        return 0;
      }
    }
  }
  int32_t leading = 0, trailing = 0;
  bool ink = false;
  MeasureSource(src, n, leading, trailing, ink);
  if (!ink) {
    slot.firstByte[plane] = bpl;
    slot.trailingBytes[plane] = bpl;
    slot.blank[plane] = 1;
    return 1;
  }
  // The sides swap: blank bytes at the start of the source end up at the end of the line. With
  // lead 4 and 2 leading blanks the trailing margin is 6.
  slot.trailingBytes[plane] = lead + leading;
  slot.firstByte[plane] = trailing + std::max(0, bpl - lead - n - (b != 0 ? 1 : 0));
  slot.blank[plane] = 0;
  return 1;
}

}  // namespace

// Lines above the page are negative and still need a ring: with a pitch of 8, line -1 belongs to
// ring 7.
int32_t WeaveRingOf(const WeaveContext& c, int32_t line) {
  return PositiveMod(line, c.mode.linesPerPitch);
}

int32_t WeaveSlotIndex(const WeaveContext& c, const LineSlot* slot) {
  return static_cast<int32_t>(slot - c.slots.data());
}

// Does nothing without a spill file, so it may be called again. The file is closed before it is
// removed, since some platforms refuse to delete an open one.
void WeaveSpillClose(WeaveContext& c) {
  if (!c.spill) return;
  c.spill->file.Close();
  platform::RemoveFile(c.spill->path);
  c.spill.reset();
}

// Ring r occupies the slots from r * slotsPerRing on. When memory cannot hold every slot, the slot
// count is doubled and a staging buffer for one ring is added: 800 slots of 1024 bytes at a pitch
// of 8 become 1600, with staging for 200.
int WeaveStoreCreate(WeaveContext& c, int32_t count, int32_t slotBytes) {
  const int32_t pitch = c.mode.linesPerPitch;
  c.slotBytes = slotBytes;
  if (count <= 0 || slotBytes <= 0 || !TryResize(c.slots, static_cast<size_t>(count))) {
    c.counters.error = kWeaveNoMemory;
    return 0;
  }
  const uint64_t total = std::min<uint64_t>(c.sink.environment->TotalMemory(), 0xFFFFFFFFu);
  int64_t inMemory = std::min<int64_t>(static_cast<int64_t>(total / static_cast<uint64_t>(slotBytes)), count);
  if (inMemory < count) {
    const int64_t doubled = 2 * static_cast<int64_t>(count);
    const int64_t staging = static_cast<int64_t>(slotBytes) * doubled / pitch;
    if (doubled > std::numeric_limits<int32_t>::max() || !TryResize(c.slots, static_cast<size_t>(doubled))) {
      c.counters.error = kWeaveNoMemory;
      return 0;
    }
    c.staging = WeaveAlloc(static_cast<size_t>(staging), kAllocMoveable | kAllocZero);
    if (c.staging.empty()) {
      TryResize(c.slots, static_cast<size_t>(count));
      c.counters.error = kWeaveNoMemory;
      return 0;
    }
    count = static_cast<int32_t>(doubled);
    // Counted again, because more slots than the first count may fit now that there are twice as
    // many.
    inMemory = std::min<int64_t>(static_cast<int64_t>(total / static_cast<uint64_t>(slotBytes)), count);
  }
  c.slotsPerRing = count / pitch;
  for (LineSlot& slot : c.slots) slot = LineSlot();
  c.slotsInMemory = 0;
  if (inMemory > 0) {
    c.slotMemory = WeaveAlloc(static_cast<size_t>(inMemory) * slotBytes, kAllocMoveable | kAllocZero);
    // A failed allocation is not final: slotsInMemory stays 0 and the slots go to the spill file,
    // provided there is a staging buffer.
    if (!c.slotMemory.empty()) {
      c.slotsInMemory = static_cast<int32_t>(inMemory);
      for (int32_t i = 0; i < c.slotsInMemory; ++i) {
        c.slots[i].data = c.slotMemory.data() + static_cast<size_t>(i) * slotBytes;
        // All in-memory slots point into one block, and just the first is marked as its owner.
        c.slots[i].flags = kSlotFree | kSlotInMemory | (i == 0 ? kSlotOwnsBlock : 0);
      }
    }
  }
  if (c.slotsInMemory < count) {
    // Spilled slots are read back through the staging buffer; without one they cannot be.
    if (c.staging.empty() || !SpillCreate(c, count, slotBytes)) {
      c.counters.error = kWeaveNoMemory;
      return 0;
    }
    for (int32_t i = c.slotsInMemory; i < count; ++i) {
      // The offset follows the index over all slots, in memory or not, so neighbouring slots of a
      // ring are neighbours in the file and can be read in one go.
      c.slots[i].fileOffset = static_cast<int64_t>(i) * slotBytes;
      c.slots[i].flags = kSlotFree;
      c.slots[i].data = nullptr;
    }
  }
  return 1;
}

// Prepares a slot from WeaveSlotNextFree for a new line. Lines outside the printable range start
// as fully printed, so that no pass is awaited for them.
void WeaveInitSlot(WeaveContext& c, LineSlot& slot, int32_t line, int32_t planes) {
  const WeaveModeRecord& m = c.mode;
  slot.line = line;
  slot.reserved = -1;
  // Clears the free flag alone; the flags that say where the slot's data lives must survive reuse.
  slot.flags &= ~kSlotFree;
  const int32_t top = m.topLimit - m.largestOffset;
  const int32_t end = c.control.endOfPage ? c.counters.lastStored + 1 : m.windowEnd;
  slot.printed = line < top ? 0xFFFF : (line < end ? 0 : 0xFFFF);
  for (int32_t p = 0; p < kWeaveMaxPlanes; ++p) {
    slot.firstByte[p] = 0;
    slot.trailingBytes[p] = 0;
    slot.blank[p] = 1;
    // Unused planes count as consumed, or WeaveSlotComplete, which checks every possible plane,
    // would not be met. So do planes whose row lies above the top limit: with limit 0 and largest
    // offset 64, line -10 is done for a plane of offset 64 but still awaited by one of offset 0.
    slot.consumed[p] = (p >= planes || line < m.topLimit + m.colourOffsets[p] - m.largestOffset) ? 1 : 0;
  }
}

void WeaveFreeSlot(LineSlot& slot) {
  slot.flags |= kSlotFree;
}

bool WeaveSlotComplete(const WeaveContext& /*c*/, const LineSlot& slot) {
  for (int32_t p = 0; p < kWeaveMaxPlanes; ++p)
    if (!slot.consumed[p]) return false;
  return slot.printed == 0xFFFF;
}

// A slot without ink is neither written to the spill file nor read back.
bool WeaveSlotHasInk(const WeaveContext& c, const LineSlot& slot) {
  for (int32_t p = 0; p < c.mode.planes; ++p)
    if (!slot.blank[p]) return true;
  return false;
}

// Hands out a ring's slots strictly in turn, which WeaveSlotFind depends on. If the next slot
// still waits for a pass or a plane, the result is null and the cursor stays. The slot remains
// marked free until WeaveInitSlot takes it.
LineSlot* WeaveSlotNextFree(WeaveContext& c, int32_t line) {
  if (c.slotsPerRing <= 0) return nullptr;
  const int32_t ring = WeaveRingOf(c, line);
  const int32_t next = PositiveMod(c.ringCursors[ring] + 1, c.slotsPerRing);
  LineSlot& slot = c.slots[static_cast<size_t>(ring) * c.slotsPerRing + next];
  if (!(slot.flags & kSlotFree) && WeaveSlotComplete(c, slot)) WeaveFreeSlot(slot);
  if (!(slot.flags & kSlotFree)) return nullptr;
  c.ringCursors[ring] = next;
  return &slot;
}

// Computes the slot without a search, given that a ring holds its lines one pitch apart in slot
// order. The result is null when the line is not stored.
LineSlot* WeaveSlotFind(WeaveContext& c, int32_t line) {
  const int32_t n = c.slotsPerRing;
  if (n <= 0) return nullptr;
  const int32_t p = c.mode.linesPerPitch;
  const int32_t ring = WeaveRingOf(c, line);
  LineSlot* first = &c.slots[static_cast<size_t>(ring) * n];
  const int32_t span = p * n;
  const int32_t position =
      PositiveMod((span + PositiveMod(line, span) - PositiveMod(first->line, span)) / p, n);
  LineSlot* slot = first + position;
  // The computed slot may hold an older or newer line, so the line number decides.
  if ((slot->flags & kSlotFree) || slot->line != line) return nullptr;
  return slot;
}

// Spilled slots share the one line buffer, so a slot's planes must be stored and written out
// before another spilled slot is begun.
uint8_t* WeavePlaneAddress(WeaveContext& c, LineSlot& slot, int32_t plane) {
  const size_t offset = static_cast<size_t>(plane) * c.mode.bytesPerLine;
  if (slot.flags & kSlotInMemory) return slot.data + offset;
  return c.lineBuffer.data() + offset;
}

int WeaveStorePlane(WeaveContext& c, LineSlot& slot, const uint8_t* source, int32_t start, int32_t length,
                    int32_t plane, int32_t bitShift) {
  uint8_t* dest = WeavePlaneAddress(c, slot, plane);
  const int ok = c.control.mirror ? CopyLineMirrored(c, dest, source, start, length, bitShift, slot, plane)
                                  : CopyLine(c, dest, source, start, length, bitShift, slot, plane);
  if (!ok) {
    c.counters.error = kWeaveLineTooLong;
    return 0;
  }
  // Without left trimming the line is printed from its first byte, whatever margin was measured.
  if (!c.control.leftTrim) slot.firstByte[plane] = 0;
  return 1;
}

int WeaveWriteSpilledSlot(WeaveContext& c, LineSlot& slot) {
  if ((slot.flags & kSlotInMemory) || !WeaveSlotHasInk(c, slot)) return 1;
  const int32_t image = c.mode.planes * c.mode.bytesPerLine;
  // The padding is written along with the image, so it is cleared to keep leftovers out of the
  // file.
  std::memset(c.lineBuffer.data() + image, 0, c.mode.slotPadding);
  if (!TempWrite(c, c.lineBuffer.data(), slot.fileOffset, c.slotBytes)) {
    c.counters.error = kWeaveSpillFailed;
    return 0;
  }
  return 1;
}

// Fetches the spilled lines that one plane needs for the pass, each row to its own place in the
// staging buffer. The next plane reads other lines and overwrites them, so its rows must be used
// before the next call.
int WeaveLoadSpilledSlots(WeaveContext& c, int32_t plane) {
  if (!c.spill) return 1;
  const WeavePass& pass = c.pass;
  const int32_t rows = pass.rows;
  const int32_t n = c.slotsPerRing;
  const int32_t offset = c.mode.colourOffsets[plane];
  for (int32_t f = 0; f < rows;) {
    const NozzleEntry& e = pass.entries[f];
    LineSlot* slot = WeaveSlotFind(c, e.line + offset);
    if (slot == nullptr || (slot->flags & kSlotInMemory) || !WeaveSlotHasInk(c, *slot) ||
        (e.state & kRowIdle)) {
      ++f;
      continue;
    }
    const int32_t index = WeaveSlotIndex(c, slot);
    const int32_t i = index % n;
    // A run ends with the pass or with the ring: at slot 7 of 10 with 6 rows to go, 3 are read and
    // the next run starts at slot 0. Spilled slots are the highest indexes, so the rest of the
    // ring after a spilled slot is in the file too.
    const int32_t g = std::min(rows - f, n - i);
    const int64_t bytes = static_cast<int64_t>(g) * c.slotBytes;
    if (static_cast<size_t>(f + g) * c.slotBytes > c.staging.size() ||
        !TempRead(c, c.staging.data() + static_cast<size_t>(f) * c.slotBytes, slot->fileOffset, bytes)) {
      c.counters.error = kWeaveSpillFailed;
      return 0;
    }
    f += g;
  }
  return 1;
}

// For a spilled slot this is valid only after WeaveLoadSpilledSlots for the same plane and pass.
// The pointer starts at the pass's first byte, not at the line's.
const uint8_t* WeaveRowData(WeaveContext& c, int32_t row, int32_t plane, const LineSlot* slot) {
  if (!WeaveRowPrintsData(c, row, plane, slot)) return c.blankRow.data();
  const size_t within = static_cast<size_t>(plane) * c.mode.bytesPerLine + c.pass.firstByte;
  if (slot->flags & kSlotInMemory) return slot->data + within;
  return c.staging.data() + static_cast<size_t>(row) * c.slotBytes + within;
}

}  // namespace korvane::weave
