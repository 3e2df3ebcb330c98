// Size arithmetic that proves itself before memory is touched.
//
// Counts and dimensions that come from outside bytes are multiplied and added through these
// helpers; a false answer means the size does not exist and the caller refuses its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace korvane {

template <typename T>
[[nodiscard]] constexpr bool CheckedAdd(T a, T b, T& out) {
  return !__builtin_add_overflow(a, b, &out);
}

template <typename T>
[[nodiscard]] constexpr bool CheckedMul(T a, T b, T& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

// a * b * c, or false.
template <typename T>
[[nodiscard]] constexpr bool CheckedMul(T a, T b, T c, T& out) {
  T ab{};
  return CheckedMul(a, b, ab) && CheckedMul(ab, c, out);
}

// A non-negative int that fits a size_t, or false: the step between signed record fields and sizes.
[[nodiscard]] constexpr bool ToSize(int64_t value, size_t& out) {
  if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<size_t>::max()) return false;
  out = static_cast<size_t>(value);
  return true;
}

// Saturating conversions for values that must stay inside a table's index range.
template <typename T>
constexpr T Clamp(T value, T low, T high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace korvane
