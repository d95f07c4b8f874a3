// OverlapMemo storage and lookup.
#include "engine/overlap_memo.h"

#include <cstring>

#include "gfx/offscreen_image.h"

namespace blitfield {

void OverlapMemo::Sync(uint64_t epoch) noexcept {
  // `synced_` makes the first call clear the slots even if its epoch equals the initial `epoch_`.
  if (synced_ && epoch == epoch_) return;
  for (Slot& slot : slots_) slot = Slot{};
  epoch_ = epoch;
  synced_ = true;
}

OverlapMemo::Slot* OverlapMemo::Claim(const OffscreenImage* a, const OffscreenImage* b) noexcept {
  if (a->width > kLargestSide || a->height > kLargestSide || b->width > kLargestSide ||
      b->height > kLargestSide) {
    return nullptr;
  }
  const int home = Home(a, b);
  for (int k = 0; k < kSlots; ++k) {
    Slot& slot = slots_[(home + k) % kSlots];
    if (slot.a == a && slot.b == b) return &slot;
    // A new pair takes the first empty slot from its home on, so the search need not look past
    // one.
    if (slot.a != nullptr) continue;
    // A new pair: its cells start unknown.
    if (!words_.Reserve(size_t{kSlots} * kWords)) return nullptr;
    const int32_t rows = a->height + b->height - 1;
    slot = Slot{a, b, a->width + b->width - 1, b->width, b->height};
    const size_t used = (static_cast<size_t>(slot.columns) * rows + 31) / 32;
    // Two bits a cell, 32 cells to 8 bytes: two 32 x 32 images have 63 x 63 = 3969 offsets, so 125
    // words are cleared.
    std::memset(words_ + static_cast<size_t>(&slot - slots_) * kWords, 0, used * 8);
    return &slot;
  }
  // Every slot holds another pair, and none is evicted to make room.
  return nullptr;
}

}  // namespace blitfield
