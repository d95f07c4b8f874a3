// The Blitfield control's life: start values, open, redraw and close hooks, the Depth, Backdrop
// and Surface accessors, and RebuildBuffers.
//
// Nothing is made at design time: the Blitter exists only once the open hook ran at run time,
// and every image, target and grid is made through it. Once closed, the field makes nothing.
#include "engine/blitfield.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/collisions.h"
#include "engine/compose.h"
#include "engine/dirty_grid.h"
#include "engine/image_cache.h"
#include "engine/nesting.h"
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

// Builds under way, on any field: a PaintTile handler that sets Depth or Backdrop starts a
// build inside the build that raised it. One nested deeper than kNestingLimit does nothing, so
// such a handler cannot recurse until the stack runs out.
uint8_t gBuildDepth = 0;

void BuildBuffers(BlitfieldState* field) noexcept;

int32_t MapDepth(int32_t v) noexcept {
  if (v <= 0) return 0;
  if (v <= 8) return 8;
  if (v <= 16) return 16;
  return 32;
}

// The control's size as the 16-bit values the bounds hold.
void ControlSize(const BlitfieldState* field, int32_t* width, int32_t* height) noexcept {
  HostRect r{};
  host::GetControlBounds(field->instance, &r);
  *width = static_cast<int16_t>(int32_t{r.right} - r.left);
  *height = static_cast<int16_t>(int32_t{r.bottom} - r.top);
}

// The view's size taken up to whole tiles, plus one tile on every side.
int64_t TileSpan(int32_t size) noexcept {
  return ((int64_t{size} + kTileSize - 1) / kTileSize + 2) * kTileSize;
}

// A side beyond 16 bits gets no image at all. A negative side (a control wider than 32767
// reports a negative 16-bit width) gets an image without pixels, whose size still matches the
// control's, so that the field is not built again at every check.
OffscreenImage* MakeBlank(const BlitfieldState* field, int64_t width, int64_t height) noexcept {
  if (width > INT16_MAX || height > INT16_MAX) return nullptr;
  return field->blitter->MakeBlankImage(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                        field->depth);
}

// A grid of cells over the view, every cell dirty; no cells for an empty view or when no memory
// is left.
void MakeGrid(BlitfieldState* field, int32_t width, int32_t height) noexcept {
  delete[] field->gridCells;
  field->gridCells = nullptr;
  const int64_t columns = std::max<int64_t>((int64_t{width} + kCellSize - 1) / kCellSize, 0);
  const int64_t rows = std::max<int64_t>((int64_t{height} + kCellSize - 1) / kCellSize, 0);
  field->gridColumns = static_cast<int32_t>(columns);
  field->gridRows = static_cast<int32_t>(rows);
  if (columns * rows == 0) return;
  field->gridCells = new (std::nothrow) uint8_t[static_cast<size_t>(columns * rows)];
  if (field->gridCells == nullptr) {
    field->gridColumns = 0;
    field->gridRows = 0;
    return;
  }
  std::memset(field->gridCells, 1, static_cast<size_t>(columns * rows));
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

void RebuildBuffers(BlitfieldState* field) noexcept {
  if (field == nullptr || !IsLive(field) || field->blitter == nullptr) return;
  if (!EnterNested(gBuildDepth)) return;
  BuildBuffers(field);
  LeaveNested(gBuildDepth);
}

namespace {

void BuildBuffers(BlitfieldState* field) noexcept {
  const Blitter* blitter = field->blitter;
  int32_t width = 0;
  int32_t height = 0;
  ControlSize(field, &width, &height);

  DestroyImage(field->frameBuffer);
  field->frameBuffer = MakeBlank(field, width, height);
  delete field->screen;
  field->screen = blitter->MakeScreenTarget(field->instance);
  DestroyImage(field->tileBuffer);
  field->tileBuffer = MakeBlank(field, TileSpan(width), TileSpan(height));
  DestroyImage(field->backdropImage);
  field->backdropImage = nullptr;
  if (field->backdrop != nullptr) {
    field->backdropImage = blitter->MakeImage(field->backdrop, field->depth, 0);
  }
  MakeGrid(field, width, height);

  // A handler that rebuilt or closed the field has left it complete; nothing more to do here.
  if (!PaintAllTiles(field) || !IsLive(field)) return;

  OffscreenImage* frame = field->frameBuffer;
  if (frame != nullptr && field->tileBuffer != nullptr) {
    blitter->Copy(field->tileBuffer, field->tileOriginX, field->tileOriginY, frame->width,
                  frame->height, frame, 0, 0);
  }
  // A PaintTile handler that composed (Update, or a Run of its own) copied and cleaned cells
  // before the frame buffer had its background: every cell is dirty again.
  if (field->gridCells != nullptr) {
    std::memset(field->gridCells, 1,
                static_cast<size_t>(field->gridColumns) * static_cast<size_t>(field->gridRows));
  }
  for (uint32_t i = 0; i < field->sprites.count; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->visible) s->changed = 1;
  }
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
