// Restoring the background: a rectangle of the view from the tile buffer, and a sprite's last
// drawn place. The background of view (x, y) is tile-buffer (x + tileOriginX, y + tileOriginY).
#include "engine/restore.h"

#include <algorithm>
#include <cstdint>

#include "engine/dirty_grid.h"
#include "engine/place_rules.h"
#include "gfx/blitter.h"
#include "gfx/block_copy.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

namespace {

// The rectangle clipped to the frame buffer, as x, y, width and height; false when empty.
// Inline, as the restores of a composition ask it of every rectangle.
__attribute__((always_inline)) inline bool OnFrame(const BlitfieldState* field,
                                                   const ViewRect& rect, int32_t* at) noexcept {
  const OffscreenImage* frame = field->frameBuffer;
  const int64_t x0 = std::max<int64_t>(rect.x0, 0);
  const int64_t y0 = std::max<int64_t>(rect.y0, 0);
  const int64_t x1 = std::min<int64_t>(rect.x1, frame->width);
  const int64_t y1 = std::min<int64_t>(rect.y1, frame->height);
  if (x0 >= x1 || y0 >= y1) return false;
  at[0] = static_cast<int32_t>(x0);
  at[1] = static_cast<int32_t>(y0);
  at[2] = static_cast<int32_t>(x1 - x0);
  at[3] = static_cast<int32_t>(y1 - y0);
  return true;
}

}  // namespace

void CopyBackground(const BlitfieldState* field, const ViewRect& rect) noexcept {
  int32_t at[4];
  if (!OnFrame(field, rect, at)) return;
  field->blitter->Copy(field->tileBuffer, static_cast<int32_t>(int64_t{at[0]} + field->tileOriginX),
                       static_cast<int32_t>(int64_t{at[1]} + field->tileOriginY), at[2], at[3],
                       field->frameBuffer, at[0], at[1]);
}

BlockCopy BackgroundCopy(const BlitfieldState* field) noexcept {
  return BlockCopy(field->blitter, field->tileBuffer, field->tileOriginX, field->tileOriginY,
                   field->frameBuffer);
}

void CopyBackground(const BlitfieldState* field, const BlockCopy& copy,
                    const ViewRect& rect) noexcept {
  int32_t at[4];
  if (OnFrame(field, rect, at)) copy.Copy(at[0], at[1], at[2], at[3]);
}

void RestoreBackground(BlitfieldState* field, const SpriteData* sprite) noexcept {
  const int64_t sx = int64_t{sprite->drawnX} - field->scrollX;
  const int64_t sy = int64_t{sprite->drawnY} - field->scrollY;
  const int64_t w = sprite->drawnWidth;
  const int64_t h = sprite->drawnHeight;
  if (!CanRestore(field)) return;
  if (!OnView(sx, sy, w, h, field->frameBuffer->width, field->frameBuffer->height)) return;
  CopyBackground(field, ViewRect{sx, sy, sx + w, sy + h});
  MarkCells(field, sx, sy, w, h);
}

}  // namespace blitfield
