// PtrArray: a growable array of untyped pointers with a growth increment (0: double, from 16).
// Removal keeps the order of the rest and gives storage back once more than twice the step lies
// free. A failed allocation leaves the array as it was: Append then reports false.
#pragma once

#include <cstdint>

namespace reference {

struct PtrArray {
  uint32_t growBy;
  void** items;
  uint32_t count;
  uint32_t capacity;

  bool Append(void* p) noexcept;
  void RemoveAt(uint32_t i) noexcept;
  bool SetCapacity(uint32_t n) noexcept;
  void RemoveAll() noexcept;
};

}  // namespace reference
