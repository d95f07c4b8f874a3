// OffscreenImage: making an image from a host picture or blank, shifting it in place, reading
// its mask, and destroying it, also while a PaintTile handler draws on it. Its PaintTile is in
// gfx/paint_tile.cpp.
#include "gfx/offscreen_image.h"

#include <new>

#include "gfx/offscreen_bitmap.h"
#include "hostapi/host_entries.h"

namespace blitfield {
namespace {

// A new black pixel store and its view; null (and an empty view) when it cannot be made.
HBITMAP MakeStore(int32_t width, int32_t height, int32_t depth, pixels::Surface* view) noexcept {
  void* rows = nullptr;
  int32_t stride = 0;
  HBITMAP bitmap = CreateOffscreenBitmap(width, height, depth, &rows, &stride);
  if (bitmap != nullptr) {
    *view = pixels::Surface{static_cast<uint8_t*>(rows), width, height, stride, depth};
  }
  return bitmap;
}

// The picture fills the whole bitmap at its own size. The size fits a HostRect: a store exists
// only for sides up to 32767.
void DrawInto(HostRef picture, HBITMAP bitmap, int32_t width, int32_t height) noexcept {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    OutputDebugStringA("destDC is nil");
    return;
  }
  HGDIOBJ previous = SelectObject(dc, bitmap);
  HostRect rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  host::drawPicturePrimitive(dc, picture, &rect, 0);
  if (previous != nullptr) SelectObject(dc, previous);
  DeleteDC(dc);
#if defined(_WIN32)
  GdiFlush();  // the bits are read directly from here on
#endif
}

// Draws the picture into the image. Below 24 bits it is drawn into a 24-bit store first and
// converted by the pixel rules: GDI's own reduction to a palette is not the nearest entry
// everywhere, and the image must hold exactly the colours a sprite shows.
void DrawPicture(HostRef picture, HBITMAP bitmap, const pixels::Surface& image) noexcept {
  pixels::Surface wide;
  HBITMAP temp = image.depth < 24 ? MakeStore(image.width, image.height, 24, &wide) : nullptr;
  if (temp == nullptr) {
    DrawInto(picture, bitmap, image.width, image.height);
    return;
  }
  DrawInto(picture, temp, image.width, image.height);
  pixels::Blit(wide, 0, 0, image.width, image.height, image, 0, 0, pixels::Rop::kSrcCopy);
  DeleteObject(temp);
}

// The mask of `image`, 1 bit per pixel with rows padded to whole 64-bit words (so that bit-row
// tests can read words): white in the image's own format becomes transparent and black in the
// store. Done on the pixels rather than with raster operations, which at depth 8 would act on
// palette indices. Returns the mask's storage, or null without memory.
uint8_t* MakeMask(const pixels::Surface& image, pixels::Surface* mask) noexcept {
  const int64_t stride = (int64_t{image.width} + 63) / 64 * 8;
  uint8_t* store = new (std::nothrow) uint8_t[static_cast<size_t>(stride * image.height)]();
  if (store == nullptr) return nullptr;
  *mask = pixels::Surface{store, image.width, image.height, static_cast<int32_t>(stride), 1};
  pixels::BuildMask(image, *mask);
  return store;
}

// The 24-bit copy of a 32-bit image's pixels (the fourth byte of each pixel is not shown), or
// null without memory.
uint8_t* MakePacked24(const pixels::Surface& image, pixels::Surface* packed) noexcept {
  const int64_t stride = (3 * int64_t{image.width} + 3) / 4 * 4;
  uint8_t* store = new (std::nothrow) uint8_t[static_cast<size_t>(stride * image.height)];
  if (store == nullptr) return nullptr;
  *packed = pixels::Surface{store, image.width, image.height, static_cast<int32_t>(stride), 24};
  pixels::Blit(image, 0, 0, image.width, image.height, *packed, 0, 0, pixels::Rop::kSrcCopy);
  return store;
}

}  // namespace

OffscreenImage::OffscreenImage(HostRef picture, int16_t depthIn, uint8_t maskedIn) noexcept
    : depth(depthIn), masked(maskedIn != 0 ? 1 : 0) {
  if (picture == nullptr) return;  // no picture, no pixels
  int32_t description[zuno::kDescriptionWords] = {};
  host::lockPictureDescription(picture, description);
  width = description[zuno::kDescriptionWidth];
  height = description[zuno::kDescriptionHeight];
  bitmap = MakeStore(width, height, depth, &pixels_);
  if (bitmap != nullptr) DrawPicture(picture, bitmap, pixels_);
  if (bitmap != nullptr && masked != 0) {
    maskStore_ = MakeMask(pixels_, &maskBits_);
    // Without a mask the image has no pixels at all rather than an opaque frame.
    if (maskStore_ == nullptr) {
      DeleteObject(bitmap);
      bitmap = nullptr;
      pixels_ = pixels::Surface{};
    }
  }
  if (bitmap != nullptr && maskStore_ != nullptr && depth == 32) {
    packedStore_ = MakePacked24(pixels_, &packed24_);
  }
  if (maskStore_ != nullptr) runs_ = pixels::MaskRuns::Make(PixelsFor(24), maskBits_);
  host::unlockPictureDescription(picture);
}

OffscreenImage::OffscreenImage(int16_t widthIn, int16_t heightIn, int16_t depthIn) noexcept
    : width(widthIn), height(heightIn), depth(depthIn > 24 ? 24 : depthIn) {
  bitmap = MakeStore(width, height, depth, &pixels_);
}

OffscreenImage::~OffscreenImage() {
  if (bitmap != nullptr) DeleteObject(bitmap);
  delete[] maskStore_;
  delete[] packedStore_;
}

void OffscreenImage::Scroll(int16_t dh, int16_t dv) noexcept {
  if ((dh == 0 && dv == 0) || pixels_.bits == nullptr) return;
  pixels::Shift(pixels_, dh, dv);
}

// Outside the image, or without a mask, a pixel counts as opaque.
bool OffscreenImage::IsOpaque(int16_t x, int16_t y) const noexcept {
  return !HasMask() || !pixels::MaskBit(maskBits_, x, y);
}

PaintHold* PaintHold::innermost_ = nullptr;

PaintHold::PaintHold(OffscreenImage* image) noexcept : image_(image), outer_(innermost_) {
  innermost_ = this;
}

PaintHold::~PaintHold() {
  innermost_ = outer_;
  if (retired_ && !Holds(image_)) delete image_;
}

bool PaintHold::Holds(const OffscreenImage* image) noexcept {
  for (const PaintHold* h = innermost_; h != nullptr; h = h->outer_) {
    if (h->image_ == image) return true;
  }
  return false;
}

void DestroyImage(OffscreenImage* image) noexcept {
  if (image == nullptr) return;
  bool held = false;
  for (PaintHold* h = PaintHold::innermost_; h != nullptr; h = h->outer_) {
    if (h->image_ == image) {
      h->retired_ = true;
      held = true;
    }
  }
  if (!held) delete image;
}

}  // namespace blitfield
