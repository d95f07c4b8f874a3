// Painting tiles: the backdrop repeated from the world origin, then one PaintTile event per
// 64 x 64 tile. The handler may run anything, also what rebuilds or closes the field, so the
// image being painted is held (PaintHold) until its paint returns.
#include "engine/tiles.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/blitfield.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"

namespace blitfield {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) noexcept {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t Mod(int64_t a, int64_t m) noexcept {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

int32_t Clamp32(int64_t v) noexcept {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Where tile (c, r) lies in the tile buffer: from the world position of the buffer's first
// column and row as they are now.
int64_t PlaceX(const BlitfieldState* field, int64_t c) noexcept {
  return kTileSize * c - (int64_t{field->scrollX} - field->tileOriginX);
}
int64_t PlaceY(const BlitfieldState* field, int64_t r) noexcept {
  return kTileSize * r - (int64_t{field->scrollY} - field->tileOriginY);
}

struct TileOf {
  const BlitfieldState* field;
  int64_t c, r;
};

// A place beyond 32 bits lies far outside the buffer, as its nearest 32-bit value does.
void WhereNow(const void* context, int32_t* x, int32_t* y) noexcept {
  const auto* tile = static_cast<const TileOf*>(context);
  *x = Clamp32(PlaceX(tile->field, tile->c));
  *y = Clamp32(PlaceY(tile->field, tile->r));
}

// One PaintTile event for tile (c, r), taken from where the tile lies now and drawn back where
// it lies once the handler has returned: a handler that scrolled the buffer by whole tiles has
// moved it. False when the handler made the field let go of `image`.
bool PaintOne(const BlitfieldState* field, OffscreenImage* image, PaintTileHandlerFn handler,
              int64_t c, int64_t r) noexcept {
  const PaintHold hold(image);
  const TileOf tile{field, c, r};
  image->PaintMovingTile(handler, field->instance, static_cast<int32_t>(c), static_cast<int32_t>(r),
                         Clamp32(PlaceX(field, c)), Clamp32(PlaceY(field, r)),
                         BlockPlace{&WhereNow, &tile});
  return !hold.Retired();
}

// The backdrop over the tile-buffer rectangle (x, y, w, h) whose corner shows world (wx, wy).
// Only the part inside the buffer is handed on, with the source offset reduced into the backdrop,
// so that nothing overflows however far the world position lies.
void TileBackdrop(const BlitfieldState* field, int64_t x, int64_t y, int64_t w, int64_t h,
                  int64_t wx, int64_t wy) noexcept {
  const OffscreenImage* backdrop = field->backdropImage;
  OffscreenImage* buffer = field->tileBuffer;
  if (backdrop == nullptr || backdrop->width <= 0 || backdrop->height <= 0) return;
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(x + w, buffer->width);
  const int64_t y1 = std::min<int64_t>(y + h, buffer->height);
  if (x0 >= x1 || y0 >= y1) return;
  field->blitter->Tile(backdrop, static_cast<int32_t>(Mod(wx + (x0 - x), backdrop->width)),
                       static_cast<int32_t>(Mod(wy + (y0 - y), backdrop->height)),
                       static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0), buffer,
                       static_cast<int32_t>(x0), static_cast<int32_t>(y0));
}

}  // namespace

bool PaintTiles(BlitfieldState* field, int32_t bx, int32_t by, int32_t w, int32_t h) noexcept {
  OffscreenImage* buffer = field->tileBuffer;
  if (buffer == nullptr || field->blitter == nullptr) return true;
  field->tilesShown = 0;
  constexpr int64_t kTile = kTileSize;
  // The rectangle is closed: it holds bx..bx+w and by..by+h.
  const int64_t worldX = int64_t{bx} + field->scrollX - field->tileOriginX;
  const int64_t worldY = int64_t{by} + field->scrollY - field->tileOriginY;
  const int64_t c0 = FloorDiv(worldX, kTile);
  const int64_t c1 = FloorDiv(worldX + w, kTile);
  const int64_t r0 = FloorDiv(worldY, kTile);
  const int64_t r1 = FloorDiv(worldY + h, kTile);
  if (c1 < c0 || r1 < r0) return true;
  const int64_t px0 = kTile * c0 - field->scrollX + field->tileOriginX;
  const int64_t py0 = kTile * r0 - field->scrollY + field->tileOriginY;
  TileBackdrop(field, px0, py0, kTile * (c1 - c0 + 1), kTile * (r1 - r0 + 1), kTile * c0,
               kTile * r0);

  const auto handler = reinterpret_cast<PaintTileHandlerFn>(
      host::GetEventInstance(field->instance, events::PaintTile()));
  if (handler == nullptr) return true;
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) {
      if (!PaintOne(field, buffer, handler, c, r)) return false;
    }
  }
  return true;
}

bool PaintAllTiles(BlitfieldState* field) noexcept {
  if (field->tileBuffer == nullptr) return true;
  return PaintTiles(field, 0, 0, field->tileBuffer->width, field->tileBuffer->height);
}

}  // namespace blitfield
