// The Sprite class: start values, picture, the Close method and the property accessors.
#include "engine/sprite.h"

#include <cstdint>

#include "engine/blitfield_state.h"
#include "engine/collisions.h"
#include "engine/image_cache.h"
#include "engine/sprite_epoch.h"
#include "engine/sprite_list.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

namespace blitfield {

namespace {

// World and view differ by the scroll position; like the host's Integer, the result wraps.
int32_t Wrap(int64_t v) noexcept {
  // The unsigned step keeps the low 32 bits, so 2147483647 + 1 comes back as -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

// The drawn rectangle and the wasVisible, erase and marked flags are left at the host's zero fill.
// Pointers are overwritten without giving anything back, so the record must not yet hold a picture
// or an owner.
void ConstructSprite(SpriteData* sprite, HostRef instance) noexcept {
  sprite->instance = instance;
  sprite->x = 0;
  sprite->y = 0;
  sprite->priority = 0;
  sprite->group = 0;
  sprite->picture = nullptr;
  sprite->owner = nullptr;
  sprite->image = nullptr;
  sprite->changed = 1;
  sprite->visible = 1;
}

void SetPicture(SpriteData* sprite, HostRef picture) noexcept {
  // Take the new use first, so the picture survives when it is the one already shown.
  host::ZUNOLockObject(picture);
  NoteSpriteChange();
  if (sprite->image != nullptr) {
    // The cache is told what to take back by the old picture, so this must come before that field
    // is cleared.
    if (sprite->owner != nullptr) ReleaseImage(sprite->owner, sprite->picture);
    sprite->image = nullptr;
  }
  if (sprite->picture != nullptr) {
    host::ZUNOUnlockObject(sprite->picture);
    sprite->picture = nullptr;
  }
  sprite->picture = picture;
  // A free sprite keeps a null image here; AttachSprite acquires one later from the stored
  // picture.
  if (sprite->owner != nullptr) sprite->image = AcquireImage(sprite->owner, picture);
  sprite->changed = 1;
}

void CloseSprite(SpriteData* sprite) noexcept {
  // The owner's list may hold the instance's last use; keep it alive until the end.
  const HostRef instance = sprite->instance;
  host::ZUNOLockObject(instance);
  // Detaching returns the image by sprite->picture, so the picture may be dropped only afterwards.
  // It also clears owner, so a second Close finds neither owner nor picture to give back.
  if (sprite->owner != nullptr) DetachSprite(sprite->owner, sprite);
  if (sprite->picture != nullptr) {
    host::ZUNOUnlockObject(sprite->picture);
    sprite->picture = nullptr;
  }
  // The record lies inside the instance, which may end here, so sprite must not be touched after
  // this.
  host::ZUNOUnlockObject(instance);
}

int32_t ScreenX(const SpriteData* sprite) noexcept {
  if (sprite->owner == nullptr) return sprite->x;
  // World x 500 with scrollX 480 gives screen x 20.
  return Wrap(int64_t{sprite->x} - sprite->owner->scrollX);
}

int32_t ScreenY(const SpriteData* sprite) noexcept {
  if (sprite->owner == nullptr) return sprite->y;
  return Wrap(int64_t{sprite->y} - sprite->owner->scrollY);
}

void SetScreenX(SpriteData* sprite, int32_t value) noexcept {
  // The inverse of ScreenX: screen 20 with scrollX 480 stores 500. Neither changed nor the epoch
  // is touched, as the epoch does not cover positions.
  sprite->x = sprite->owner == nullptr ? value : Wrap(int64_t{value} + sprite->owner->scrollX);
}

void SetScreenY(SpriteData* sprite, int32_t value) noexcept {
  sprite->y = sprite->owner == nullptr ? value : Wrap(int64_t{value} + sprite->owner->scrollY);
}

void SetPriority(SpriteData* sprite, int32_t value) noexcept {
  // A new place in the drawing order shows only when the sprite is drawn again.
  if (value != sprite->priority) sprite->changed = 1;
  sprite->priority = value;
  // ReorderSprite reads the priority from the record, so it must be stored first. With priorities
  // 1, 3, 5, raising the first to 4 swaps it once, giving 3, 4, 5; raising it to 3 moves nothing,
  // since equals are not passed.
  if (sprite->owner != nullptr) ReorderSprite(sprite->owner, sprite);
}

void SetGroup(SpriteData* sprite, int32_t value) noexcept {
  sprite->group = value;
  NoteSpriteChange();
  if (sprite->owner != nullptr && sprite->owner->collisions != nullptr) {
    // Regroup receives only the sprite, so the new group has to be in the record by now.
    sprite->owner->collisions->Regroup(sprite);
  }
}

}  // namespace blitfield

using blitfield::SpriteData;
using blitfield::SpriteDataOf;

extern "C" {

void ZUNO_CALL SpriteConstructor(HostRef instance) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::ConstructSprite(s, instance);
}

void ZUNO_CALL SpriteCloseMethod(HostRef instance) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::CloseSprite(s);
}

void ZUNO_CALL SpriteImageSetter(HostRef instance, int32_t, HostRef picture) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::SetPicture(s, picture);
}

void ZUNO_CALL SpriteGroupSetter(HostRef instance, int32_t, int32_t value) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::SetGroup(s, value);
}

void ZUNO_CALL SpritePrioritySetter(HostRef instance, int32_t, int32_t value) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::SetPriority(s, value);
}

int32_t ZUNO_CALL SpriteScreenXGetter(HostRef instance, int32_t) noexcept {
  const SpriteData* s = SpriteDataOf(instance);
  // An instance without a record reads as 0, which a caller cannot tell from a real position of 0.
  return s != nullptr ? blitfield::ScreenX(s) : 0;
}

int32_t ZUNO_CALL SpriteScreenYGetter(HostRef instance, int32_t) noexcept {
  const SpriteData* s = SpriteDataOf(instance);
  return s != nullptr ? blitfield::ScreenY(s) : 0;
}

void ZUNO_CALL SpriteScreenXSetter(HostRef instance, int32_t, int32_t value) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::SetScreenX(s, value);
}

void ZUNO_CALL SpriteScreenYSetter(HostRef instance, int32_t, int32_t value) noexcept {
  if (SpriteData* s = SpriteDataOf(instance)) blitfield::SetScreenY(s, value);
}

}  // extern "C"
