/*
 * Wraps the C heap and offers stateless helpers that copy, compare, search, reverse and format
 * bytes, leaving buffer sizes to the caller wherever only a raw pointer is passed.
 */
#include "frame/services/memory.h"

#include <cstdlib>
#include <cstring>

namespace korvane {

void* MemAlloc(size_t size, bool zero) {
  // A zero-size request still gives a block, so a null answer always means exhaustion.
  const size_t bytes = size ? size : 1;
  return zero ? std::calloc(bytes, 1) : std::malloc(bytes);
}

int32_t MemFree(void* block) {
  std::free(block);
  return 0;
}

// A negative length copies nothing but is still answered unchanged.
int32_t CopyBytes(const void* source, void* destination, int32_t length) {
  if (length > 0) std::memmove(destination, source, static_cast<size_t>(length));
  return length;
}

int32_t MemCompare(const void* a, const void* b, uint16_t count) {
  // A count of 0 is equal without either pointer being read.
  return count == 0 || std::memcmp(a, b, count) == 0 ? 1 : 0;
}

const uint8_t* FindBytes(std::span<const uint8_t> data, std::span<const uint8_t> pattern, size_t count) {
  if (pattern.empty() || pattern.size() > data.size()) return nullptr;
  // The size check above must come first, since this unsigned subtraction would wrap for a pattern
  // longer than data.
  const size_t last = data.size() - pattern.size();
  for (size_t at = 0; at < count && at <= last; ++at) {
    if (std::memcmp(data.data() + at, pattern.data(), pattern.size()) == 0) return data.data() + at;
  }
  return nullptr;
}

uint8_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 255;
}

void ReverseBytes(uint8_t* field, size_t size) {
  for (size_t i = 0; i < size / 2; ++i) std::swap(field[i], field[size - 1 - i]);
}

uint8_t* ReverseWordBytes(uint8_t* data, size_t a, size_t b) {
  // With a * b = 5 this gives 2 words, so 8 bytes are touched and the buffer must hold them.
  const size_t words = (a * b + 3) / 4;
  for (size_t w = 0; w < words; ++w) ReverseBytes(data + 4 * w, 4);
  return data + 4 * words;
}

int32_t NumberToText(int32_t value, std::string& out) {
  out = std::to_string(value);
  return static_cast<int32_t>(out.size());
}

void WriteNumberAtEnd(std::string& text, int32_t number) {
  if (number == 0) return;
  const std::string digits = std::to_string(number);
  // "STR00000" with 6003 becomes "STR06003"; when the number is longer than the text, its last
  // digits are kept.
  const size_t n = std::min(digits.size(), text.size());
  text.replace(text.size() - n, n, digits.substr(digits.size() - n));
}

}  // namespace korvane
