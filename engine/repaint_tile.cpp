// RepaintTile and the PaintTile method: one tile painted anew, put on the view, and what lies on
// it flagged for drawing. Nothing reaches the screen here; the next composition shows it.
//
// The PaintTile method does nothing while the field has no frame buffer and tile buffer (before
// the first build, at design time, after closing): there is no tile buffer to paint into and no
// view to put the tile on, and a build paints every tile anyway.
#include <cstdint>
#include <limits>

#include "engine/blitfield.h"
#include "engine/dirty_grid.h"
#include "engine/nesting.h"
#include "engine/redraw_cascade.h"
#include "engine/restore.h"
#include "engine/sprite_list.h"
#include "engine/tiles.h"
#include "gfx/offscreen_image.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

namespace blitfield {

namespace {

constexpr int64_t kTile = kTileSize;

bool Fits32(int64_t v) noexcept {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The backdrop and one PaintTile event for tile (c, r), through the single point just inside
// the tile's corner. A tile whose tile-buffer position lies beyond the 32-bit range is more than
// 2^31 pixels from the view: it is not held, and nothing is painted or raised for it.
void PaintOneTile(BlitfieldState* field, int32_t c, int32_t r) noexcept {
  const int64_t bx = kTile * c - field->scrollX + field->tileOriginX;
  const int64_t by = kTile * r - field->scrollY + field->tileOriginY;
  if (!Fits32(bx + 1) || !Fits32(by + 1)) return;
  PaintTiles(field, static_cast<int32_t>(bx + 1), static_cast<int32_t>(by + 1), 0, 0);
}

// Visible sprites whose current rectangle overlaps the tile strictly are drawn over it again.
void MarkSpritesOn(BlitfieldState* field, int64_t wx, int64_t wy) noexcept {
  for (uint32_t i = 0; i < SpriteCount(field); ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->image == nullptr || !s->visible || s->marked) continue;
    if (s->x < wx + kTile && wx < int64_t{s->x} + s->image->width && s->y < wy + kTile &&
        wy < int64_t{s->y} + s->image->height) {
      MarkForRedraw(field, s);
    }
  }
}

// The PaintTile method: repaints tile (c, r), copies it to the view and marks what lies on it.
void RepaintTile(BlitfieldState* field, int32_t c, int32_t r) noexcept {
  if (field == nullptr || !IsLive(field) || !CanRestore(field)) return;
  PaintOneTile(field, c, r);
  // The handler may have scrolled, rebuilt or closed the field: positions are taken afresh.
  if (!IsLive(field) || !CanRestore(field)) return;
  const int64_t wx = kTile * c;
  const int64_t wy = kTile * r;
  const int64_t sx = wx - field->scrollX;
  const int64_t sy = wy - field->scrollY;
  CopyBackground(field, ViewRect{sx, sy, sx + kTile, sy + kTile});  // the tile onto the view
  MarkSpritesOn(field, wx, wy);
  MarkCells(field, sx, sy, kTile, kTile);
}

}  // namespace

}  // namespace blitfield

extern "C" {

void ZUNO_CALL BlitfieldPaintTileMethod(HostRef instance, int32_t xpos, int32_t ypos) noexcept {
  using namespace blitfield;
  BlitfieldState* field = BlitfieldStateOf(instance);
  if (field == nullptr || !IsLive(field)) return;
  if (!EnterNested(field->tileDepth)) return;
  // The PaintTile handler may close the window; this use keeps the record until the end.
  host::ZUNOLockObject(instance);
  RepaintTile(field, xpos, ypos);
  LeaveNested(field->tileDepth);
  host::ZUNOUnlockObject(instance);
}

}  // extern "C"
