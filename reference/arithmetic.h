// Whole-number division and remainder that round toward minus infinity, for world positions
// left of or above the origin. The divisor is positive.
#pragma once

#include <cstdint>

namespace reference {

inline int64_t FloorDiv(int64_t a, int64_t b) noexcept {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

inline int64_t Mod(int64_t a, int64_t m) noexcept {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace reference
