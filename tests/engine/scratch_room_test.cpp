// The pair loops' scratch (SpriteIndex, PairTable): after Reserve(n) every array holds n entries
// (a partner list's sizes 2n), however the room grew; ASan reports an array left short. Asking
// for less keeps the storage, so that a frame allocates nothing once the largest set was seen.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/pair_table.h"
#include "engine/sprite_index.h"

namespace blitfield {
namespace {

constexpr uint32_t kSteps[] = {1, 2, 48, 47, 300, 1};

// Writes the last entry of each array, the one a short array would miss.
void FillIndex(SpriteIndex& ix, uint32_t n) {
  const uint32_t k = n - 1;
  ix.boxes[k] = WorldRect{1, 2, 3, 4};
  ix.boxes2[k] = WorldRect{5, 6, 7, 8};
  ix.present[k] = 1;
  ix.found[k] = k;
  ix.priority[k] = -1;
  ix.flags[k] = 0xFF;
  ix.images[k] = nullptr;
  for (ScratchArray<uint32_t>& list : ix.lists) list[k] = k;
}

void FillTable(PairTable& t, uint32_t n) {
  const uint32_t k = n - 1;
  t.key[k] = -1;
  for (PartnerList& list : t.lists) {
    list.entry[k] = k;
    list.record[k] = nullptr;
    list.size[2 * size_t{k}] = 1;
    list.size[2 * size_t{k} + 1] = 2;
    list.image[k] = nullptr;
    list.instance[k] = HostRef{};
  }
}

TEST(ScratchRoom, SpriteIndexHoldsWhatWasAskedFor) {
  SpriteIndex ix;
  for (const uint32_t n : kSteps) {
    const WorldRect* before = ix.boxes;
    const uint32_t room = ix.capacity;
    ASSERT_TRUE(ix.Reserve(n));
    ASSERT_GE(ix.capacity, n);
    if (n <= room) {
      EXPECT_EQ(ix.capacity, room) << n;
      EXPECT_EQ(static_cast<const WorldRect*>(ix.boxes), before) << n;
    }
    FillIndex(ix, ix.capacity);
  }
}

TEST(ScratchRoom, PairTableHoldsWhatWasAskedFor) {
  PairTable t;
  for (const uint32_t n : kSteps) {
    const int32_t* before = t.lists[PairTable::kGroupLists].size;
    const uint32_t room = t.capacity;
    ASSERT_TRUE(t.Reserve(n));
    ASSERT_GE(t.capacity, n);
    if (n <= room) {
      EXPECT_EQ(t.capacity, room) << n;
      EXPECT_EQ(static_cast<const int32_t*>(t.lists[PairTable::kGroupLists].size), before) << n;
    }
    FillTable(t, t.capacity);
  }
}

}  // namespace
}  // namespace blitfield
