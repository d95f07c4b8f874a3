// Scrolling: ScrollBy and the Scroll method.
//
//   - The scroll position moves by the amount asked, held inside the 32-bit range: a scroll that
//     would take ScrollX or ScrollY past it stops at the range's end, so that the world x of the
//     tile buffer's column 0 stays a multiple of 64 and the tile buffer stays right.
//   - The tile buffer follows in whole tiles: per 64 pixels by which its origin leaves 0..128 it
//     shifts by one tile in place and paints the one new column (row). Of more steps than the
//     buffer has columns (rows), only the last ones paint what stays in the buffer: the earlier
//     ones are taken at once, by moving the origin alone, on both axes before any column is
//     painted. So a scroll of any size paints at most one buffer's worth of columns and one of
//     rows, and the origin ends where the step-by-step loop leaves it.
//   - The frame buffer is shifted in place before any PaintTile handler runs, so that whatever a
//     handler draws into the view (the PaintTile method, Update) lands at the new position; the
//     strips the shift uncovered are refilled from the tile buffer once the tiles are in.
//   - Handlers may scroll again, rebuild the buffers or close the field. A scroll or rebuild that
//     happened under this one leaves the view's strips unknown: the whole view is then refilled
//     from the background and every sprite on it drawn again. A closed field ends everything.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/blitfield.h"
#include "engine/compose.h"
#include "engine/dirty_grid.h"
#include "engine/nesting.h"
#include "engine/rebuild_buffers.h"
#include "engine/redraw_cascade.h"
#include "engine/restore.h"
#include "engine/sprite_list.h"
#include "engine/tiles.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

namespace blitfield {

namespace {

constexpr int64_t kTile = kTileSize;
constexpr int64_t kMaxOrigin = 2 * kTile;  // the origin's margin: 0..128

// Every ScrollBy so far; a change while tiles are painted means a handler scrolled.
uint64_t gScrolls = 0;

// The part of a move by `delta` that keeps the position inside the 32-bit range.
int64_t Reach(int32_t position, int64_t delta) noexcept {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  return std::clamp<int64_t>(position + delta, kLow, kHigh) - position;
}

// Whole-tile steps that bring an origin back into 0..128.
int64_t StepsBack(int64_t origin) noexcept {
  if (origin < 0) return (-origin + kTile - 1) / kTile;
  if (origin > kMaxOrigin) return (origin - kMaxOrigin + kTile - 1) / kTile;
  return 0;
}

// Steps whose column (row) the rest of the same scroll would shift out again: all but the last
// as many as the buffer's `extent` holds tiles. They are taken at once, without shifting the
// buffer (the steps that follow replace every tile it holds) and without painting.
int64_t SkipUnseen(int64_t origin, int64_t extent) noexcept {
  const int64_t skipped = StepsBack(origin) - extent / kTile;
  if (skipped <= 0) return origin;
  return origin < 0 ? origin + kTile * skipped : origin - kTile * skipped;
}

int16_t Shift16(int64_t v) noexcept {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// One tile column (rows) in per 64 pixels by which the origin lies outside 0..128: the buffer
// shifts by a tile and the column at the edge it uncovered is painted. False once the field has
// closed or lost its tile buffer. A handler that rebuilt the buffers sets *rebuilt; the steps
// then go on in the new buffer, which the rebuild painted at the current position.
bool SettleAxis(BlitfieldState* field, bool rows, bool* rebuilt) noexcept {
  for (;;) {
    OffscreenImage* buffer = field->tileBuffer;
    if (!IsLive(field) || buffer == nullptr) return false;
    int32_t& origin = rows ? field->tileOriginY : field->tileOriginX;
    if (origin >= 0 && origin <= kMaxOrigin) return true;
    const int16_t step = origin < 0 ? kTileSize : -kTileSize;
    const int32_t w = buffer->width;
    const int32_t h = buffer->height;
    bool same = true;
    if (rows) {
      buffer->Scroll(0, step);
      origin += step;
      same = step > 0 ? PaintTiles(field, 0, 0, w, 1) : PaintTiles(field, 0, h - 63, w, 0);
    } else {
      buffer->Scroll(step, 0);
      origin += step;
      same = step > 0 ? PaintTiles(field, 0, 0, 1, h) : PaintTiles(field, w - 63, 0, 0, h);
    }
    if (!same) *rebuilt = true;
  }
}

// Moves the scroll position and the tile buffer by (mx, my). False once the field has closed or
// lost its tile buffer.
bool MoveTiles(BlitfieldState* field, int64_t mx, int64_t my, bool* rebuilt) noexcept {
  const OffscreenImage* buffer = field->tileBuffer;
  // Both axes move before any column is painted: the frame buffer already shows the new view,
  // and a handler that draws into it (the PaintTile method, Update, a Run) must find the scroll
  // position that it shows. The origin may lie outside 0..128 until its axis settles; the world
  // place of every tile-buffer pixel stays right meanwhile, except after steps skipped on that
  // axis, whose remaining steps replace every tile.
  field->scrollX = static_cast<int32_t>(field->scrollX + mx);
  field->tileOriginX =
      static_cast<int32_t>(SkipUnseen(int64_t{field->tileOriginX} + mx, buffer->width));
  field->scrollY = static_cast<int32_t>(field->scrollY + my);
  field->tileOriginY =
      static_cast<int32_t>(SkipUnseen(int64_t{field->tileOriginY} + my, buffer->height));
  if (!SettleAxis(field, false, rebuilt)) return false;
  return SettleAxis(field, true, rebuilt);
}

// The strips that a shift of the view by (mx, my) uncovered; a move of at least the view's size
// refills all of it.
void RefillStrips(const BlitfieldState* field, int64_t mx, int64_t my) noexcept {
  const int64_t w = field->frameBuffer->width;
  const int64_t h = field->frameBuffer->height;
  if (mx < 0) CopyBackground(field, ViewRect{0, 0, -mx, h});
  if (mx > 0) CopyBackground(field, ViewRect{w - mx, 0, w, h});
  if (my < 0) CopyBackground(field, ViewRect{0, 0, w, -my});
  if (my > 0) CopyBackground(field, ViewRect{0, h - my, w, h});
}

// Sprites that the view's edge cut on the side where a strip came in: what the strip shows of
// them was never in the frame buffer.
void MarkCutSprites(BlitfieldState* field, int64_t mx, int64_t my) noexcept {
  const int64_t w = field->frameBuffer->width;
  const int64_t h = field->frameBuffer->height;
  for (uint32_t i = 0; i < SpriteCount(field); ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->image == nullptr || !s->visible) continue;
    // The sprite's view position before this move.
    const int64_t ox = int64_t{s->x} - field->scrollX + mx;
    const int64_t oy = int64_t{s->y} - field->scrollY + my;
    if ((mx > 0 && ox + s->image->width > w) || (mx < 0 && ox < 0) ||
        (my > 0 && oy + s->image->height > h) || (my < 0 && oy < 0)) {
      MarkForRedraw(field, s);
    }
  }
}

// The whole view from the background, and every sprite on it drawn again over it.
void RefillView(BlitfieldState* field) noexcept {
  CopyBackground(field, ViewRect{0, 0, field->frameBuffer->width, field->frameBuffer->height});
  for (uint32_t i = 0; i < SpriteCount(field); ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->image != nullptr && s->visible && !s->marked) MarkForRedraw(field, s);
  }
}

// Moves the view by (dx, dy) over the world, keeping the tile buffer around it.
void ScrollBy(BlitfieldState* field, int32_t dx, int32_t dy) noexcept {
  if (field == nullptr || !IsLive(field)) return;
  if (field->tileBuffer == nullptr) {
    RebuildBuffers(field);
    if (!IsLive(field) || field->tileBuffer == nullptr) return;
  }
  const uint64_t serial = ++gScrolls;
  field->tilesShown = 0;
  const int64_t mx = Reach(field->scrollX, dx);
  const int64_t my = Reach(field->scrollY, dy);
  // The composed picture moves against the view, so everything in it keeps its world place.
  if (field->frameBuffer != nullptr) field->frameBuffer->Scroll(Shift16(-mx), Shift16(-my));

  bool rebuilt = false;
  if (!MoveTiles(field, mx, my, &rebuilt)) return;
  if (field->frameBuffer == nullptr || field->blitter == nullptr) return;
  if (rebuilt || gScrolls != serial) {
    RefillView(field);
  } else {
    RefillStrips(field, mx, my);
    MarkCutSprites(field, mx, my);
  }
  // Every cell, so that the next screen update copies the whole view at once.
  MarkCells(field, 0, 0, field->frameBuffer->width, field->frameBuffer->height);
}

}  // namespace

}  // namespace blitfield

extern "C" {

void ZUNO_CALL BlitfieldScrollMethod(HostRef instance, int32_t dx, int32_t dy) noexcept {
  using namespace blitfield;
  BlitfieldState* field = BlitfieldStateOf(instance);
  if (field == nullptr || !IsLive(field) || (dx == 0 && dy == 0)) return;
  if (!EnterNested(field->tileDepth)) return;
  // PaintTile handlers may close the window; this use keeps the record until the end.
  host::ZUNOLockObject(instance);
  ScrollBy(field, dx, dy);
  // During Run the next frame shows the new position.
  if (IsLive(field) && HasBuffers(field) && field->running == 0) ComposeFrame(field);
  LeaveNested(field->tileDepth);
  host::ZUNOUnlockObject(instance);
}

}  // extern "C"
