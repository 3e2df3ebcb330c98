// Reading outside bytes that cannot overrun.
//
// Every data block that reaches the module from a file, the printer or the host travels as a
// ByteSpan. A ByteReader answers zeros for any byte past the end and remembers that it did, so a
// loader reads all the fields it needs, then checks Overran() once and refuses the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane {

using ByteSpan = std::span<const uint8_t>;

class ByteReader {
 public:
  explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }
  bool Overran() const { return overran_; }
  // True when [offset, offset + count) lies inside the block; marks no overrun.
  bool Holds(size_t offset, size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  uint8_t U8At(size_t offset) {
    if (offset >= bytes_.size()) {
      overran_ = true;
      return 0;
    }
    return bytes_[offset];
  }
  uint16_t LE16At(size_t offset) { return static_cast<uint16_t>(U8At(offset) | U8At(After(offset, 1)) << 8); }
  uint32_t LE32At(size_t offset) {
    return static_cast<uint32_t>(LE16At(offset)) | static_cast<uint32_t>(LE16At(After(offset, 2))) << 16;
  }
  uint16_t BE16At(size_t offset) { return static_cast<uint16_t>(U8At(offset) << 8 | U8At(After(offset, 1))); }
  uint32_t BE32At(size_t offset) {
    return static_cast<uint32_t>(BE16At(offset)) << 16 | static_cast<uint32_t>(BE16At(After(offset, 2)));
  }
  int16_t SLE16At(size_t offset) { return static_cast<int16_t>(LE16At(offset)); }
  int32_t SLE32At(size_t offset) { return static_cast<int32_t>(LE32At(offset)); }

  // The sub-block [offset, offset + count); an empty span and an overrun when it does not fit.
  ByteSpan SpanAt(size_t offset, size_t count) {
    if (!Holds(offset, count)) {
      overran_ = true;
      return {};
    }
    return bytes_.subspan(offset, count);
  }

  // Sequential reads from a cursor, for formats that are read front to back.
  size_t position() const { return position_; }
  void Seek(size_t offset) { position_ = offset; }
  void Skip(size_t count) { position_ = After(position_, count); }
  uint8_t U8() { return U8At(Advance(1)); }
  uint16_t LE16() { return LE16At(Advance(2)); }
  uint32_t LE32() { return LE32At(Advance(4)); }
  uint16_t BE16() { return BE16At(Advance(2)); }
  uint32_t BE32() { return BE32At(Advance(4)); }
  ByteSpan Span(size_t count) { return SpanAt(Advance(count), count); }
  bool AtEnd() const { return position_ >= bytes_.size(); }

 private:
  // offset + k without wrapping around to the start of the block.
  static size_t After(size_t offset, size_t k) { return offset > SIZE_MAX - k ? SIZE_MAX : offset + k; }
  size_t Advance(size_t count) {
    const size_t at = position_;
    Skip(count);
    return at;
  }

  ByteSpan bytes_;
  size_t position_ = 0;
  bool overran_ = false;
};

}  // namespace korvane
