// The field's image cache: masked images shared by picture reference and counted per sprite.
#include "engine/image_cache.h"

#include <cstdint>
#include <new>

#include "engine/blitfield.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "hostapi/host_entries.h"

namespace blitfield {

namespace {

ImageCacheEntry* EntryAt(const BlitfieldState* field, uint32_t i) noexcept {
  return static_cast<ImageCacheEntry*>(field->imageCache.items[i]);
}

bool FindEntry(const BlitfieldState* field, HostRef picture, uint32_t* index) noexcept {
  for (uint32_t i = field->imageCache.count; i-- > 0;) {
    if (EntryAt(field, i)->picture == picture) {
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

OffscreenImage* AcquireImage(BlitfieldState* field, HostRef picture) noexcept {
  if (picture == nullptr) return nullptr;
  uint32_t index = 0;
  if (FindEntry(field, picture, &index)) {
    ImageCacheEntry* entry = EntryAt(field, index);
    ++entry->useCount;
    return entry->image;
  }
  // Only an entry with an image is kept: a sprite without an image holds no use to give back,
  // and the next sprite showing the picture tries again.
  if (!IsLive(field) || field->blitter == nullptr) return nullptr;
  auto* entry = new (std::nothrow) ImageCacheEntry{picture, nullptr, 1};
  if (entry == nullptr) return nullptr;
  host::ZUNOLockObject(picture);
  entry->image = field->blitter->MakeImage(picture, field->depth, 1);
  if (entry->image == nullptr || !field->imageCache.Append(entry)) {
    DestroyEntry(entry);
    return nullptr;
  }
  return entry->image;
}

void ReleaseImage(BlitfieldState* field, HostRef picture) noexcept {
  uint32_t index = 0;
  if (!FindEntry(field, picture, &index)) return;
  ImageCacheEntry* entry = EntryAt(field, index);
  if (--entry->useCount != 0) return;
  DestroyEntry(entry);
  field->imageCache.RemoveAt(index);
}

void ClearImageCache(BlitfieldState* field) noexcept {
  for (uint32_t i = field->imageCache.count; i-- > 0;) DestroyEntry(EntryAt(field, i));
  field->imageCache.RemoveAll();
}

}  // namespace blitfield
