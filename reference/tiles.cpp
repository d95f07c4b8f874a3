// The tile layer and scrolling: painting ranges of tiles, the PaintTile method, ScrollBy and the
// Scroll method.
#include <limits>

#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "reference/arithmetic.h"
#include "reference/engine.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

// The backdrop over the tile-buffer rectangle at (x, y) whose corner shows world (wx, wy).
void TileBackdrop(BlitfieldState& f, int64_t x, int64_t y, int64_t w, int64_t h, int64_t wx,
                  int64_t wy) noexcept {
  const OffscreenImage* backdrop = f.backdropImage;
  OffscreenImage* buffer = f.tileBuffer;
  if (backdrop == nullptr || backdrop->width <= 0 || backdrop->height <= 0) return;
  const int64_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
  const int64_t x1 = x + w < buffer->width ? x + w : buffer->width;
  const int64_t y1 = y + h < buffer->height ? y + h : buffer->height;
  if (x0 >= x1 || y0 >= y1) return;
  Tile(backdrop, static_cast<int32_t>(Mod(wx + (x0 - x), backdrop->width)),
       static_cast<int32_t>(Mod(wy + (y0 - y), backdrop->height)), static_cast<int32_t>(x1 - x0),
       static_cast<int32_t>(y1 - y0), buffer, static_cast<int32_t>(x0), static_cast<int32_t>(y0));
}

uint64_t gScrolls = 0;  // ScrollBy calls so far, on every field

// MEND(clamped scroll): the part of a move that keeps the position inside the 32-bit range.
int64_t Reach(int32_t position, int64_t delta) noexcept {
  int64_t to = position + delta;
  if (to < INT32_MIN) to = INT32_MIN;
  if (to > INT32_MAX) to = INT32_MAX;
  return to - position;
}

int16_t Shift16(int64_t v) noexcept {
  if (v < INT16_MIN) return INT16_MIN;
  if (v > INT16_MAX) return INT16_MAX;
  return static_cast<int16_t>(v);
}

// MEND(far scroll): of more steps back into 0..128 than the buffer holds tiles on an axis, the
// earlier ones would paint columns (rows) that the later ones shift out again: they are taken at
// once by moving the origin alone, so that only the last ones, one buffer's worth, are painted.
int32_t SkipUnseen(int64_t origin, int64_t extent) noexcept {
  int64_t steps = 0;
  if (origin < 0) steps = (-origin + kTile - 1) / kTile;
  if (origin > 2 * kTile) steps = (origin - 2 * kTile + kTile - 1) / kTile;
  const int64_t skipped = steps - extent / kTile;
  if (skipped > 0) origin = origin < 0 ? origin + kTile * skipped : origin - kTile * skipped;
  return static_cast<int32_t>(origin);
}

// One tile column (row) per 64 pixels by which the origin lies outside 0..128: the buffer
// shifts by a tile and the column (row) at the edge it uncovered is painted. False once the
// field has closed or lost its tile buffer.
bool Settle(BlitfieldState& f, bool rows, bool* rebuilt) noexcept {
  int32_t& origin = rows ? f.tileOriginY : f.tileOriginX;
  while (true) {
    OffscreenImage* buffer = f.tileBuffer;
    if (f.closed != 0 || buffer == nullptr) return false;
    if (origin >= 0 && origin <= 2 * kTile) return true;
    const int64_t w = buffer->width, h = buffer->height;
    bool kept = true;
    if (origin < 0) {
      buffer->Scroll(rows ? 0 : kTile, rows ? kTile : 0);
      origin += kTile;
      kept = rows ? PaintTiles(f, 0, 0, w, 1) : PaintTiles(f, 0, 0, 1, h);
    } else {
      buffer->Scroll(rows ? 0 : -kTile, rows ? -kTile : 0);
      origin -= kTile;
      kept = rows ? PaintTiles(f, 0, h - 63, w, 0) : PaintTiles(f, w - 63, 0, 0, h);
    }
    if (!kept) *rebuilt = true;
  }
}

// The whole view from the background, and every sprite on it drawn again over it.
void RefillView(BlitfieldState& f) noexcept {
  CopyBackground(f, 0, 0, f.frameBuffer->width, f.frameBuffer->height);
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    if (s.image != nullptr && s.visible != 0 && s.marked == 0) MarkForRedraw(f, s);
  }
}

void RefillStrips(BlitfieldState& f, int64_t mx, int64_t my) noexcept {
  const int64_t w = f.frameBuffer->width, h = f.frameBuffer->height;
  if (mx < 0) CopyBackground(f, 0, 0, -mx, h);
  if (mx > 0) CopyBackground(f, w - mx, 0, w, h);
  if (my < 0) CopyBackground(f, 0, 0, w, -my);
  if (my > 0) CopyBackground(f, 0, h - my, w, h);
}

// Sprites that the view's edge cut where a strip came in: what the strip shows of them was
// never in the frame buffer.
void MarkCutSprites(BlitfieldState& f, int64_t mx, int64_t my) noexcept {
  const int64_t w = f.frameBuffer->width, h = f.frameBuffer->height;
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    if (s.image == nullptr || s.visible == 0) continue;
    const int64_t ox = int64_t{s.x} - f.scrollX + mx, oy = int64_t{s.y} - f.scrollY + my;
    if ((mx > 0 && ox + s.image->width > w) || (mx < 0 && ox < 0) ||
        (my > 0 && oy + s.image->height > h) || (my < 0 && oy < 0)) {
      MarkForRedraw(f, s);
    }
  }
}

void ScrollBy(BlitfieldState& f, int32_t dx, int32_t dy) noexcept {
  if (f.closed != 0) return;
  if (f.tileBuffer == nullptr) {
    RebuildBuffers(f);
    if (f.closed != 0 || f.tileBuffer == nullptr) return;
  }
  const int64_t mx = Reach(f.scrollX, dx), my = Reach(f.scrollY, dy);
  const uint64_t serial = ++gScrolls;
  // MEND(both axes first): the frame buffer is shifted and both axes of the position move before
  // any handler runs, so what a handler draws into the view lands where the view shows it.
  if (f.frameBuffer != nullptr) f.frameBuffer->Scroll(Shift16(-mx), Shift16(-my));
  f.scrollX = static_cast<int32_t>(f.scrollX + mx);
  f.tileOriginX = SkipUnseen(int64_t{f.tileOriginX} + mx, f.tileBuffer->width);
  f.scrollY = static_cast<int32_t>(f.scrollY + my);
  f.tileOriginY = SkipUnseen(int64_t{f.tileOriginY} + my, f.tileBuffer->height);
  bool rebuilt = false;
  if (!Settle(f, false, &rebuilt) || !Settle(f, true, &rebuilt)) return;
  if (f.frameBuffer == nullptr || f.blitter == nullptr) return;
  // MEND(nested scroll): a scroll or rebuild under this one leaves the strips unknown. Scrolls
  // of any field count, as in the real engine: a handler's scroll of another field refills this
  // view whole too.
  if (rebuilt || gScrolls != serial) {
    RefillView(f);
  } else {
    RefillStrips(f, mx, my);
    MarkCutSprites(f, mx, my);
  }
  MarkCells(f, 0, 0, f.frameBuffer->width, f.frameBuffer->height);
}

void RepaintTile(BlitfieldState& f, int32_t c, int32_t r) noexcept {
  if (f.closed != 0 || !HasBuffers(f) || f.blitter == nullptr) return;
  const int64_t bx = int64_t{kTile} * c - f.scrollX + f.tileOriginX;
  const int64_t by = int64_t{kTile} * r - f.scrollY + f.tileOriginY;
  // A tile whose place lies beyond the 32-bit range is not held: nothing is painted for it.
  if (bx + 1 >= INT32_MIN && bx + 1 <= INT32_MAX && by + 1 >= INT32_MIN && by + 1 <= INT32_MAX) {
    PaintTiles(f, bx + 1, by + 1, 0, 0);
  }
  if (f.closed != 0 || !HasBuffers(f) || f.blitter == nullptr) return;
  const int64_t wx = int64_t{kTile} * c, wy = int64_t{kTile} * r;
  const int64_t sx = wx - f.scrollX, sy = wy - f.scrollY;
  CopyBackground(f, sx, sy, sx + kTile, sy + kTile);
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    if (s.image == nullptr || s.visible == 0 || s.marked != 0) continue;
    if (s.x < wx + kTile && wx < int64_t{s.x} + s.image->width && s.y < wy + kTile &&
        wy < int64_t{s.y} + s.image->height) {
      MarkForRedraw(f, s);
    }
  }
  MarkCells(f, sx, sy, kTile, kTile);
}

}  // namespace

bool PaintTiles(BlitfieldState& f, int64_t bx, int64_t by, int64_t w, int64_t h) noexcept {
  if (f.tileBuffer == nullptr || f.blitter == nullptr) return true;
  const int64_t baseX = int64_t{f.scrollX} - f.tileOriginX;
  const int64_t baseY = int64_t{f.scrollY} - f.tileOriginY;
  const int64_t c0 = FloorDiv(bx + baseX, kTile), c1 = FloorDiv(bx + baseX + w, kTile);
  const int64_t r0 = FloorDiv(by + baseY, kTile), r1 = FloorDiv(by + baseY + h, kTile);
  if (c1 < c0 || r1 < r0) return true;
  TileBackdrop(f, kTile * c0 - baseX, kTile * r0 - baseY, kTile * (c1 - c0 + 1),
               kTile * (r1 - r0 + 1), kTile * c0, kTile * r0);
  const auto handler = reinterpret_cast<PaintTileHandlerFn>(
      host::GetEventInstance(f.instance, blitfield::events::PaintTile()));
  if (handler == nullptr) return true;
  // MEND(shifted base): each tile is placed where it lies when its turn comes, so a handler
  // that scrolled misplaces none of the rest of the range.
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) {
      if (!PaintTileBlock(f, handler, c, r)) return false;
    }
  }
  return true;
}

bool PaintAllTiles(BlitfieldState& f) noexcept {
  if (f.tileBuffer == nullptr) return true;
  return PaintTiles(f, 0, 0, f.tileBuffer->width, f.tileBuffer->height);
}

}  // namespace reference

using reference::BlitfieldState;
namespace host = blitfield::host;

extern "C" {

void ZUNO_CALL BlitfieldScrollMethod(HostRef instance, int32_t dx, int32_t dy) noexcept {
  BlitfieldState* f = reference::FieldOf(instance);
  if (f == nullptr || f->closed != 0 || (dx == 0 && dy == 0)) return;
  // MEND(nesting limit): Scroll and PaintTile nested more than 64 deep do nothing.
  if (f->methodDepth >= reference::kNestingLimit) return;
  host::ZUNOLockObject(instance);
  f->methodDepth += 1;
  reference::ScrollBy(*f, dx, dy);
  if (f->closed == 0 && reference::HasBuffers(*f) && f->running == 0) reference::ComposeFrame(*f);
  f->methodDepth -= 1;
  host::ZUNOUnlockObject(instance);
}

void ZUNO_CALL BlitfieldPaintTileMethod(HostRef instance, int32_t xpos, int32_t ypos) noexcept {
  BlitfieldState* f = reference::FieldOf(instance);
  if (f == nullptr || f->closed != 0) return;
  if (f->methodDepth >= reference::kNestingLimit) return;
  host::ZUNOLockObject(instance);
  f->methodDepth += 1;
  reference::RepaintTile(*f, xpos, ypos);
  f->methodDepth -= 1;
  host::ZUNOUnlockObject(instance);
}

}  // extern "C"
