// One PaintTile event: the program's handler draws on a 64 x 64 host picture that holds the
// tile's current pixels, and the picture is drawn back over the tile. The shared picture is made
// on first use and made anew when an image of another depth asks for it.
#include <limits>

#include "hostapi/host_entries.h"
#include "reference/engine.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

HostRef sTilePic = nullptr;
int32_t sTileDepth = -1;
bool sTilePicInUse = false;

HostRef NewTilePicture(int32_t depth) noexcept {
  HostRef picture = host::newPicture(kTile, kTile, depth);
  if (picture == nullptr) OutputDebugStringA("new sTilePic is nil\n");
  return picture;
}

// MEND(own tile picture): a painting inside another one (its handler painted a tile) must not
// draw through the picture the outer handler is still drawing on: it gets one of its own.
class TilePicture {
 public:
  explicit TilePicture(int32_t depth) noexcept {
    if (sTilePicInUse) {
      picture_ = NewTilePicture(depth);
      return;
    }
    if (sTilePic == nullptr || sTileDepth != depth) {
      if (sTilePic != nullptr) host::ZUNOUnlockObject(sTilePic);
      sTilePic = NewTilePicture(depth);
      sTileDepth = depth;
    }
    picture_ = sTilePic;
    shared_ = true;
    sTilePicInUse = true;
  }
  ~TilePicture() {
    if (shared_) {
      sTilePicInUse = false;
    } else if (picture_ != nullptr) {
      host::ZUNOUnlockObject(picture_);
    }
  }
  TilePicture(const TilePicture&) = delete;
  TilePicture& operator=(const TilePicture&) = delete;
  HostRef picture() const noexcept { return picture_; }

 private:
  HostRef picture_ = nullptr;
  bool shared_ = false;
};

// The tile's place in the tile buffer as things stand now.
void TilePlace(const BlitfieldState& f, int64_t c, int64_t r, int64_t* x, int64_t* y) noexcept {
  *x = kTile * c - (int64_t{f.scrollX} - f.tileOriginX);
  *y = kTile * r - (int64_t{f.scrollY} - f.tileOriginY);
}

bool CopyBlock(HDC self, HBITMAP store, HDC pictureDC, int64_t x, int64_t y) noexcept {
  if (self == nullptr || pictureDC == nullptr) return false;
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
  HGDIOBJ previous = SelectObject(self, store);
  if (previous == nullptr) return false;
  const BOOL copied = BitBlt(pictureDC, 0, 0, kTile, kTile, self, static_cast<int>(x),
                             static_cast<int>(y), SRCCOPY);
  SelectObject(self, previous);
  return copied != FALSE;
}

void DrawBack(HDC self, HBITMAP store, HostRef picture, int64_t x, int64_t y) noexcept {
  constexpr int64_t kLow = std::numeric_limits<int16_t>::min();
  constexpr int64_t kHigh = int64_t{std::numeric_limits<int16_t>::max()} - kTile;
  if (self == nullptr || x < kLow || x > kHigh || y < kLow || y > kHigh) return;
  HGDIOBJ previous = SelectObject(self, store);
  if (previous == nullptr) return;
  HostRect rect{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y + kTile),
                static_cast<int16_t>(x + kTile)};
  host::drawPicturePrimitive(self, picture, &rect, 0);
  SelectObject(self, previous);
}

}  // namespace

bool PaintTileBlock(BlitfieldState& f, PaintTileHandlerFn handler, int64_t c, int64_t r) noexcept {
  OffscreenImage* buffer = f.tileBuffer;
  if (handler == nullptr || buffer == nullptr || buffer->bitmap == nullptr) return true;
  const uint32_t builds = f.buildCount;
  int64_t x = 0, y = 0;
  TilePlace(f, c, r, &x, &y);
  TilePicture lease(buffer->depth);
  const HostRef picture = lease.picture();
  // MEND(no null to the host): no picture gives no graphics, no graphics no context.
  const HostRef g = picture != nullptr ? host::pluginPictureGraphicsGetter(picture) : nullptr;
  if (g == nullptr) OutputDebugStringA("g is nil\n");
  HDC pictureDC = g != nullptr ? static_cast<HDC>(host::ZUNOGraphicsDC(g)) : nullptr;
  HDC self = CreateCompatibleDC(nullptr);
  if (self == nullptr) OutputDebugStringA("selfDC is nil\n");
  const bool filled = CopyBlock(self, buffer->bitmap, pictureDC, x, y);
  handler(f.instance, g, static_cast<int32_t>(c), static_cast<int32_t>(r));
  if (g != nullptr) host::ZUNOUnlockObject(g);
  // MEND(lost tile buffer): a handler that rebuilt or closed the field took the buffer away.
  const bool kept = f.buildCount == builds;
  // MEND(shifted base): a handler that scrolled moved the tile in the buffer; it goes back where
  // the tile now lies. Only a picture that took the tile's pixels is drawn back.
  if (kept && filled) {
    TilePlace(f, c, r, &x, &y);
    DrawBack(self, buffer->bitmap, picture, x, y);
  }
  if (self != nullptr) DeleteDC(self);
#if defined(_WIN32)
  GdiFlush();
#endif
  return kept;
}

}  // namespace reference
