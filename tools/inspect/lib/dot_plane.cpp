/*
 * Stores dots in lines that grow only as far as something is struck, so reading must allow for
 * lines and bytes that were never allocated. Strike extends the storage and the extents, while Get
 * and Line answer blank beyond them.
 */
#include "dot_plane.h"

#include <algorithm>
#include <bit>

namespace korvane::inspect {
namespace {

// Line returns a reference, so a blank answer needs an object that outlives the call.
const std::vector<uint8_t> kBlankLine;

int Shift(int32_t x) {
  return 6 - 2 * (x & 3);
}

}  // namespace

int DotPlane::Get(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || y >= height_) return 0;
  const std::vector<uint8_t>& line = lines_[static_cast<size_t>(y)];
  const size_t at = static_cast<size_t>(x) >> 2;
  if (at >= line.size()) return 0;
  return line[at] >> Shift(x) & 3;
}

int DotPlane::Strike(int32_t x, int32_t y, int code) {
  // Neither x nor y may be negative here: the cast to size_t would ask resize for a huge size.
  if (static_cast<size_t>(y) >= lines_.size()) lines_.resize(static_cast<size_t>(y) + 1);
  std::vector<uint8_t>& line = lines_[static_cast<size_t>(y)];
  const size_t at = static_cast<size_t>(x) >> 2;
  if (at >= line.size()) line.resize(at + 1);
  const int before = line[at] >> Shift(x) & 3;
  const int kept = std::max(before, code & 3);
  line[at] = static_cast<uint8_t>((line[at] & ~(3 << Shift(x))) | kept << Shift(x));
  width_ = std::max(width_, x + 1);
  height_ = std::max(height_, y + 1);
  return before;
}

// Byte 0xC1 holds codes 3, 0, 0, 1; folding and masking leaves 0x41, two bits for two dots.
int64_t DotPlane::CountDots() const {
  int64_t dots = 0;
  for (const std::vector<uint8_t>& line : lines_) {
    for (const uint8_t byte : line) {
      // A place holds a dot when either of its two bits is set.
      dots += std::popcount(static_cast<unsigned>((byte | byte >> 1) & 0x55));
    }
  }
  return dots;
}

const std::vector<uint8_t>& DotPlane::Line(int32_t y) const {
  if (y < 0 || y >= height_) return kBlankLine;
  return lines_[static_cast<size_t>(y)];
}

}  // namespace korvane::inspect
