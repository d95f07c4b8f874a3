// OffscreenImage::PaintTile: the program's PaintTile handler draws on a 64 x 64 picture that
// holds the block's current pixels, and the picture is drawn back over the block.
#include <limits>

#include "gfx/offscreen_image.h"
#include "gfx/tile_picture.h"
#include "plugin/host_entries.h"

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

}  // namespace

void OffscreenImage::PaintTile(PaintTileHandlerFn handler, HostRef handlerArg, int32_t xpos,
                               int32_t ypos, int32_t x, int32_t y) noexcept {
  if (handler == nullptr || bitmap == nullptr) return;
  // The handler may run anything, even what destroys this image: from the call on, only these
  // copies are used, and the bitmap is not held selected while it runs.
  HBITMAP const store = bitmap;
  TilePictureLease lease(depth);
  HostRef const picture = lease.picture();

  HostRef g = host::pluginPictureGraphicsGetter(picture);
  if (g == nullptr) OutputDebugStringA("g is nil\n");
  HDC pictureDC = static_cast<HDC>(host::ZUNOGraphicsDC(g));
  HDC self = CreateCompatibleDC(nullptr);
  if (self == nullptr) OutputDebugStringA("selfDC is nil\n");

  if (self != nullptr) {
    HGDIOBJ previous = SelectObject(self, store);
    if (previous != nullptr && pictureDC != nullptr) {
      BitBlt(pictureDC, 0, 0, kTileSide, kTileSide, self, x, y, SRCCOPY);
    }
    if (previous != nullptr) SelectObject(self, previous);
  }
  handler(handlerArg, g, xpos, ypos);
  if (g != nullptr) host::ZUNOUnlockObject(g);

  HostRect rect{};
  if (self != nullptr) {
    HGDIOBJ previous = SelectObject(self, store);
    if (previous != nullptr && BlockRect(x, y, &rect)) {
      host::drawPicturePrimitive(self, picture, &rect, 0);
    }
    if (previous != nullptr) SelectObject(self, previous);
    DeleteDC(self);
  }
#if defined(_WIN32)
  GdiFlush();  // the bits are read directly from here on
#endif
}

}  // namespace blitfield
