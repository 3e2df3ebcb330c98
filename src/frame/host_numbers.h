// Numbers the host hands over become the module's integers as the shipping 32-bit build turns them.
//
// A page size or resolution is whatever the host's PostScript said, so no range can be assumed.
// The processor truncates a float toward zero and answers 0x80000000, its "integer indefinite",
// for one that no 32-bit integer holds (too large, or not a number); products of 32-bit integers
// wrap in 32 bits. Done here in wider types, so that no value makes the arithmetic undefined.
#pragma once

#include <cstdint>
#include <limits>

namespace korvane {

inline int32_t TruncateToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The low 32 bits of a product or sum, as a 32-bit register holds it.
inline int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace korvane
