// DrawSprite: one sprite copied through its mask into the frame buffer, its cells marked and its
// drawn rectangle recorded.
#include "engine/draw_sprite.h"

#include <cstdint>

#include "engine/dirty_grid.h"
#include "engine/place_rules.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

void DrawSprite(BlitfieldState* field, SpriteData* sprite, bool copy) noexcept {
  if (field == nullptr || sprite == nullptr || sprite->image == nullptr) return;
  const OffscreenImage* image = sprite->image;
  const int64_t sx = int64_t{sprite->x} - field->scrollX;
  const int64_t sy = int64_t{sprite->y} - field->scrollY;
  if (sprite->visible) {
    OffscreenImage* frame = field->frameBuffer;
    // A visible sprite lies within one image size of the frame, so its position fits.
    if (copy && frame != nullptr && field->blitter != nullptr &&
        OnView(sx, sy, image->width, image->height, frame->width, frame->height)) {
      field->blitter->Copy(image, 0, 0, image->width, image->height, frame,
                           static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    }
    MarkCells(field, sx, sy, image->width, image->height);
  }
  sprite->drawnX = sprite->x;
  sprite->drawnY = sprite->y;
  sprite->drawnWidth = image->width;
  sprite->drawnHeight = image->height;
  sprite->changed = 0;
}

}  // namespace blitfield
