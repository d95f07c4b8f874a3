// PtrArray: the engine's one container, a growable array of untyped pointers.
//
// Storage rules, which are part of the engine's behaviour:
// - All zeros is a valid empty array. The owner sets `growBy` once, right after the record is
//   made: the sprite list uses 64, the image cache 16, the collision set 0.
// - Append grows a full array by `growBy` slots (by the current capacity when `growBy` is 0),
//   never by fewer than 16.
// - RemoveAt keeps the order of the rest and gives storage back only when more than twice the
//   step (`growBy`, or the count when `growBy` is 0) lies free, down to the smallest multiple of
//   the step (16 when `growBy` is 0) above the count.
// - RemoveAll frees the storage; `growBy` stays.
// - At(i) never allocates; it raises `count` to i + 1 when i is beyond it.
// The array owns its storage, never the objects the slots point to. When storage cannot be
// allocated the array stays as it was and Append reports false.
#pragma once

#include <cstdint>

namespace blitfield {

struct PtrArray {
  uint32_t growBy;
  void** items;
  uint32_t count;
  uint32_t capacity;

  bool Append(void* p) noexcept;
  void RemoveAt(uint32_t i) noexcept;
  bool SetCapacity(uint32_t n) noexcept;
  void RemoveAll() noexcept;
  void*& At(uint32_t i) noexcept;  // requires i < capacity
};

}  // namespace blitfield
