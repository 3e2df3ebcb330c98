// The dots of one ink on one page: a 2-bit code per place, kept line by line so that the blank
// stretches of a page cost nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane::inspect {

class DotPlane {
 public:
  // Places beyond these are refused by the reader before they reach a plane.
  static constexpr int32_t kMaxColumns = 1 << 20;
  static constexpr int32_t kMaxLines = 1 << 20;

  // 0 for a place that holds no dot, also outside the plane.
  int Get(int32_t x, int32_t y) const;
  // Puts a dot of code 1 to 3 at (x, y), inside the limits above; answers the code that was there.
  // A place struck twice keeps the larger code.
  int Strike(int32_t x, int32_t y, int code);

  // One past the rightmost column and the lowest line that hold a dot (0 when empty).
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int64_t CountDots() const;

  // Line y packed four places to a byte, the first place in the top bits; shorter than the
  // width when its right end is blank, empty when the line is.
  const std::vector<uint8_t>& Line(int32_t y) const;

 private:
  std::vector<std::vector<uint8_t>> lines_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace korvane::inspect
