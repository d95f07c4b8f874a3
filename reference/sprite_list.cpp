// The field's sprite list in priority order, its image cache, and the NewSprite and Attach
// methods.
#include <limits>
#include <new>

#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "reference/collisions.h"
#include "reference/engine.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

bool FindSprite(const BlitfieldState& f, const SpriteData& s, uint32_t* index) noexcept {
  for (uint32_t i = f.sprites.count; i-- > 0;) {
    if (f.sprites.items[i] == &s) {
      *index = i;
      return true;
    }
  }
  return false;
}

ImageCacheEntry* EntryAt(const BlitfieldState& f, uint32_t i) noexcept {
  return static_cast<ImageCacheEntry*>(f.imageCache.items[i]);
}

bool FindEntry(const BlitfieldState& f, HostRef picture, uint32_t* index) noexcept {
  for (uint32_t i = f.imageCache.count; i-- > 0;) {
    if (EntryAt(f, i)->picture == picture) {
      *index = i;
      return true;
    }
  }
  return false;
}

void DestroyEntry(ImageCacheEntry* entry) noexcept {
  delete entry->image;
  host::ZUNOUnlockObject(entry->picture);
  delete entry;
}

}  // namespace

void AttachSprite(BlitfieldState& f, SpriteData& s) noexcept {
  if (s.owner == &f) return;
  if (f.closed != 0) return;  // MEND(closed field)
  if (s.owner != nullptr) DetachSprite(*s.owner, s);
  if (!f.sprites.Append(&s)) return;
  s.owner = &f;
  ReorderSprite(f, s);
  host::ZUNOLockObject(s.instance);
  if (s.picture != nullptr) s.image = AcquireImage(f, s.picture);
  if (f.collisions != nullptr) f.collisions->Add(s);
}

void DetachSprite(BlitfieldState& f, SpriteData& s) noexcept {
  if (HasBuffers(f)) {
    RestoreBackground(f, s);
    for (uint32_t i = 0; i < f.sprites.count; ++i) {
      SpriteData& t = *SpriteAt(f, i);
      // MEND(visible uncovered): between compositions `visible` says what the frame buffer
      // shows; `wasVisible` lags a frame behind and would miss a sprite drawn in the last one.
      if (t.visible && t.erase == 0 && OverlapsDrawn(s, t)) t.changed = 1;
    }
  }
  if (s.image != nullptr) {
    ReleaseImage(f, s.picture);
    s.image = nullptr;
  }
  if (f.collisions != nullptr) f.collisions->Remove(s);
  if (s.owner != &f) return;
  s.owner = nullptr;
  uint32_t index = 0;
  if (FindSprite(f, s, &index)) {
    f.sprites.RemoveAt(index);
    host::ZUNOUnlockObject(s.instance);
  }
}

void ReorderSprite(BlitfieldState& f, SpriteData& s) noexcept {
  uint32_t p = 0;
  if (!FindSprite(f, s, &p)) return;
  void** items = f.sprites.items;
  const int32_t pr = s.priority;
  const uint32_t n = f.sprites.count;
  while (p > 0 && Sprite(items[p - 1])->priority > pr) {
    void* t = items[p - 1];
    items[p - 1] = items[p];
    items[p] = t;
    p -= 1;
  }
  while (p + 1 < n && Sprite(items[p + 1])->priority < pr) {
    void* t = items[p + 1];
    items[p + 1] = items[p];
    items[p] = t;
    p += 1;
  }
}

OffscreenImage* AcquireImage(BlitfieldState& f, HostRef picture) noexcept {
  if (picture == nullptr) return nullptr;
  uint32_t index = 0;
  if (FindEntry(f, picture, &index)) {
    EntryAt(f, index)->useCount += 1;
    return EntryAt(f, index)->image;
  }
  // MEND(adopt at open): before the control opened there is nothing to make images with; the
  // open hook gives the sprites their images. MEND(closed field).
  if (f.closed != 0 || f.blitter == nullptr) return nullptr;
  auto* entry = new (std::nothrow) ImageCacheEntry{picture, nullptr, 1};
  if (entry == nullptr) return nullptr;
  host::ZUNOLockObject(picture);
  entry->image = MakeImage(picture, f.depth, 1);
  // An entry without an image would hold a use that no sprite gives back.
  if (entry->image == nullptr || !f.imageCache.Append(entry)) {
    DestroyEntry(entry);
    return nullptr;
  }
  return entry->image;
}

void ReleaseImage(BlitfieldState& f, HostRef picture) noexcept {
  uint32_t index = 0;
  if (!FindEntry(f, picture, &index)) return;
  ImageCacheEntry* entry = EntryAt(f, index);
  entry->useCount -= 1;
  if (entry->useCount != 0) return;
  DestroyEntry(entry);
  f.imageCache.RemoveAt(index);
}

void ClearImageCache(BlitfieldState& f) noexcept {
  for (uint32_t i = f.imageCache.count; i-- > 0;) DestroyEntry(EntryAt(f, i));
  f.imageCache.RemoveAll();
}

}  // namespace reference

using reference::BlitfieldState;
using reference::SpriteData;

extern "C" {

HostRef ZUNO_CALL BlitfieldNewSpriteMethod(HostRef instance, HostRef image, int32_t x,
                                           int32_t y) noexcept {
  BlitfieldState* f = reference::FieldOf(instance);
  if (f == nullptr || f->closed != 0) return nullptr;  // MEND(closed field)
  const HostRef made = blitfield::host::PluginNewInstance("Sprite");
  if (made == nullptr) return nullptr;
  SpriteData* s = reference::SpriteOf(made);
  if (s == nullptr) return made;
  s->x = x;
  s->y = y;
  if (f->sprites.count > 0) {
    const int32_t top = reference::SpriteAt(*f, f->sprites.count - 1)->priority;
    // MEND(top priority): at the largest priority the new sprite ties with the last one.
    s->priority = top == std::numeric_limits<int32_t>::max() ? top : top + 1;
  }
  reference::AttachSprite(*f, *s);
  reference::SetPicture(*s, image);
  return made;
}

void ZUNO_CALL BlitfieldAttachMethod(HostRef instance, HostRef sprite) noexcept {
  BlitfieldState* f = reference::FieldOf(instance);
  SpriteData* s = reference::SpriteOf(sprite);
  if (f == nullptr || s == nullptr) return;
  reference::AttachSprite(*f, *s);
}

}  // extern "C"
