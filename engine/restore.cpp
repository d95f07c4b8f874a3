// Restoring the background under a sprite's last drawn place.
#include <algorithm>
#include <cstdint>

#include "engine/compose.h"
#include "engine/compose_by_place.h"
#include "engine/dirty_grid.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

bool RestoresOnView(const BlitfieldState* field, int64_t sx, int64_t sy, int64_t w,
                    int64_t h) noexcept {
  const OffscreenImage* frame = field->frameBuffer;
  if (frame == nullptr || field->tileBuffer == nullptr || field->blitter == nullptr) return false;
  return !(sx >= frame->width || sx + w < 0 || sy >= frame->height || sy + h < 0);
}

void CopyBackground(BlitfieldState* field, int64_t sx, int64_t sy, int64_t w, int64_t h) noexcept {
  OffscreenImage* frame = field->frameBuffer;
  // Only the part on the view is copied; the background of view (x, y) is tile-buffer
  // (x + tileOriginX, y + tileOriginY).
  const int64_t x0 = std::max<int64_t>(sx, 0);
  const int64_t y0 = std::max<int64_t>(sy, 0);
  const int64_t x1 = std::min<int64_t>(sx + w, frame->width);
  const int64_t y1 = std::min<int64_t>(sy + h, frame->height);
  if (x0 >= x1 || y0 >= y1) return;
  field->blitter->Copy(field->tileBuffer, static_cast<int32_t>(x0 + field->tileOriginX),
                       static_cast<int32_t>(y0 + field->tileOriginY), static_cast<int32_t>(x1 - x0),
                       static_cast<int32_t>(y1 - y0), frame, static_cast<int32_t>(x0),
                       static_cast<int32_t>(y0));
}

void RestoreBackground(BlitfieldState* field, SpriteData* sprite) noexcept {
  const int64_t sx = int64_t{sprite->drawnX} - field->scrollX;
  const int64_t sy = int64_t{sprite->drawnY} - field->scrollY;
  const int64_t w = sprite->drawnWidth;
  const int64_t h = sprite->drawnHeight;
  if (!RestoresOnView(field, sx, sy, w, h)) return;
  CopyBackground(field, sx, sy, w, h);
  MarkCells(field, sx, sy, w, h);
}

}  // namespace blitfield
