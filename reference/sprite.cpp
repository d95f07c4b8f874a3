// The Sprite class: start values, picture, Close and the property accessors.
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"
#include "reference/collisions.h"
#include "reference/engine.h"

namespace reference {

namespace host = blitfield::host;

SpriteData* SpriteOf(HostRef instance) noexcept {
  return static_cast<SpriteData*>(blitfield::SpriteRecordOf(instance));
}

BlitfieldState* FieldOf(HostRef instance) noexcept {
  return static_cast<BlitfieldState*>(blitfield::FieldRecordOf(instance));
}

// Swaps the sprite's picture, moving its use of the owner's cached image along with it. Without an
// owner the image stays null, and AttachSprite fetches it later.
void SetPicture(SpriteData& s, HostRef picture) noexcept {
  // The new picture's use is taken before the old one's is given back, so setting the same picture
  // again cannot drop its last use in between.
  host::ZUNOLockObject(picture);
  if (s.image != nullptr) {
    // ReleaseImage finds the cache entry by picture, so this must run while s.picture still names
    // the old one.
    if (s.owner != nullptr) ReleaseImage(*s.owner, s.picture);
    s.image = nullptr;
  }
  if (s.picture != nullptr) {
    host::ZUNOUnlockObject(s.picture);
    s.picture = nullptr;
  }
  s.picture = picture;
  if (s.owner != nullptr) s.image = AcquireImage(*s.owner, s.picture);
  s.changed = 1;
}

// A second call finds owner and picture already null and changes nothing further.
void CloseSprite(SpriteData& s) noexcept {
  const HostRef instance = s.instance;
  // DetachSprite gives back the field's use of this instance; the use taken here keeps that from
  // being the last one while s is still being worked on.
  host::ZUNOLockObject(instance);
  // Detaching comes before the picture is cleared, because it releases the cached image by
  // s.picture.
  if (s.owner != nullptr) DetachSprite(*s.owner, s);
  if (s.picture != nullptr) {
    host::ZUNOUnlockObject(s.picture);
    s.picture = nullptr;
  }
  host::ZUNOUnlockObject(instance);
}

namespace {

// Keeps the low 32 bits of a sum or difference taken in 64, so 2147483647 + 1 comes out as
// -2147483648 rather than overflowing a signed addition.
int32_t Wrap(int64_t v) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace
}  // namespace reference

using reference::SpriteData;
using reference::SpriteOf;

extern "C" {

void ZUNO_CALL SpriteConstructor(HostRef instance) noexcept {
  SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return;
  s->instance = instance;
  s->x = s->y = s->priority = s->group = 0;
  s->picture = nullptr;
  s->owner = nullptr;
  s->image = nullptr;
  s->changed = 1;
  s->visible = 1;
}

void ZUNO_CALL SpriteCloseMethod(HostRef instance) noexcept {
  if (SpriteData* s = SpriteOf(instance)) reference::CloseSprite(*s);
}

void ZUNO_CALL SpriteImageSetter(HostRef instance, int32_t, HostRef picture) noexcept {
  if (SpriteData* s = SpriteOf(instance)) reference::SetPicture(*s, picture);
}

void ZUNO_CALL SpriteGroupSetter(HostRef instance, int32_t, int32_t value) noexcept {
  SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return;
  s->group = value;
  // Regroup runs after the new group is stored in the record.
  if (s->owner != nullptr && s->owner->collisions != nullptr) s->owner->collisions->Regroup(*s);
}

void ZUNO_CALL SpritePrioritySetter(HostRef instance, int32_t, int32_t value) noexcept {
  SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return;
  // MEND(priority redraw): the new place in the drawing order shows only once it is redrawn.
  if (value != s->priority) s->changed = 1;
  s->priority = value;
  // ReorderSprite compares the stored priority with the neighbours', so the value must be set
  // first. With priorities 1, 2, 5, raising the first to 3 moves it past the 2 and gives 2, 3, 5.
  if (s->owner != nullptr) reference::ReorderSprite(*s->owner, *s);
}

// Screen position is world position less the field's scroll: x 100 with scrollX 30 reads as 70. A
// sprite without an owner reads its x unchanged.
int32_t ZUNO_CALL SpriteScreenXGetter(HostRef instance, int32_t) noexcept {
  const SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return 0;
  return s->owner != nullptr ? reference::Wrap(int64_t{s->x} - s->owner->scrollX) : s->x;
}

int32_t ZUNO_CALL SpriteScreenYGetter(HostRef instance, int32_t) noexcept {
  const SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return 0;
  return s->owner != nullptr ? reference::Wrap(int64_t{s->y} - s->owner->scrollY) : s->y;
}

// The inverse of the getter: setting 70 under scrollX 30 stores x 100.
void ZUNO_CALL SpriteScreenXSetter(HostRef instance, int32_t, int32_t value) noexcept {
  SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return;
  s->x = s->owner != nullptr ? reference::Wrap(int64_t{value} + s->owner->scrollX) : value;
}

void ZUNO_CALL SpriteScreenYSetter(HostRef instance, int32_t, int32_t value) noexcept {
  SpriteData* s = SpriteOf(instance);
  if (s == nullptr) return;
  s->y = s->owner != nullptr ? reference::Wrap(int64_t{value} + s->owner->scrollY) : value;
}

}  // extern "C"
