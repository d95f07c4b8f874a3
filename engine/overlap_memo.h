// OverlapMemo: the collision pass's pixel-test answers, kept per ordered pair of masked images
// and offset between them, so that two sprites meeting at an offset already seen cost one bit
// read. The answer depends only on the two masks and the offset: the test window is the
// rectangles' intersection, and that follows from the offset and the sizes alone.
//
// An image lives at its address from the change that made it to the change that freed it, and
// both are changes through the library (SpriteEpoch): a memo that finds the count moved forgets
// everything, as another image may now sit where a known one was. Images of up to 64 x 64
// pixels are kept, in up to kSlots pairs; other pairs, and pairs beyond those, are tested as
// they come.
#pragma once

#include <cstdint>

#include "engine/scratch_array.h"

namespace blitfield {

class OffscreenImage;

class OverlapMemo {
 public:
  static constexpr int kSlots = 32;
  static constexpr int32_t kLargestSide = 64;

  // Forgets every pair unless `epoch` is the count it was last given.
  void Sync(uint64_t epoch) noexcept;

  // Where the answer for b placed at (dx, dy) from a goes, or null when this pair is not kept.
  // The rectangles meet with a non-empty intersection, so |dx| < the width that the side of
  // the offset's sign gives, and the same for dy.
  struct Cell {
    uint64_t* word;
    uint64_t bit;  // the answer's bit; the bit 32 above it says whether one is known
  };
  Cell Find(const OffscreenImage* a, const OffscreenImage* b, int64_t dx, int64_t dy) noexcept {
    Slot* slot = &slots_[Home(a, b)];
    if (slot->a != a || slot->b != b) slot = Claim(a, b);
    if (slot == nullptr) return Cell{nullptr, 0};
    // Both images are at most kLargestSide a side, so the offset fits 32 bits.
    const auto cell =
        static_cast<size_t>((static_cast<int32_t>(dy) + slot->bHeight - 1) * slot->columns +
                            (static_cast<int32_t>(dx) + slot->bWidth - 1));
    return Cell{words_ + static_cast<size_t>(slot - slots_) * kWords + cell / 32,
                uint64_t{1} << (cell % 32)};
  }

 private:
  struct Slot {
    const OffscreenImage* a = nullptr;
    const OffscreenImage* b = nullptr;
    int32_t columns = 0;  // a's width + b's width - 1
    int32_t bWidth = 0, bHeight = 0;
  };
  // Cells of one pair of the largest images, 32 to a word.
  static constexpr int32_t kWords = ((2 * kLargestSide - 1) * (2 * kLargestSide - 1) + 31) / 32;

  static int Home(const OffscreenImage* a, const OffscreenImage* b) noexcept {
    const auto key = reinterpret_cast<uintptr_t>(a) * 31 + reinterpret_cast<uintptr_t>(b);
    return static_cast<int>((key >> 6) % kSlots);
  }
  // The pair's slot, found past its home or taken for it; null when it is not kept.
  Slot* Claim(const OffscreenImage* a, const OffscreenImage* b) noexcept;

  Slot slots_[kSlots];
  ScratchArray<uint64_t> words_;  // kWords per slot, made with the first pair kept
  uint64_t epoch_ = 0;
  bool synced_ = false;
};

}  // namespace blitfield
