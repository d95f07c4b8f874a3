// The Blitfield control's life: start values, the open, redraw and close hooks, the Depth,
// Backdrop and Surface accessors, and RebuildBuffers.
#include <cstring>
#include <new>

#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "reference/collisions.h"
#include "reference/engine.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

int64_t TileSpan(int64_t size) noexcept {
  return ((size + 63) / 64 + 2) * 64;
}

// MEND(16-bit arguments): a buffer wider or higher than 16 bits hold gets no image at all.
OffscreenImage* MakeBuffer(const BlitfieldState& f, int64_t width, int64_t height) noexcept {
  if (width > INT16_MAX || height > INT16_MAX) return nullptr;
  return MakeBlankImage(static_cast<int32_t>(width), static_cast<int32_t>(height), f.depth);
}

void MakeGrid(BlitfieldState& f, int32_t width, int32_t height) noexcept {
  delete[] f.gridCells;
  f.gridCells = nullptr;
  int64_t columns = (int64_t{width} + 127) / 128, rows = (int64_t{height} + 127) / 128;
  if (columns < 0) columns = 0;
  if (rows < 0) rows = 0;
  f.gridColumns = static_cast<int32_t>(columns);
  f.gridRows = static_cast<int32_t>(rows);
  if (columns * rows == 0) return;
  f.gridCells = new (std::nothrow) uint8_t[static_cast<size_t>(columns * rows)];
  if (f.gridCells == nullptr) {
    f.gridColumns = f.gridRows = 0;
    return;
  }
  std::memset(f.gridCells, 1, static_cast<size_t>(columns * rows));
}

void DestroyBuffers(BlitfieldState& f) noexcept {
  delete f.frameBuffer;
  f.frameBuffer = nullptr;
  delete f.tileBuffer;
  f.tileBuffer = nullptr;
  delete f.backdropImage;
  f.backdropImage = nullptr;
  DestroyScreenTarget(f.screen);
  f.screen = nullptr;
}

// MEND(holding the control): PaintTile handlers may close the window; the use keeps the record.
void RebuildHoldingControl(BlitfieldState& f) noexcept {
  const HostRef instance = f.instance;
  host::ZUNOLockObject(instance);
  RebuildBuffers(f);
  host::ZUNOUnlockObject(instance);
}

void BuildBuffers(BlitfieldState& f) noexcept;

int32_t MapDepth(int32_t v) noexcept {
  if (v <= 0) return 0;
  if (v <= 8) return 8;
  if (v <= 16) return 16;
  return 32;
}

// MEND(nesting limit): a PaintTile handler that sets Depth or Backdrop starts a build inside
// the build that raised it; builds nested more than 64 deep, on any field, do nothing.
int32_t gBuildDepth = 0;

}  // namespace

void RebuildBuffers(BlitfieldState& f) noexcept {
  if (f.closed != 0 || f.blitter == nullptr) return;  // MEND(closed field)
  if (gBuildDepth >= kNestingLimit) return;
  gBuildDepth += 1;
  BuildBuffers(f);
  gBuildDepth -= 1;
}

namespace {

void BuildBuffers(BlitfieldState& f) noexcept {
  f.buildCount += 1;
  HostRect r{};
  host::GetControlBounds(f.instance, &r);
  const int32_t width = static_cast<int16_t>(int32_t{r.right} - r.left);
  const int32_t height = static_cast<int16_t>(int32_t{r.bottom} - r.top);
  delete f.frameBuffer;
  f.frameBuffer = MakeBuffer(f, width, height);
  DestroyScreenTarget(f.screen);
  f.screen = MakeScreenTarget(f.instance);
  delete f.tileBuffer;
  f.tileBuffer = MakeBuffer(f, TileSpan(width), TileSpan(height));
  delete f.backdropImage;
  f.backdropImage = f.backdrop != nullptr ? MakeImage(f.backdrop, f.depth, 0) : nullptr;
  MakeGrid(f, width, height);
  // MEND(lost tile buffer): a handler that rebuilt or closed the field has left it complete.
  if (!PaintAllTiles(f) || f.closed != 0) return;
  if (f.frameBuffer != nullptr && f.tileBuffer != nullptr) {
    Copy(f.tileBuffer, f.tileOriginX, f.tileOriginY, f.frameBuffer->width, f.frameBuffer->height,
         f.frameBuffer, 0, 0);
  }
  // A PaintTile handler that composed cleaned cells while the frame buffer had no background.
  if (f.gridCells != nullptr) {
    std::memset(f.gridCells, 1, static_cast<size_t>(f.gridColumns) * f.gridRows);
  }
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    if (SpriteAt(f, i)->visible != 0) SpriteAt(f, i)->changed = 1;
  }
}

}  // namespace

}  // namespace reference

using reference::BlitfieldState;
using reference::FieldOf;
namespace host = blitfield::host;

extern "C" {

void ZUNO_CALL BlitfieldConstructor(HostRef instance) noexcept {
  BlitfieldState* f = FieldOf(instance);
  if (f == nullptr) return;
  f->sprites.growBy = 64;
  f->imageCache.growBy = 16;
  f->depth = 8;
  f->instance = instance;
  f->running = 0;
  f->tileOriginX = f->tileOriginY = 64;
  f->clickToStop = 1;
  f->backdrop = nullptr;
  f->backdropImage = f->frameBuffer = f->tileBuffer = nullptr;
  f->blitter = nullptr;
  f->screen = nullptr;
  f->gridCells = nullptr;
  f->collisions = nullptr;
}

void ZUNO_CALL BlitfieldOpen(HostRef instance) noexcept {
  BlitfieldState* f = FieldOf(instance);
  if (f == nullptr || f->closed != 0 || !host::ZUNOinRuntime()) return;
  if (f->blitter == nullptr) f->blitter = new (std::nothrow) reference::Blitter;
  if (f->collisions == nullptr &&
      host::GetEventInstance(instance, blitfield::events::Collision()) != nullptr) {
    f->collisions = new (std::nothrow) reference::CollisionSet(f);
  }
  // MEND(adopt at open): sprites attached before now got no image and no place in the set.
  for (uint32_t i = 0; i < f->sprites.count; ++i) {
    reference::SpriteData& s = *reference::SpriteAt(*f, i);
    if (s.picture != nullptr && s.image == nullptr) {
      s.image = reference::AcquireImage(*f, s.picture);
      s.changed = 1;
    }
    if (f->collisions != nullptr) f->collisions->Add(s);
  }
}

void ZUNO_CALL BlitfieldRedraw(HostRef instance) noexcept {
  BlitfieldState* f = FieldOf(instance);
  if (f == nullptr || f->closed != 0 || !host::ZUNOinRuntime()) return;
  if (f->screen == nullptr && f->blitter != nullptr)
    f->screen = reference::MakeScreenTarget(instance);
  host::ZUNOLockObject(instance);
  reference::RedrawAll(*f);
  host::ZUNOUnlockObject(instance);
}

void ZUNO_CALL BlitfieldClose(HostRef instance) noexcept {
  BlitfieldState* f = FieldOf(instance);
  if (f == nullptr || f->closed != 0) return;
  f->closed = 1;
  f->running = 0;
  f->buildCount += 1;  // a painting under way has lost its tile buffer
  while (f->sprites.count > 0) {
    const uint32_t before = f->sprites.count;
    reference::SpriteData& s = *reference::SpriteAt(*f, before - 1);
    if (s.owner == f) reference::CloseSprite(s);
    if (f->sprites.count == before) {  // a sprite that would not leave is taken off by hand
      f->sprites.RemoveAt(before - 1);
      host::ZUNOUnlockObject(s.instance);
    }
  }
  delete f->blitter;
  f->blitter = nullptr;
  reference::DestroyBuffers(*f);
  delete[] f->gridCells;
  f->gridCells = nullptr;
  f->gridColumns = f->gridRows = 0;
  reference::DestroyCollisionSet(f->collisions);
  f->collisions = nullptr;
  if (f->backdrop != nullptr) {
    host::ZUNOUnlockObject(f->backdrop);
    f->backdrop = nullptr;
  }
  reference::ClearImageCache(*f);
  f->sprites.RemoveAll();
}

void ZUNO_CALL BlitfieldDepthSetter(HostRef instance, int32_t, int32_t value) noexcept {
  BlitfieldState* f = FieldOf(instance);
  if (f == nullptr) return;
  const int32_t depth = reference::MapDepth(value);
  if (depth == f->depth) return;
  f->depth = depth;
  if (f->closed == 0 && host::ZUNOinRuntime() && f->tileBuffer != nullptr) {
    reference::RebuildHoldingControl(*f);
  }
}

void ZUNO_CALL BlitfieldBackdropSetter(HostRef instance, int32_t, HostRef picture) noexcept {
  BlitfieldState* f = FieldOf(instance);
  if (f == nullptr || f->closed != 0) return;  // MEND(closed field): nothing would give it back
  // Take the new use first, so the picture survives when it is the one already set.
  host::ZUNOLockObject(picture);
  if (f->backdrop != nullptr) host::ZUNOUnlockObject(f->backdrop);
  delete f->backdropImage;
  f->backdropImage = nullptr;
  f->backdrop = picture;
  if (host::ZUNOinRuntime() && f->tileBuffer != nullptr) reference::RebuildHoldingControl(*f);
}

int32_t ZUNO_CALL BlitfieldSurfaceGetter(HostRef instance, int32_t which) noexcept {
  HostRect r{};
  host::GetControlBounds(instance, &r);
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
  host::ctlPosSetter(instance, which, value);
}

}  // extern "C"
