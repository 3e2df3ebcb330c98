// Building byte streams: printer commands, data files, records.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Appends integers, byte runs and text to one growing vector, so the bytes stand in the order of
// the calls. The wider integers are split down to single U8 writes, which fixes their byte order
// whatever the machine's own.
class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void LE16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  // Low half first: 0x11223344 goes out as 44 33 22 11.
  void LE32(uint32_t v) {
    LE16(static_cast<uint16_t>(v));
    LE16(static_cast<uint16_t>(v >> 16));
  }
  void BE16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void BE32(uint32_t v) {
    BE16(static_cast<uint16_t>(v >> 16));
    BE16(static_cast<uint16_t>(v));
  }
  void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void Fill(uint8_t v, size_t count) { bytes_.insert(bytes_.end(), count, v); }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Moves the buffer out without a copy and leaves the writer empty, so read size() before it.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace korvane
