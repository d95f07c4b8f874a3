// How deep program code may nest the field's methods: a handler that calls Update from
// NextFrame, or Scroll or the PaintTile method from PaintTile, without a guard of its own would
// otherwise call itself until the stack runs out. Each field counts two nestings apart: Run and
// Update together, and the Scroll and PaintTile methods together. A call that would go deeper
// than kNestingLimit does nothing at all and returns.
#pragma once

#include <cstdint>

namespace blitfield {

inline constexpr uint8_t kNestingLimit = 64;

// Takes one level of `depth`; false, taking none, when kNestingLimit levels are taken already.
inline bool EnterNested(uint8_t& depth) noexcept {
  if (depth >= kNestingLimit) return false;
  ++depth;
  return true;
}

inline void LeaveNested(uint8_t& depth) noexcept {
  --depth;
}

}  // namespace blitfield
