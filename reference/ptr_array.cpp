/*
 * Append and RemoveAt both resize through SetCapacity, which moves the pointers to a new block.
 * What they point to is never freed here, so callers must release it themselves.
 */
#include "reference/ptr_array.h"

#include <cstddef>
#include <new>

namespace reference {

bool PtrArray::SetCapacity(uint32_t n) noexcept {
  if (n == capacity) return true;
  void** fresh = nullptr;
  if (n != 0) {
    if (uint64_t{n} > SIZE_MAX / sizeof(void*)) return false;
    fresh = new (std::nothrow) void*[n];
    if (fresh == nullptr) return false;
    const uint32_t kept = count < n ? count : n;
    for (uint32_t i = 0; i < kept; ++i) fresh[i] = items[i];
  }
  delete[] items;
  items = fresh;
  capacity = n;
  if (count > n) count = n;
  return true;
}

bool PtrArray::Append(void* p) noexcept {
  while (count >= capacity) {
    uint64_t inc = growBy != 0 ? growBy : capacity;
    if (inc < 16) inc = 16;
    if (uint64_t{capacity} + inc > UINT32_MAX) return false;
    if (!SetCapacity(static_cast<uint32_t>(capacity + inc))) return false;
  }
  items[count] = p;
  count += 1;
  return true;
}

void PtrArray::RemoveAt(uint32_t i) noexcept {
  if (i >= count) return;
  for (uint32_t k = i; k + 1 < count; ++k) items[k] = items[k + 1];
  count -= 1;
  const uint64_t slack = capacity - count;
  if (growBy != 0) {
    // With growBy 16, a removal that leaves 31 of 64 makes slack 33, over 32, so capacity drops to
    // 16 * (31 / 16 + 1) = 32, still above count.
    if (slack > 2 * uint64_t{growBy}) SetCapacity(growBy * (count / growBy + 1));
  } else if (slack > 2 * uint64_t{count}) {
    // With 5 left of 16 the target is 16 again, and SetCapacity returns without reallocating.
    SetCapacity(16 * (count / 16 + 1));
  }
}

void PtrArray::RemoveAll() noexcept {
  delete[] items;
  items = nullptr;
  count = 0;
  capacity = 0;
}

}  // namespace reference
