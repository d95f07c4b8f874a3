// CollisionSet membership: which sprites take part, each held with one use of its instance.
// The pass itself is in engine/collision_pass.cpp.
#include "engine/collisions.h"

#include <cstdint>

#include "engine/overlap_memo.h"
#include "engine/pair_table.h"
#include "engine/sprite_epoch.h"
#include "engine/sprite_index.h"
#include "hostapi/host_entries.h"

namespace blitfield {

CollisionSet::CollisionSet(BlitfieldState* field) noexcept
    : owner(field), members{0, nullptr, 0, 0}, snapshot{0, nullptr, 0, 0} {}

CollisionSet::~CollisionSet() {
  // Every sprite normally left through its detach; any that did not still holds a use.
  for (uint32_t i = members.count; i-- > 0;) {
    host::ZUNOUnlockObject(static_cast<SpriteData*>(members.items[i])->instance);
  }
  members.RemoveAll();
  snapshot.RemoveAll();
  delete index;
  delete pairs;
  delete memo;
}

void CollisionSet::Add(SpriteData* sprite) noexcept {
  if (sprite == nullptr || sprite->group == 0) return;
  for (uint32_t i = 0; i < members.count; ++i) {
    if (members.items[i] == sprite) return;
  }
  if (!members.Append(sprite)) return;  // no room: the sprite takes no part
  ++membership;
  NoteSpriteChange();
  host::ZUNOLockObject(sprite->instance);
}

void CollisionSet::Remove(SpriteData* sprite) noexcept {
  for (uint32_t i = members.count; i-- > 0;) {
    if (members.items[i] == sprite) {
      members.RemoveAt(i);
      ++membership;
      NoteSpriteChange();
      host::ZUNOUnlockObject(sprite->instance);
      return;
    }
  }
}

void CollisionSet::Regroup(SpriteData* sprite) noexcept {
  if (sprite == nullptr) return;
  if (sprite->group != 0) {
    Add(sprite);
  } else {
    Remove(sprite);
  }
}

void DestroyCollisionSet(CollisionSet* set) noexcept {
  if (set == nullptr) return;
  if (set->inPass) {
    set->orphaned = 1;
  } else {
    delete set;
  }
}

}  // namespace blitfield
