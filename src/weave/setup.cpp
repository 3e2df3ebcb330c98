// Opening the engine: the open arguments and the weave data files become the mode record, the
// control block and the command style; mode_select.cpp picks the mode and its phases.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "weave/data_file.h"
#include "weave/internal.h"

namespace korvane::weave {
namespace {

// Offsets in 1/360 inch become lines.
int32_t ScaleFrom360(int32_t value, int32_t v) {
  // Whole-number ratios both ways: an offset of 30 becomes 15 at 180 lines per inch and 60 at 720.
  // The branch keeps the divisor at 1 or more for any positive v, which WeaveCreateContext has
  // checked before the first call.
  if (v < 360) return value / (360 / v);
  return value * (v / 360);
}

// A character that is no hex digit counts as 0, so a malformed offset string gives a zero digit
// and does not fail the open.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 0;
}

// Runs before SetWindow, which already needs the edge bits and the bits per pixel. Where flags
// compete, style 2 wins over style 1.
void DecodeFlags(WeaveContext& c, uint32_t flags) {
  WeaveModeRecord& m = c.mode;
  WeaveControl& k = c.control;
  m.oddEven = (flags & kWeaveOddEven) ? 1 : 0;
  k.mirror = (flags & kWeaveMirror) ? 1 : 0;
  m.weaveStyle = (flags & kWeaveStyle2) ? 2 : ((flags & kWeaveStyle1) ? 1 : 0);
  m.bitsPerPixel = (flags & kWeaveTwoBits) ? 2 : 1;
  m.modeFlag = (flags & kWeaveModeFlag) ? 1 : 0;
  k.inputDisabled = (flags & kWeaveInputDisabled) ? 1 : 0;
  k.anyMedia = (flags & kWeaveAnyMedia) ? 1 : 0;
  struct Edge {
    uint32_t bit;
    int32_t edges, formFeed, reset;
  };
  constexpr Edge kEdges[] = {{kWeaveEdgeAndFormFeed, 3, 1, 0},
                             {kWeaveEdgeOnly, 3, 0, 0},
                             {kWeaveResetOnly, 0, 0, 1},
                             {kWeaveEdgeAndReset, 3, 0, 1}};
  // With none of the four edge flags set, the flush feeds the form and resets, and there are no
  // edge bits.
  k.edgeBits = 0;
  k.formFeedAtFlush = 1;
  k.resetAfterFlush = 1;
  // The first flag in table order wins and the rest are ignored: edge-and-form-feed together with
  // reset-only gives 3, 1, 0, so no reset.
  for (const Edge& e : kEdges) {
    if (flags & e.bit) {
      k.edgeBits = e.edges;
      k.formFeedAtFlush = e.formFeed;
      k.resetAfterFlush = e.reset;
      break;
    }
  }
}

// Without a descriptor the window is the page itself and the mask code stays -1. LoadParams relies
// on the tallerWindow and offsetString set here, so this comes first.
int SetWindow(WeaveContext& c, const WeavePageDescriptor* page) {
  WeaveModeRecord& m = c.mode;
  int32_t lines = m.pageLines;
  int16_t maskCode = -1;
  const char* text = nullptr;
  if (page != nullptr) {
    if (page->form != 0 && page->form != 1) return 0;
    if (page->window == nullptr) return 0;
    lines = page->window->lines;
    maskCode = page->window->maskCode;
    if (page->form == 1) text = page->window->colourOffsets;
    m.windowForm = page->form;
  }
  // A window may be taller than the page but not shorter.
  if (lines < m.pageLines) return 0;
  m.windowEnd = lines;
  m.windowStep = lines;
  m.maskCode = maskCode;
  c.control.tallerWindow = lines > m.pageLines ? 1 : 0;
  if (text != nullptr) {
    c.control.offsetString = 1;
    const size_t length = std::strlen(text);
    for (int32_t plane = 0; plane < m.planes; ++plane) {
      // Each plane has two hex digits from the fourth character on: plane 0 at indexes 3 and 4,
      // plane 1 at 5 and 6. Digits past the end of the string read as 0.
      const size_t at = 3 + 2 * static_cast<size_t>(plane);
      const int hi = at < length ? HexDigit(text[at]) : 0;
      const int lo = at + 1 < length ? HexDigit(text[at + 1]) : 0;
      // The two digits form a signed byte: FE is -2, which makes -4 bits at two bits per pixel.
      m.colourBitOffsets[plane] = static_cast<int8_t>(hi << 4 | lo) * m.bitsPerPixel;
    }
  }
  if (c.control.edgeBits != 0 && c.control.tallerWindow) return 0;
  return 1;
}

// Word 0 is the number of parameters and the parameters follow it. A shorter file is accepted and
// the missing ones take their fallbacks, but a count that the file cannot hold fails the open.
int LoadParams(WeaveContext& c) {
  DataFile file(c.sink, kFileParams);
  if (!file.Loaded()) return 0;
  const int32_t n = file.Word(0);
  if (n < 0 || !file.Holds(1, n)) return 0;
  auto has = [&](int32_t k) { return k < n; };
  auto param = [&](int32_t k, int32_t fallback) {
    return k < n ? static_cast<int32_t>(file.Word(1 + k)) : fallback;
  };
  WeaveModeRecord& m = c.mode;
  const int32_t v = m.verticalResolution;
  c.control.runThreshold = static_cast<int8_t>(param(0, 253) & 0xFF);
  m.topMargin = static_cast<int16_t>(ScaleFrom360(param(1, 0), v));
  m.bottomMargin = static_cast<int16_t>(ScaleFrom360(c.control.tallerWindow ? param(3, 0) : param(2, 0), v));
  m.remapMode = param(4, 1);
  // Replaces the margin just taken from parameter 1, so it has to come after it.
  if (m.modeFlag && has(5)) m.topMargin = static_cast<int16_t>(ScaleFrom360(param(5, 0), v));
  if (m.modeFlag) m.topLimit = ScaleFrom360(param(6, 0), v);
  m.modeTableStyle = static_cast<int16_t>(param(7, 0));
  m.colourOffsetRow = static_cast<int16_t>(param(8, -1));
  // A missing or zero parameter 9 leaves the edge bits as the flags set them.
  if (has(9) && param(9, 0) != 0) c.control.edgeBits = param(9, 0);
  m.offsetReferenceResolution = static_cast<int16_t>(param(11, m.horizontalResolution));
  if (c.control.offsetString) m.baseBitOffset = param(12, 0) * m.bitsPerPixel;
  return 1;
}

// Entries past the file's count read as 0, which switches their feature off; a count above 12 is
// refused.
int LoadCommandStyle(WeaveContext& c) {
  DataFile file(c.sink, kFileCommandStyle);
  if (!file.Loaded()) return 0;
  const int32_t n = file.Word(0);
  if (n < 0 || n > 12 || !file.Holds(1, n)) return 0;
  auto entry = [&](int32_t k) { return k < n ? static_cast<int32_t>(file.Word(1 + k)) : 0; };
  CommandStyle& s = c.style;
  s.longColour = entry(0) == 12 ? 1 : 0;
  s.dotShift = entry(2) != 0;
  s.carriageReturn = entry(1) != 0;
  s.newStyle = entry(3) != 0;
  s.absolutePosition = entry(4) != 0;
  s.feed32 = entry(5) != 0;
  s.noScaling = entry(6) != 0;
  s.passMarkMode = entry(7);
  s.dotSizeCommand = entry(9) != 0;
  s.weaveModeCommand = static_cast<int16_t>(entry(8));
  s.direction = entry(10) != 0;
  s.colourTable = entry(11);
  // The opposite of dotShift, from the same entry, so exactly one of the two is on.
  // WeaveSplitLeftOffset chooses by it whether the carriage or the image takes the left offset.
  c.control.leftTrim = entry(2) == 0 ? 1 : 0;
  return 1;
}

// A negative row means that no file is read: the offsets stay zero and the planes keep their
// natural order.
int LoadColourOffsets(WeaveContext& c) {
  WeaveModeRecord& m = c.mode;
  for (int32_t& offset : m.colourOffsets) offset = 0;
  if ((static_cast<uint16_t>(m.colourOffsetRow) & 0x8000) == 0) {
    DataFile file(c.sink, kFileColourOffsets);
    if (!file.Loaded()) return 0;
    const int32_t length = file.Word(0);
    // Row k starts at word 1 + k * length, so row 2 of 14-word rows starts at word 29. The 64-bit
    // product cannot wrap before Holds has checked it.
    const int64_t at = 1 + static_cast<int64_t>(m.colourOffsetRow) * length;
    if (length < 14 || !file.Holds(at, length)) return 0;
    const int32_t r = file.Word(at);
    if (r <= 0) return 0;
    const int32_t v = m.verticalResolution;
    for (int32_t i = 0; i < kWeaveMaxPlanes; ++i) {
      const int32_t offset = file.Word(at + 2 + i);
      // A plane prints lines below the row's own; offsets that point up, or further down than any
      // head reaches, describe no head.
      if (offset < 0 || offset > 1024) return 0;
      m.colourOffsets[i] = v < r ? r * offset / v : offset * v / r;
    }
  }
  // Planes by decreasing line offset; equal offsets keep their order.
  for (int32_t i = 0; i < m.planes; ++i) m.planeOrder[i] = i;
  // Offsets 0, 64, 32, 64 give the order 1, 3, 2, 0.
  std::stable_sort(m.planeOrder, m.planeOrder + m.planes,
                   [&](int32_t a, int32_t b) { return m.colourOffsets[a] > m.colourOffsets[b]; });
  m.largestOffset = 0;
  for (int32_t i = 0; i < m.planes; ++i) m.largestOffset = std::max(m.largestOffset, m.colourOffsets[i]);
  return 1;
}

// Widens bytesPerLine for the left remainder and the plane offsets, so anything sized by the line
// width must be computed after this.
int FinishSetup(WeaveContext& c, int32_t leftOffset) {
  WeaveModeRecord& m = c.mode;
  if (!WeaveSplitLeftOffset(c, leftOffset)) return 0;
  const int32_t passes2 = c.phases[2].horizontalPasses;
  const int32_t u = std::max(m.bitsPerPixel * m.bitsPerPixel * passes2, (m.leftRemainder + 7) / 8);
  int32_t length = m.bytesPerLine + u;
  int32_t h = 0;
  if (c.control.offsetString) {
    for (int32_t i = 0; i < m.planes; ++i) {
      // The margin h below is derived from the base offset alone, so no plane may move further
      // than that in either direction.
      if (std::abs(m.colourBitOffsets[i]) > std::abs(m.baseBitOffset)) return 0;
    }
    if (m.horizontalResolution <= 0) return 0;
    const int32_t ratio = m.offsetReferenceResolution / m.horizontalResolution;
    if (ratio <= 0) return 0;
    // Whole bytes first, then the reference resolution's ratio: 30 bits take 4 bytes, which at a
    // ratio of 2 leave 2 on each side.
    h = ((m.baseBitOffset + 7) / 8) / ratio;
    length += 2 * h;
  }
  m.positionAlignment = 2 * passes2;
  const int32_t a = m.positionAlignment;
  // Rounds up to a multiple of a: with a = 4, 101 becomes 104 and 104 stays.
  const int32_t grown = (length + a - 1) / a * a;
  m.growth = grown - m.bytesPerLine;
  m.bytesPerLine = grown;
  // What is left of the growth after both margins and the remainder in whole bytes: growth 12, h 2
  // and 10 remainder bits leave 12 - 4 - 1 - 1 = 6. CopyLineMirrored starts its lines this far
  // from the end.
  m.mirrorPadding = m.growth - 2 * h - m.leftRemainder / 8 - (m.leftRemainder % 8 != 0 ? 1 : 0);
  const int32_t image = m.planes * m.bytesPerLine;
  // Fills a slot's image up to a multiple of 256: 1000 bytes need 24. The outer modulo turns 256
  // into 0 for an image that already fits.
  m.slotPadding = (256 - image % 256) % 256;
  m.blankAbove = 0;
  c.style.firstPassWidth = 0;
  c.oddEvenMask = m.bitsPerPixel == 2 ? 0xCCCC : 0xAAAA;
  c.oddEvenComplement = static_cast<uint16_t>(~c.oddEvenMask);
  c.control.lastPhase = m.modeFlag ? 5 : (c.control.tallerWindow ? 4 : 3);
  return 1;
}

}  // namespace

// Splits the offset into a carriage position in whole units (leftOffset) and the bits by which the
// image itself is shifted (leftRemainder). Needs the command style and phase 2's horizontal passes
// to be loaded.
int WeaveSplitLeftOffset(WeaveContext& c, int32_t offset) {
  WeaveModeRecord& m = c.mode;
  const int32_t bits = m.bitsPerPixel;
  if (bits <= 0) return 0;
  // Beyond this the carriage would travel further than any medium is wide.
  constexpr int32_t kMaxLeftOffset = 0x7FFFF;
  // The bound also keeps the products below within 32 bits: with scaling, 524287 * 720 * 2 is
  // 754974720 at most.
  if (offset < 0 || offset > kMaxLeftOffset) return 0;
  const bool scaling = !c.style.noScaling;
  const int32_t v = m.verticalResolution;
  int32_t h = m.horizontalResolution;
  if (scaling) {
    h = std::min<int32_t>(h, 720);
    if (h < v) {
      offset /= v / h;
    } else {
      offset *= h / v;
    }
  }
  if (c.control.leftTrim) {
    // With 2 horizontal passes and one bit per pixel the unit is 16, so an offset of 100 gives a
    // position of 96 and a rest of 4.
    const int32_t unit = c.phases[2].horizontalPasses * bits * 8;
    if (unit <= 0) return 0;
    const int32_t r = offset % unit;
    m.leftOffset = offset - r;
    if (scaling && h < v) {
      // The rest goes back to the resolution the offset came in. For h = 360 and v = 720, 100 was
      // halved to 50; in units of 16 that leaves 2, which is 4 pixels again.
      m.leftRemainder = (v / h) * r * bits;
    } else if (scaling) {
      m.leftRemainder = r / (h / v) * bits;
    } else {
      m.leftRemainder = r * bits;
    }
  } else {
    m.leftOffset = 0;
    m.leftRemainder = offset * bits;
  }
  return 1;
}

// On failure the owner frees the context and the caller's pointer stays null; on success the
// caller takes ownership. The loading steps build on each other and must keep their order.
int WeaveCreateContext(WeaveContext** out, const WeaveOpenArgs& args) {
  *out = nullptr;
  std::unique_ptr<WeaveContext> owner(new (std::nothrow) WeaveContext());
  if (!owner) return 0;
  WeaveContext& c = *owner;
  c.sink.suppressFormFeed = args.sink.suppressFormFeed;
  c.sink.environment = args.sink.environment;
  if (c.sink.environment == nullptr) return 0;

  WeaveModeRecord& m = c.mode;
  m.kind = args.kind;
  m.mediaType = args.mediaType;
  // The record keeps 16-bit resolutions; anything that does not fit, or would divide by zero,
  // describes no printer.
  if (args.horizontalResolution <= 0 || args.horizontalResolution > 0x7FFF || args.verticalResolution <= 0 ||
      args.verticalResolution > 0x7FFF)
    return 0;
  m.horizontalResolution = static_cast<int16_t>(args.horizontalResolution);
  m.verticalResolution = static_cast<int16_t>(args.verticalResolution);
  m.bytesPerLine = args.bytesPerLine;
  m.pageLines = args.pageLines;
  if (m.pageLines <= 0 || m.bytesPerLine <= 0 || m.bytesPerLine > 0x100000) return 0;
  DecodeFlags(c, args.flags);

  // SetWindow reads one colour offset per plane, so the plane count has to be known before it.
  m.planes = WeaveKindPlanes(m.kind);
  if (m.planes == 0) return 0;

  if (!SetWindow(c, args.page)) return 0;
  if (!LoadParams(c)) return 0;
  // Must follow LoadParams, which would otherwise overwrite the threshold with parameter 0.
  if (args.flags & kWeaveThreshold253) c.control.runThreshold = static_cast<int8_t>(253);
  if (!LoadCommandStyle(c)) return 0;
  if (!WeaveSelectMode(c)) return 0;
  if (!LoadColourOffsets(c)) return 0;
  // Last, since it needs the margins' parameters, the trim and scaling choices of the command
  // style and the phases of the selected mode.
  if (!FinishSetup(c, args.leftOffset)) return 0;
  *out = owner.release();
  return 1;
}

}  // namespace korvane::weave
