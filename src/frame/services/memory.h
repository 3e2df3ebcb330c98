// Memory blocks and the byte helpers that the frame's readers share.
//
// Buffers that a service hands out (a whole resource file, a text file) are MemAlloc blocks; a
// MemBlock owns one and gives it back with MemFree, so no caller releases by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace korvane {

// A block of size bytes, zero-filled when zero is set; null when memory is exhausted.
void* MemAlloc(size_t size, bool zero);
int32_t MemFree(void* block);

struct MemFreeDeleter {
  void operator()(void* block) const { MemFree(block); }
};
// A MemAlloc block of bytes with its usable length (the terminating zero of text files not counted).
class MemBlock {
 public:
  MemBlock() = default;
  MemBlock(uint8_t* data, size_t size) : mData(data), mSize(size) {}
  explicit operator bool() const { return mData != nullptr; }
  uint8_t* data() const { return mData.get(); }
  size_t size() const { return mSize; }
  std::span<const uint8_t> bytes() const { return {mData.get(), mSize}; }
  const char* text() const { return reinterpret_cast<const char*>(mData.get()); }
  uint8_t* release() { return mData.release(); }

 private:
  std::unique_ptr<uint8_t, MemFreeDeleter> mData;
  size_t mSize = 0;
};

// Copies length bytes (overlap allowed); answers length.
int32_t CopyBytes(const void* source, void* destination, int32_t length);
// 1 when the first count bytes are equal, else 0.
int32_t MemCompare(const void* a, const void* b, uint16_t count);
// The first of the positions 0 to count - 1 of data at which the whole pattern lies and matches;
// null when there is none. A match never reaches past the end of data.
const uint8_t* FindBytes(std::span<const uint8_t> data, std::span<const uint8_t> pattern, size_t count);
// 0 to 15 for a hexadecimal digit, else 255.
uint8_t HexDigitValue(char c);
void ReverseBytes(uint8_t* field, size_t size);
// Reverses the bytes of every 32-bit word of the first a * b bytes, rounded up to whole words;
// answers the position after the last word.
uint8_t* ReverseWordBytes(uint8_t* data, size_t a, size_t b);
// Decimal text of value; answers its length.
int32_t NumberToText(int32_t value, std::string& out);
// When number is non-zero its digits overwrite the last characters of text, right-aligned.
void WriteNumberAtEnd(std::string& text, int32_t number);

}  // namespace korvane
