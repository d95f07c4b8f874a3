// The Blitfield control's life: start values, open, redraw and close hooks, the Depth, Backdrop
// and Surface accessors.
//
// Nothing is made at design time: the Blitter exists only once the open hook ran at run time,
// and every image, target and grid is made through it. Once closed, the field makes nothing.
#include "engine/blitfield.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/collisions.h"
#include "engine/dirty_grid.h"
#include "engine/image_cache.h"
#include "engine/rebuild_buffers.h"
#include "engine/redraw_all.h"
#include "engine/sprite.h"
#include "engine/sprite_epoch.h"
#include "engine/sprite_list.h"
#include "engine/tiles.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "gfx/screen_target.h"
#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

namespace blitfield {

namespace {

constexpr uint32_t kSpriteListStep = 64;
constexpr uint32_t kImageCacheStep = 16;
constexpr int32_t kTileMargin = kTileSize;  // the tile buffer's one tile beyond the view

int32_t MapDepth(int32_t v) noexcept {
  if (v <= 0) return 0;
  if (v <= 8) return 8;
  if (v <= 16) return 16;
  return 32;
}

// Sprites attached before the field opened got no image (there was no Blitter yet) and never
// reached the collision set; they catch up here.
void AdoptSprites(BlitfieldState* field) noexcept {
  for (uint32_t i = 0; i < field->sprites.count; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->picture != nullptr && s->image == nullptr) {
      NoteSpriteChange();
      s->image = AcquireImage(field, s->picture);
      s->changed = 1;
    }
    if (field->collisions != nullptr) field->collisions->Add(s);
  }
}

// Closes every attached sprite, last first. A sprite that would not leave the list is taken
// off by hand so that the loop always ends.
void CloseAllSprites(BlitfieldState* field) noexcept {
  while (field->sprites.count > 0) {
    const uint32_t before = field->sprites.count;
    SpriteData* s = SpriteAt(field, before - 1);
    if (s->owner == field) CloseSprite(s);
    if (field->sprites.count == before) {
      field->sprites.RemoveAt(before - 1);
      host::ZUNOUnlockObject(s->instance);
    }
  }
}

// Runs program code (PaintTile handlers) with a use of the control held, so that a handler that
// closes the window cannot free the record under the caller.
void RebuildHoldingControl(BlitfieldState* field) noexcept {
  const HostRef instance = field->instance;
  host::ZUNOLockObject(instance);
  RebuildBuffers(field);
  host::ZUNOUnlockObject(instance);
}

}  // namespace

}  // namespace blitfield

using blitfield::BlitfieldState;
using blitfield::BlitfieldStateOf;

extern "C" {

void ZUNO_CALL BlitfieldConstructor(HostRef instance) noexcept {
  BlitfieldState* f = BlitfieldStateOf(instance);
  if (f == nullptr) return;
  f->sprites.growBy = blitfield::kSpriteListStep;
  f->imageCache.growBy = blitfield::kImageCacheStep;
  f->depth = 8;
  f->instance = instance;
  f->running = 0;
  f->closed = 0;
  f->tileOriginX = blitfield::kTileMargin;
  f->tileOriginY = blitfield::kTileMargin;
  f->clickToStop = 1;
  f->backdrop = nullptr;
  f->backdropImage = nullptr;
  f->blitter = nullptr;
  f->frameBuffer = nullptr;
  f->tileBuffer = nullptr;
  f->screen = nullptr;
  f->gridCells = nullptr;
  f->collisions = nullptr;
}

void ZUNO_CALL BlitfieldOpen(HostRef instance) noexcept {
  BlitfieldState* f = BlitfieldStateOf(instance);
  if (f == nullptr || !blitfield::IsLive(f) || !blitfield::host::ZUNOinRuntime()) return;
  if (f->blitter == nullptr) f->blitter = new (std::nothrow) blitfield::Blitter;
  if (f->collisions == nullptr &&
      blitfield::host::GetEventInstance(instance, blitfield::events::Collision()) != nullptr) {
    f->collisions = new (std::nothrow) blitfield::CollisionSet(f);
  }
  blitfield::AdoptSprites(f);
}

void ZUNO_CALL BlitfieldRedraw(HostRef instance) noexcept {
  BlitfieldState* f = BlitfieldStateOf(instance);
  if (f == nullptr || !blitfield::IsLive(f) || !blitfield::host::ZUNOinRuntime()) return;
  if (f->screen == nullptr && f->blitter != nullptr) {
    f->screen = f->blitter->MakeScreenTarget(instance);
  }
  blitfield::host::ZUNOLockObject(instance);
  blitfield::RedrawAll(f);
  blitfield::host::ZUNOUnlockObject(instance);
}

void ZUNO_CALL BlitfieldClose(HostRef instance) noexcept {
  BlitfieldState* f = BlitfieldStateOf(instance);
  if (f == nullptr || !blitfield::IsLive(f)) return;
  f->closed = 1;
  f->running = 0;  // a Run under way ends after its current pass
  blitfield::CloseAllSprites(f);
  delete f->blitter;
  f->blitter = nullptr;
  blitfield::DestroyImage(f->frameBuffer);
  f->frameBuffer = nullptr;
  blitfield::DestroyImage(f->tileBuffer);
  f->tileBuffer = nullptr;
  blitfield::DestroyImage(f->backdropImage);
  f->backdropImage = nullptr;
  delete f->screen;
  f->screen = nullptr;
  delete[] f->gridCells;
  f->gridCells = nullptr;
  f->gridColumns = 0;
  f->gridRows = 0;
  blitfield::DestroyCollisionSet(f->collisions);
  f->collisions = nullptr;
  if (f->backdrop != nullptr) {
    blitfield::host::ZUNOUnlockObject(f->backdrop);
    f->backdrop = nullptr;
  }
  blitfield::ClearImageCache(f);
  f->sprites.RemoveAll();
}

void ZUNO_CALL BlitfieldDepthSetter(HostRef instance, int32_t, int32_t value) noexcept {
  BlitfieldState* f = BlitfieldStateOf(instance);
  if (f == nullptr) return;
  const int32_t depth = blitfield::MapDepth(value);
  if (depth == f->depth) return;
  f->depth = depth;
  if (blitfield::IsLive(f) && blitfield::host::ZUNOinRuntime() && f->tileBuffer != nullptr) {
    blitfield::RebuildHoldingControl(f);
  }
}

void ZUNO_CALL BlitfieldBackdropSetter(HostRef instance, int32_t, HostRef picture) noexcept {
  BlitfieldState* f = BlitfieldStateOf(instance);
  // A closed field keeps no use: nothing would give it back.
  if (f == nullptr || !blitfield::IsLive(f)) return;
  // Take the new use first, so that the picture survives when it is the one already set and
  // the field held its last use.
  blitfield::host::ZUNOLockObject(picture);
  if (f->backdrop != nullptr) blitfield::host::ZUNOUnlockObject(f->backdrop);
  blitfield::DestroyImage(f->backdropImage);
  f->backdropImage = nullptr;
  f->backdrop = picture;
  if (blitfield::host::ZUNOinRuntime() && f->tileBuffer != nullptr) {
    blitfield::RebuildHoldingControl(f);
  }
}

int32_t ZUNO_CALL BlitfieldSurfaceGetter(HostRef instance, int32_t which) noexcept {
  HostRect r{};
  blitfield::host::GetControlBounds(instance, &r);
  switch (which) {
    case 0:
      return r.left;
    case 1:
      return r.top;
    case 2:
      return int32_t{r.right} - r.left;
    case 3:
      return int32_t{r.bottom} - r.top;
    default:
      return 0;
  }
}

void ZUNO_CALL BlitfieldSurfaceSetter(HostRef instance, int32_t which, int32_t value) noexcept {
  if ((which == 2 || which == 3) && value < 1) return;
  blitfield::host::ctlPosSetter(instance, which, value);
}

}  // extern "C"
