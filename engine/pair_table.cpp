// PairTable storage and packing.
#include "engine/pair_table.h"

#include "engine/collisions.h"
#include "engine/sprite_epoch.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

namespace {

// Fills `list` with the entries that take part and that a sprite of group g meets.
void Collect(PartnerList& list, const CollisionSet& set, const int32_t* key, uint32_t n,
             int32_t g) noexcept {
  // Counts the entries kept so far and is also the next write position, so the arrays stay dense
  // and in ascending snapshot order.
  uint32_t length = 0;
  bool same = true;
  for (uint32_t k = 0; k < n; ++k) {
    // A negative g meets every non-zero key. With keys 2, 0, 3, -1 and g = 2, entries 2 and 3 are
    // kept.
    if (key[k] == 0 || !GroupsMeet(g, key[k])) continue;
    const auto* s = static_cast<const SpriteData*>(set.snapshot.items[k]);
    list.entry[length] = k;
    list.record[length] = s;
    list.size[2 * size_t{length}] = s->image->width;
    list.size[2 * size_t{length} + 1] = s->image->height;
    list.image[length] = s->image;
    list.instance[length] = s->instance;
    // The first entry compares with the size it has just stored, so it always matches; later ones
    // are held against it.
    same = same && s->image->width == list.size[0] && s->image->height == list.size[1];
    ++length;
  }
  // An empty list also gets -1, since size[0] was not written for it.
  list.sameWidth = same && length > 0 ? list.size[0] : -1;
  list.sameHeight = same && length > 0 ? list.size[1] : -1;
  list.length = length;
  list.hint = length;
}

}  // namespace

bool PartnerList::Reserve(uint32_t n) noexcept {
  return entry.Reserve(n) && record.Reserve(n) && size.Reserve(2 * size_t{n}) && image.Reserve(n) &&
         instance.Reserve(n);
}

bool PairTable::Reserve(uint32_t n) noexcept {
  if (n <= capacity) return true;
  bool ok = key.Reserve(n);
  for (PartnerList& list : lists) ok = ok && list.Reserve(n);
  if (!ok) return false;
  capacity = n;
  return true;
}

void PairTable::Build(const CollisionSet& set, uint32_t n) noexcept {
  epoch = SpriteEpoch();
  // The count the snapshot was taken at, not the live one, so that Describes fails once membership
  // has moved on.
  members = set.snapshotOf;
  entries = n;
  groupLists = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const auto* s = static_cast<const SpriteData*>(set.snapshot.items[k]);
    const bool part = s->image != nullptr && s->owner == set.owner && s->group != 0;
    key[k] = part ? s->group : 0;
    // Zero and negative keys count as listed already, so they never take one of the kGroupLists
    // places. Keys 2, 0, 5, 2, -1 give listGroup 2, 5.
    bool listed = key[k] <= 0;
    for (int g = 0; g < groupLists && !listed; ++g) listed = listGroup[g] == key[k];
    if (!listed && groupLists < kGroupLists) listGroup[groupLists++] = key[k];
  }
  // Collect reads the whole of `key`, so this has to follow the loop that fills it.
  for (int g = 0; g < groupLists; ++g) Collect(lists[g], set, key, n, listGroup[g]);
  // The catch-all goes right after the last group's list, where ListFor falls back to; -1 stands
  // for any negative group.
  Collect(lists[groupLists], set, key, n, -1);
}

bool PairTable::Describes(const CollisionSet& set, uint32_t n) const noexcept {
  return epoch == SpriteEpoch() && members == set.membership && entries == n &&
         n == set.members.count;
}

}  // namespace blitfield
