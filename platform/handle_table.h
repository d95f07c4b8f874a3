// Opaque handles for the stand-in's objects. A handle packs a kind tag, a slot index and the
// slot's generation; it is only ever decoded and compared, never dereferenced, so a stale,
// forged or wrong-kind handle is simply not found. Slots are reused through a free list and
// their generation moves on at every release, so the handle of a deleted object stays dead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace standin {

enum class HandleKind : uintptr_t { kBitmap = 1, kDc = 2, kWindow = 3 };

template <typename T, HandleKind kKind>
class HandleTable {
 public:
  constexpr HandleTable() noexcept = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // The handle of a new slot holding `value`, or 0 when no memory is left.
  uintptr_t Add(T value) noexcept {
    uint32_t index = 0;
    if (free_ != kNone) {
      index = free_;
      free_ = slots_[index].nextFree;
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      try {
        slots_.emplace_back();
      } catch (...) {
        return 0;
      }
      index = static_cast<uint32_t>(slots_.size() - 1);
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.used = true;
    ++live_;
    return Encode(index, slot.generation);
  }

  // The object behind a live handle of this table's kind; null otherwise. The pointer stays
  // valid until the next Add or Remove.
  T* Find(uintptr_t handle) noexcept {
    Slot* slot = SlotOf(handle);
    return slot != nullptr ? &slot->value : nullptr;
  }

  // Frees the slot of a live handle; false when the handle is not live.
  bool Remove(uintptr_t handle) noexcept {
    Slot* slot = SlotOf(handle);
    if (slot == nullptr) return false;
    slot->value = T{};
    slot->used = false;
    slot->generation = (slot->generation + 1) & kGenerationMask;
    slot->nextFree = free_;
    free_ = static_cast<uint32_t>(slot - slots_.data());
    --live_;
    return true;
  }

  int Live() const noexcept { return live_; }

 private:
  static constexpr unsigned kKindBits = 2;
  static constexpr unsigned kIndexBits = sizeof(uintptr_t) >= 8 ? 30 : 18;
  static constexpr unsigned kGenerationBits = sizeof(uintptr_t) * 8 - kKindBits - kIndexBits;
  static constexpr uintptr_t kGenerationMask = (uintptr_t{1} << kGenerationBits) - 1;
  static constexpr size_t kMaxSlots = size_t{1} << kIndexBits;
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Slot {
    T value{};
    uintptr_t generation = 0;
    uint32_t nextFree = kNone;
    bool used = false;
  };

  static uintptr_t Encode(uint32_t index, uintptr_t generation) noexcept {
    return (generation << (kKindBits + kIndexBits)) | (uintptr_t{index} << kKindBits) |
           static_cast<uintptr_t>(kKind);
  }

  Slot* SlotOf(uintptr_t handle) noexcept {
    if ((handle & ((uintptr_t{1} << kKindBits) - 1)) != static_cast<uintptr_t>(kKind)) {
      return nullptr;
    }
    const uintptr_t index = (handle >> kKindBits) & (kMaxSlots - 1);
    if (index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    if (!slot.used || slot.generation != (handle >> (kKindBits + kIndexBits))) return nullptr;
    return &slot;
  }

  std::vector<Slot> slots_;
  uint32_t free_ = kNone;
  int live_ = 0;
};

// A process-wide object that is built on first use and never destroyed, so that calls made
// while the process exits (static destructors of the plug-in or of the host) still find it.
template <typename T>
T& Immortal() noexcept {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* object = new (storage) T();
  return *object;
}

}  // namespace standin
