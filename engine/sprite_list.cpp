// The field's sprite list: attaching, detaching and keeping the priority order.
#include "engine/sprite_list.h"

#include <cstdint>
#include <utility>

#include "engine/blitfield.h"
#include "engine/collisions.h"
#include "engine/image_cache.h"
#include "engine/place_rules.h"
#include "engine/restore.h"
#include "engine/sprite_epoch.h"
#include "hostapi/host_entries.h"

namespace blitfield {

namespace {

// Index of `sprite` in the list, scanning from the end; false when it is not there.
bool FindSprite(const BlitfieldState* field, const SpriteData* sprite, uint32_t* index) noexcept {
  for (uint32_t i = field->sprites.count; i-- > 0;) {
    if (field->sprites.items[i] == sprite) {
      *index = i;
      return true;
    }
  }
  return false;
}

// Flags every sprite whose last drawn place the detached sprite's drawn place overlaps, so that
// the next composition draws it again over the restored background. The gone sprite's place and
// the list are read once: the store to `changed` could alias them, and they would be read again
// every turn.
void FlagUncovered(BlitfieldState* field, const SpriteData* gone) noexcept {
  const WorldRect place = DrawnPlace(gone);
  const uint32_t n = field->sprites.count;
  void* const* const items = field->sprites.items;
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* t = static_cast<SpriteData*>(items[i]);
    // Between compositions `visible` tells what the frame buffer shows (`wasVisible` lags one).
    if (t->visible && !t->erase && Overlap(place, DrawnPlace(t))) t->changed = 1;
  }
}

}  // namespace

void AttachSprite(BlitfieldState* field, SpriteData* sprite) noexcept {
  if (field == nullptr || sprite == nullptr || sprite->owner == field || !IsLive(field)) return;
  if (sprite->owner != nullptr) DetachSprite(sprite->owner, sprite);
  // A sprite the list has no room for stays free.
  if (!field->sprites.Append(sprite)) return;
  NoteSpriteChange();
  sprite->owner = field;
  ReorderSprite(field, sprite);
  host::ZUNOLockObject(sprite->instance);
  if (sprite->picture != nullptr) sprite->image = AcquireImage(field, sprite->picture);
  if (field->collisions != nullptr) field->collisions->Add(sprite);
}

void DetachSprite(BlitfieldState* field, SpriteData* sprite) noexcept {
  if (field == nullptr || sprite == nullptr) return;
  NoteSpriteChange();
  if (HasBuffers(field)) {
    RestoreBackground(field, sprite);
    FlagUncovered(field, sprite);
  }
  if (sprite->image != nullptr) {
    ReleaseImage(field, sprite->picture);
    sprite->image = nullptr;
  }
  if (field->collisions != nullptr) field->collisions->Remove(sprite);
  if (sprite->owner != field) return;
  sprite->owner = nullptr;
  uint32_t index = 0;
  if (FindSprite(field, sprite, &index)) {
    field->sprites.RemoveAt(index);
    // May drop the instance's last use: the record is not touched after this.
    host::ZUNOUnlockObject(sprite->instance);
  }
}

void ReorderSprite(BlitfieldState* field, SpriteData* sprite) noexcept {
  uint32_t p = 0;
  if (field == nullptr || !FindSprite(field, sprite, &p)) return;
  void** items = field->sprites.items;
  const int32_t pr = sprite->priority;
  const uint32_t n = field->sprites.count;
  // Strict comparisons: a sprite never passes one of equal priority.
  while (p > 0 && static_cast<SpriteData*>(items[p - 1])->priority > pr) {
    std::swap(items[p - 1], items[p]);
    --p;
  }
  while (p + 1 < n && static_cast<SpriteData*>(items[p + 1])->priority < pr) {
    std::swap(items[p], items[p + 1]);
    ++p;
  }
}

}  // namespace blitfield
