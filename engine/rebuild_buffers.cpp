// RebuildBuffers: the field's frame buffer, screen target, tile buffer, backdrop image and
// dirty grid made anew at the control's size and the field's depth, and painted.
#include "engine/rebuild_buffers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/blitfield.h"
#include "engine/dirty_grid.h"
#include "engine/nesting.h"
#include "engine/sprite_list.h"
#include "engine/tiles.h"
#include "engine/tiles_shown.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "gfx/screen_target.h"
#include "hostapi/host_entries.h"

namespace blitfield {

namespace {

// Builds under way, on any field: a PaintTile handler that sets Depth or Backdrop starts a
// build inside the build that raised it. One nested deeper than kNestingLimit does nothing, so
// such a handler cannot recurse until the stack runs out.
uint8_t gBuildDepth = 0;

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

void BuildBuffers(BlitfieldState* field) noexcept {
  const Blitter* blitter = field->blitter;
  int32_t width = 0;
  int32_t height = 0;
  ControlSize(field, &width, &height);

  field->tilesShown = 0;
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
    NoteTilesShown(field);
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

void RebuildBuffers(BlitfieldState* field) noexcept {
  if (field == nullptr || !IsLive(field) || field->blitter == nullptr) return;
  if (!EnterNested(gBuildDepth)) return;
  BuildBuffers(field);
  LeaveNested(gBuildDepth);
}

}  // namespace blitfield
