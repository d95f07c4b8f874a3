// Restoring the background under a sprite's last drawn place.
#include <algorithm>
#include <cstdint>

#include "engine/compose.h"
#include "engine/dirty_grid.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

void RestoreBackground(BlitfieldState* field, SpriteData* sprite) noexcept {
  OffscreenImage* frame = field->frameBuffer;
  const OffscreenImage* tiles = field->tileBuffer;
  if (frame == nullptr || tiles == nullptr || field->blitter == nullptr) return;
  const int64_t sx = int64_t{sprite->drawnX} - field->scrollX;
  const int64_t sy = int64_t{sprite->drawnY} - field->scrollY;
  const int64_t w = sprite->drawnWidth;
  const int64_t h = sprite->drawnHeight;
  if (sx >= frame->width || sx + w < 0 || sy >= frame->height || sy + h < 0) return;
  // Only the part on the view is copied; the background of view (x, y) is tile-buffer
  // (x + tileOriginX, y + tileOriginY).
  const int64_t x0 = std::max<int64_t>(sx, 0);
  const int64_t y0 = std::max<int64_t>(sy, 0);
  const int64_t x1 = std::min<int64_t>(sx + w, frame->width);
  const int64_t y1 = std::min<int64_t>(sy + h, frame->height);
  if (x0 < x1 && y0 < y1) {
    field->blitter->Copy(tiles, static_cast<int32_t>(x0 + field->tileOriginX),
                         static_cast<int32_t>(y0 + field->tileOriginY),
                         static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0), frame,
                         static_cast<int32_t>(x0), static_cast<int32_t>(y0));
  }
  MarkCells(field, sx, sy, w, h);
}

}  // namespace blitfield
