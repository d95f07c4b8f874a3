// PtrArray storage: growth by a fixed step (or doubling), shrinking only past twice the step.
#include "engine/ptr_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace blitfield {

namespace {

constexpr uint32_t kMinStep = 16;

// Where At lands for an index the storage does not have: writes there go nowhere.
void* gNowhere = nullptr;

}  // namespace

bool PtrArray::SetCapacity(uint32_t n) noexcept {
  if (n == capacity) return true;
  void** fresh = nullptr;
  if (n != 0) {
    if (uint64_t{n} > SIZE_MAX / sizeof(void*)) return false;
    fresh = new (std::nothrow) void*[n];
    if (fresh == nullptr) return false;
    if (items != nullptr) std::copy_n(items, std::min(count, n), fresh);
  }
  delete[] items;
  items = fresh;
  capacity = n;
  count = std::min(count, n);
  return true;
}

bool PtrArray::Append(void* p) noexcept {
  while (count >= capacity) {
    uint64_t step = growBy != 0 ? growBy : capacity;
    if (step < kMinStep) step = kMinStep;
    const uint64_t wanted = uint64_t{capacity} + step;
    if (wanted > UINT32_MAX) return false;
    if (!SetCapacity(static_cast<uint32_t>(wanted))) return false;
  }
  items[count++] = p;
  return true;
}

void PtrArray::RemoveAt(uint32_t i) noexcept {
  if (i >= count) return;
  std::copy(items + i + 1, items + count, items + i);
  --count;
  const uint64_t slack = capacity - count;
  const uint64_t step = growBy != 0 ? growBy : kMinStep;
  const uint64_t limit = growBy != 0 ? 2 * uint64_t{growBy} : 2 * uint64_t{count};
  // A failed reallocation keeps the storage as it is.
  if (slack > limit) SetCapacity(static_cast<uint32_t>(step * (count / step + 1)));
}

void PtrArray::RemoveAll() noexcept {
  delete[] items;
  items = nullptr;
  count = 0;
  capacity = 0;
}

void*& PtrArray::At(uint32_t i) noexcept {
  if (i >= capacity) {
    gNowhere = nullptr;
    return gNowhere;
  }
  if (i >= count) count = i + 1;
  return items[i];
}

}  // namespace blitfield
