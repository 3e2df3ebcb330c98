/*
 * Walks a printer's command stream front to back and turns it into pages, stopping at the first
 * command it refuses. Read calls Command until the bytes run out; Command passes escape sequences
 * to Escape, and the length-prefixed ones go on through Parenthesised to the page or raster
 * handlers. Most commands place no dots but change shared state (position, resolution, colour)
 * that later ones build on. A command's length must be checked before its bytes are read, because
 * the byte helpers do no bounds check.
 */
#include "job_reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "inks.h"

namespace korvane::inspect {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;
// The job's preamble is a long run of this byte, which the printer reads as nothing.
constexpr uint8_t kPreambleByte = 0x11;
constexpr uint32_t kUnitsBase = 2880;
constexpr int kRemoteHeaderBytes = 8;

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

// The bits are kept and read as two's complement, so 0xFFFFFFFF becomes -1.
int32_t Signed32(uint32_t v) {
  return static_cast<int32_t>(v);
}

}  // namespace

JobReader::JobReader(std::span<const uint8_t> bytes, const Options& options)
    : bytes_(bytes), options_(options) {
  ResetGraphics();
}

Job JobReader::Read() {
  // The loop ends only because every command that succeeds moves pos_ forward; a new handler must
  // do the same.
  while (pos_ < bytes_.size()) {
    if (!Command()) break;
  }
  // Runs after an error too, so a page that was under way when the reading stopped is still kept.
  if (page_) ClosePage(false);
  return std::move(job_);
}

Job ReadJob(std::span<const uint8_t> bytes, const Options& options) {
  return JobReader(bytes, options).Read();
}

// The offset is passed in because pos_ may already stand past the refused command. The false
// result lets a handler fail with a single return.
bool JobReader::Fail(size_t at, std::string message) {
  job_.error = Error{at, std::move(message)};
  return false;
}

bool JobReader::CutOff(size_t at, const char* what) {
  return Fail(at, std::string(what) + " cut off");
}

void JobReader::ResetGraphics() {
  // Falls back to the caller's options rather than to 0, so a stream that sends no units command
  // can still have a resolution.
  horizontal_resolution_ = options_.horizontal_resolution;
  vertical_resolution_ = options_.vertical_resolution;
  vertical_step_ = 0;
  horizontal_step_ = 0;
  x_ = 0;
  shift_ = 0;
  colour_ = kBlack;
  pass_open_ = false;
}

// Does nothing while a page is open, so any command that belongs to a page can call it first. It
// zeroes the position, so it must run before a command applies its own move. Resolution and colour
// carry over from the page before.
void JobReader::OpenPage(size_t at) {
  if (page_) return;
  page_.emplace();
  page_->offset = at;
  page_->horizontal_resolution = horizontal_resolution_;
  page_->vertical_resolution = vertical_resolution_;
  y_ = 0;
  x_ = 0;
  shift_ = 0;
  pass_open_ = false;
}

// Needs an open page, since page_ is dereferenced unchecked. The reset is required because an
// optional that was moved from still counts as filled, and OpenPage would then not start a new
// page.
void JobReader::ClosePage(bool form_feed) {
  page_->form_feed = form_feed;
  job_.pages.push_back(std::move(*page_));
  page_.reset();
  y_ = 0;
  x_ = 0;
  shift_ = 0;
  pass_open_ = false;
}

bool JobReader::Command() {
  const size_t at = pos_;
  const uint8_t byte = U8(at);
  switch (byte) {
    case kPreambleByte:
      while (pos_ < bytes_.size() && U8(pos_) == kPreambleByte) ++pos_;
      return true;
    case kFormFeed:
      // A form feed ejects the sheet, printed or not.
      OpenPage(at);
      ++pos_;
      ClosePage(true);
      return true;
    case kCarriageReturn:
      x_ = 0;
      ++pos_;
      return true;
    case kEsc:
      return Escape(at);
    default:
      return Fail(at, "unknown command " + Hex(byte));
  }
}

bool JobReader::Escape(size_t at) {
  // Has counts from pos_, which still equals at here, so each length check in this switch has to
  // come before pos_ is advanced.
  if (!Has(2)) return CutOff(at, "command");
  const uint8_t code = U8(at + 1);
  switch (code) {
    case '@':  // reset
      pos_ += 2;
      ResetGraphics();
      return true;
    case '(':
      return Parenthesised(at);
    case 'U':  // print direction
      if (!Has(3)) return CutOff(at, "print direction");
      OpenPage(at);
      pos_ += 3;
      return true;
    case 'r': {  // short colour
      if (!Has(3)) return CutOff(at, "colour command");
      const int ink = InkOfShortCode(U8(at + 2));
      if (ink < 0) return Fail(at, "unknown colour " + Hex(U8(at + 2)));
      OpenPage(at);
      colour_ = ink;
      pos_ += 3;
      return true;
    }
    case '$':  // absolute horizontal position, 16-bit
      if (!Has(4)) return CutOff(at, "horizontal position");
      OpenPage(at);
      pos_ += 4;
      return MoveTo(at, LE16(at + 2));
    case '\\':  // relative horizontal move, 16-bit
      if (!Has(4)) return CutOff(at, "horizontal move");
      OpenPage(at);
      pos_ += 4;
      // The cast makes the move signed: from column 10, the bytes FE FF mean -2 and lead to column
      // 8. A move that ends below 0 is refused by MoveTo.
      return MoveTo(at, x_ + static_cast<int16_t>(LE16(at + 2)));
    case 0x06:  // pass mark: the next block begins a new pass
      pos_ += 2;
      pass_open_ = false;
      return true;
    case '.':
      return OldHeader(at);
    case 'i':
      return NewHeader(at);
    default:
      return Fail(at, "unknown command 1B " + Hex(code));
  }
}

// ESC ( letter, a 16-bit length, then that many bytes.
bool JobReader::Parenthesised(size_t at) {
  if (!Has(5)) return CutOff(at, "command");
  const uint8_t letter = U8(at + 2);
  const size_t length = LE16(at + 3);
  // The whole body is known to be present from here on, so the handlers only compare its length
  // with the form they expect. A length of 4 needs 9 bytes in all.
  if (!Has(5 + length)) return CutOff(at, ("command 1B 28 " + Hex(letter)).c_str());
  const std::span<const uint8_t> body = bytes_.subspan(at + 5, length);
  // Handled before OpenPage, so entering remote mode does not by itself begin a page.
  if (letter == 'R') {
    static constexpr uint8_t kRemote[kRemoteHeaderBytes] = {0, 'R', 'E', 'M', 'O', 'T', 'E', '1'};
    // The length test must come first: std::equal runs for as long as the body and would read past
    // the eight bytes of kRemote.
    if (length != kRemoteHeaderBytes || !std::equal(body.begin(), body.end(), kRemote)) {
      return Fail(at, "unknown remote-mode header");
    }
    pos_ += 5 + length;
    return RemoteMode(at);
  }
  OpenPage(at);
  pos_ += 5 + length;
  switch (letter) {
    case 'G':
    case 'U':
    case 'C':
    case 'c':
    case 'S':
    case 'K':
      return PageCommand(at, letter, body);
    default:
      return RasterCommand(at, letter, body);
  }
}

// Called with the page open and pos_ already past the command. Fields are therefore read from b,
// the body's index in the whole stream, which is what the LE helpers expect.
bool JobReader::PageCommand(size_t at, uint8_t letter, std::span<const uint8_t> body) {
  const size_t length = body.size();
  const size_t b = at + 5;
  switch (letter) {
    case 'G':  // graphics mode
      if (length != 1 || body[0] != 1) return Fail(at, "unknown graphics mode");
      return true;
    case 'U': {  // units: page, vertical and horizontal unit on a base of 2880
      if (length != 5) return Fail(at, "units command of the wrong length");
      const uint32_t page_unit = U8(b), vertical = U8(b + 1), horizontal = U8(b + 2);
      if (LE16(b + 3) != kUnitsBase) return Fail(at, "units on an unknown base");
      // The zero tests come first because the remainders after them would otherwise divide by
      // zero.
      if (page_unit == 0 || vertical == 0 || horizontal == 0 || kUnitsBase % vertical != 0 ||
          kUnitsBase % horizontal != 0 || kUnitsBase % page_unit != 0) {
        return Fail(at, "units that do not divide 2880");
      }
      // A horizontal unit of 4 gives 2880 / 4 = 720 dots per inch, and a unit of 8 gives 360.
      horizontal_resolution_ = static_cast<int32_t>(kUnitsBase / horizontal);
      vertical_resolution_ = static_cast<int32_t>(kUnitsBase / vertical);
      page_->page_resolution = static_cast<int32_t>(kUnitsBase / page_unit);
      // Once the page has raster, its recorded resolution stays as it was; a later units command
      // changes only the reader's working values.
      if (page_->bits_per_pixel == 0) {
        page_->horizontal_resolution = horizontal_resolution_;
        page_->vertical_resolution = vertical_resolution_;
      }
      return true;
    }
    case 'C':  // page length
      if (length != 4) return Fail(at, "page length of the wrong length");
      page_->page_length = Signed32(LE32(b));
      return true;
    case 'c':  // page format: top and bottom
      if (length != 8) return Fail(at, "page format of the wrong length");
      page_->top_margin = Signed32(LE32(b));
      page_->bottom_margin = Signed32(LE32(b + 4));
      return true;
    case 'S':  // paper dimension
      if (length != 8) return Fail(at, "paper dimension of the wrong length");
      page_->paper_width = Signed32(LE32(b));
      page_->paper_length = Signed32(LE32(b + 4));
      return true;
    // Stands for 'K' alone only because Parenthesised sends no other letter here; a letter added
    // there needs its own case.
    default:  // 'K': colour mode (two bytes) or band mode (three)
      if (length != 2 && length != 3) return Fail(at, "colour or band mode of the wrong length");
      return true;
  }
}

bool JobReader::RasterCommand(size_t at, uint8_t letter, std::span<const uint8_t> body) {
  const size_t length = body.size();
  const size_t b = at + 5;
  switch (letter) {
    case 'v':  // relative vertical feed
      // The 16-bit form is sign-extended, so FF FF is a feed of -1 and gets refused, not a feed of
      // 65535.
      if (length == 2) return Feed(at, static_cast<int16_t>(LE16(b)));
      if (length == 4) return Feed(at, Signed32(LE32(b)));
      return Fail(at, "vertical feed of the wrong length");
    case 'V': {  // absolute vertical position
      int64_t line;
      if (length == 2) {
        line = LE16(b);
      } else if (length == 4) {
        line = Signed32(LE32(b));
      } else {
        return Fail(at, "vertical position of the wrong length");
      }
      return Feed(at, line - y_);
    }
    case '$':  // absolute horizontal position, 32-bit
      if (length != 4) return Fail(at, "horizontal position of the wrong length");
      return MoveTo(at, Signed32(LE32(b)));
    case '\\': {  // relative horizontal move in 1/1440 inch
      if (length != 4 || LE16(b) != 1440) return Fail(at, "horizontal move of an unknown form");
      int64_t dots;
      // The second word is the signed distance: -8 at 360 dots per inch is -8 * 360 / 1440 = -2
      // dots.
      if (!ScaleFrom1440(at, static_cast<int16_t>(LE16(b + 2)), dots)) return false;
      return MoveTo(at, x_ + dots);
    }
    case 'e': {  // dot shift and dot size; the shift is in 1/1440 inch and outlives a carriage return
      if (length != 2) return Fail(at, "dot shift of the wrong length");
      // Replaces the earlier shift instead of adding to it, and is converted at the resolution now
      // in force; a later units command does not rescale it. The dot size byte is not used.
      return ScaleFrom1440(at, U8(b), shift_);
    }
    case 'D': {  // raster resolution: vertical and horizontal step on a base of 14400
      if (length != 4 || LE16(b) != 14400) return Fail(at, "raster resolution of an unknown form");
      if (U8(b + 2) == 0 || U8(b + 3) == 0) return Fail(at, "raster resolution with a zero step");
      // Kept as raw steps, not as resolutions: a step of 40 means 14400 / 40 = 360 per inch.
      vertical_step_ = U8(b + 2);
      horizontal_step_ = U8(b + 3);
      return true;
    }
    case 'r': {  // long colour: density, colour
      if (length != 2) return Fail(at, "colour command of the wrong length");
      // The density comes first in the stream but second in the call, so the bytes 01 02 select
      // light cyan.
      const int ink = InkOfLongCode(U8(b + 1), U8(b));
      if (ink < 0) return Fail(at, "unknown colour " + Hex(U8(b + 1)) + " " + Hex(U8(b)));
      colour_ = ink;
      return true;
    }
    // Accepted at any length without looking at the body, as no state here depends on it.
    case 'i':  // weave mode, short or block form
      return true;
    case 'd':
      if (length != 4 || LE16(b) != 1440) return Fail(at, "command 1B 28 64 of an unknown form");
      return true;
    default:
      return Fail(at, "unknown command 1B 28 " + Hex(letter));
  }
}

// Zero lines is allowed. Callers pass 64-bit values, so negating even the lowest 32-bit feed for
// the message cannot overflow.
bool JobReader::Feed(size_t at, int64_t lines) {
  if (lines < 0) return Fail(at, "backward feed of " + std::to_string(-lines) + " lines");
  y_ += lines;
  return true;
}

// Checks the left end only; a column too far to the right is not refused at this point.
bool JobReader::MoveTo(size_t at, int64_t column) {
  if (column < 0) return Fail(at, "horizontal position left of the carriage's start");
  x_ = column;
  return true;
}

bool JobReader::ScaleFrom1440(size_t at, int64_t amount, int64_t& dots) {
  dots = 0;
  // Zero needs no resolution, so a zero shift or move is accepted even before the units command.
  if (amount == 0) return true;
  if (horizontal_resolution_ <= 0) return Fail(at, "horizontal move before the units command");
  const int64_t scaled = amount * horizontal_resolution_;
  // Only whole dots pass: at 720 dots per inch an amount of 2 is 1 dot, while 1 would be half a
  // dot and is refused. Negative amounts work too, since an exact multiple leaves remainder 0
  // whatever its sign.
  if (scaled % 1440 != 0) return Fail(at, "horizontal move off the dot grid");
  dots = scaled / 1440;
  return true;
}

}  // namespace korvane::inspect
