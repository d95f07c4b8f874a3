// OffscreenImage::PaintTile: the program's PaintTile handler draws on a 64 x 64 picture that
// holds the block's current pixels, and the picture is drawn back over the block.
#include <limits>

#include "gfx/offscreen_image.h"
#include "gfx/tile_picture.h"
#include "hostapi/host_entries.h"

namespace blitfield {
namespace {

// The block as a HostRect, or false when its edges do not fit 16 bits.
bool BlockRect(int32_t x, int32_t y, HostRect* rect) noexcept {
  constexpr int64_t kLow = std::numeric_limits<int16_t>::min();
  constexpr int64_t kHigh = int64_t{std::numeric_limits<int16_t>::max()} - kTileSide;
  if (x < kLow || x > kHigh || y < kLow || y > kHigh) return false;
  *rect = HostRect{static_cast<int16_t>(y), static_cast<int16_t>(x),
                   static_cast<int16_t>(y + kTileSide), static_cast<int16_t>(x + kTileSide)};
  return true;
}

// Copies the block at (x, y) of `store` into the picture; false when nothing could be copied.
bool CopyBlockToPicture(HDC self, HBITMAP store, HDC pictureDC, int32_t x, int32_t y) noexcept {
  if (self == nullptr || pictureDC == nullptr) return false;
  HGDIOBJ previous = SelectObject(self, store);
  if (previous == nullptr) return false;
  const bool copied = BitBlt(pictureDC, 0, 0, kTileSide, kTileSide, self, x, y, SRCCOPY) != FALSE;
  SelectObject(self, previous);
  return copied;
}

// Draws the picture over the block at (x, y) of `store`, clipped to the store.
void DrawPictureBack(HDC self, HBITMAP store, HostRef picture, int32_t x, int32_t y) noexcept {
  HostRect rect{};
  if (self == nullptr || !BlockRect(x, y, &rect)) return;
  HGDIOBJ previous = SelectObject(self, store);
  if (previous == nullptr) return;  // the store went away while the handler ran
  host::drawPicturePrimitive(self, picture, &rect, 0);
  SelectObject(self, previous);
}

// The block stays where it was.
void Unmoved(const void*, int32_t*, int32_t*) noexcept {}

}  // namespace

void OffscreenImage::PaintTile(PaintTileHandlerFn handler, HostRef handlerArg, int32_t xpos,
                               int32_t ypos, int32_t x, int32_t y) noexcept {
  PaintMovingTile(handler, handlerArg, xpos, ypos, x, y, BlockPlace{&Unmoved, nullptr});
}

void OffscreenImage::PaintMovingTile(PaintTileHandlerFn handler, HostRef handlerArg, int32_t xpos,
                                     int32_t ypos, int32_t x, int32_t y,
                                     const BlockPlace& after) noexcept {
  if (handler == nullptr || bitmap == nullptr) return;
  // The handler may run anything, even what destroys this image: from the call on, only these
  // copies are used, and the bitmap is not held selected while it runs.
  HBITMAP const store = bitmap;
  TilePictureLease lease(depth);
  HostRef const picture = lease.picture();

  // Nothing null is handed to the host: no picture gives no graphics, no graphics no DC.
  HostRef g = picture != nullptr ? host::pluginPictureGraphicsGetter(picture) : nullptr;
  if (g == nullptr) OutputDebugStringA("g is nil\n");
  HDC pictureDC = g != nullptr ? static_cast<HDC>(host::ZUNOGraphicsDC(g)) : nullptr;
  HDC self = CreateCompatibleDC(nullptr);
  if (self == nullptr) OutputDebugStringA("selfDC is nil\n");

  const bool filled = CopyBlockToPicture(self, store, pictureDC, x, y);
  handler(handlerArg, g, xpos, ypos);
  if (g != nullptr) host::ZUNOUnlockObject(g);
  // Only a picture that took the block's pixels is drawn back: any other would lay stale
  // pixels (another tile's, or a new picture's black) over the block. It goes where the block
  // lies now.
  after.where(after.context, &x, &y);
  if (filled) DrawPictureBack(self, store, picture, x, y);
  if (self != nullptr) DeleteDC(self);
#if defined(_WIN32)
  GdiFlush();  // the bits are read directly from here on
#endif
}

}  // namespace blitfield
