// PairTable storage and packing.
#include "engine/pair_table.h"

#include <new>
#include <utility>

#include "engine/collisions.h"
#include "engine/sprite_epoch.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

namespace {

void Free(PartnerList& list) noexcept {
  delete[] list.entry;
  delete[] list.record;
  delete[] list.size;
  delete[] list.image;
  delete[] list.instance;
  list = PartnerList{};
}

bool Make(PartnerList& list, uint32_t n) noexcept {
  list.entry = new (std::nothrow) uint32_t[n];
  list.record = new (std::nothrow) const SpriteData*[n];
  list.size = new (std::nothrow) int32_t[2 * size_t{n}];
  list.image = new (std::nothrow) const OffscreenImage*[n];
  list.instance = new (std::nothrow) HostRef[n];
  return list.entry != nullptr && list.record != nullptr && list.size != nullptr &&
         list.image != nullptr && list.instance != nullptr;
}

// Fills `list` with the entries that take part and that a sprite of group g meets.
void Collect(PartnerList& list, const CollisionSet& set, const int32_t* key, uint32_t n,
             int32_t g) noexcept {
  uint32_t length = 0;
  for (uint32_t k = 0; k < n; ++k) {
    if (key[k] == 0 || !GroupsMeet(g, key[k])) continue;
    const auto* s = static_cast<const SpriteData*>(set.snapshot.items[k]);
    list.entry[length] = k;
    list.record[length] = s;
    list.size[2 * size_t{length}] = s->image->width;
    list.size[2 * size_t{length} + 1] = s->image->height;
    list.image[length] = s->image;
    list.instance[length] = s->instance;
    ++length;
  }
  list.length = length;
  list.hint = length;
}

}  // namespace

PairTable::~PairTable() {
  delete[] key;
  for (PartnerList& list : lists) Free(list);
}

bool PairTable::Reserve(uint32_t n) noexcept {
  if (n <= capacity) return true;
  PairTable fresh;
  fresh.key = new (std::nothrow) int32_t[n];
  bool ok = fresh.key != nullptr;
  for (PartnerList& list : fresh.lists) ok = Make(list, n) && ok;
  if (!ok) return false;  // `fresh` frees what it got
  std::swap(key, fresh.key);
  for (int k = 0; k <= kGroupLists; ++k) std::swap(lists[k], fresh.lists[k]);
  capacity = n;
  return true;
}

void PairTable::Build(const CollisionSet& set, uint32_t n) noexcept {
  epoch = SpriteEpoch();
  members = set.snapshotOf;
  entries = n;
  groupLists = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const auto* s = static_cast<const SpriteData*>(set.snapshot.items[k]);
    const bool part = s->image != nullptr && s->owner == set.owner && s->group != 0;
    key[k] = part ? s->group : 0;
    bool listed = key[k] <= 0;
    for (int g = 0; g < groupLists && !listed; ++g) listed = listGroup[g] == key[k];
    if (!listed && groupLists < kGroupLists) listGroup[groupLists++] = key[k];
  }
  for (int g = 0; g < groupLists; ++g) Collect(lists[g], set, key, n, listGroup[g]);
  Collect(lists[groupLists], set, key, n, -1);
}

bool PairTable::Describes(const CollisionSet& set, uint32_t n) const noexcept {
  return epoch == SpriteEpoch() && members == set.membership && entries == n &&
         n == set.members.count;
}

PartnerList& PairTable::ListFor(int32_t g, bool* exact) noexcept {
  *exact = true;
  for (int k = 0; k < groupLists; ++k) {
    if (g > 0 && listGroup[k] == g) return lists[k];
  }
  *exact = g < 0;
  return lists[groupLists];
}

}  // namespace blitfield
