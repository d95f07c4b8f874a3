#include "reference/offscreen_image.h"

#include <cstring>
#include <new>

#include "hostapi/host_entries.h"
#include "pixels/generic.h"

namespace reference {
namespace {

namespace host = blitfield::host;
using pixels::Rop;
using pixels::Surface;

struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD table[256];
};

// A top-down DIB section, black, with its pixels as a surface; null for an unsupported depth
// or a size without a store.
HBITMAP CreateOffscreenBitmap(int32_t width, int32_t height, int32_t depth, Surface* view) {
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
  if (pixels::DibBytes(width, height, depth) < 0) return nullptr;
  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(depth);
  info.header.biCompression = BI_RGB;
  if (depth == 8) {
    int i = 0;
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b, ++i) {
          info.table[i] = RGBQUAD{static_cast<BYTE>(51 * b), static_cast<BYTE>(51 * g),
                                  static_cast<BYTE>(51 * r), 0};
        }
      }
    }
  }
  void* rows = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, &rows, nullptr, 0);
  if (bitmap == nullptr || rows == nullptr) return bitmap;
  *view = Surface{static_cast<uint8_t*>(rows), width, height,
                  static_cast<int32_t>(pixels::DibStride(width, depth)), depth};
  return bitmap;
}

// A 1-bit store of the image's size; no bits without memory.
Surface NewMonoSurface(int32_t width, int32_t height) {
  const int64_t bytes = pixels::DibBytes(width, height, 1);
  if (bytes < 0) return Surface{};
  uint8_t* bits = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]();
  if (bits == nullptr) return Surface{};
  return Surface{bits, width, height, static_cast<int32_t>(pixels::DibStride(width, 1)), 1};
}

void DrawInto(HostRef picture, HBITMAP bitmap, int32_t width, int32_t height) {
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
  GdiFlush();
#endif
}

}  // namespace

OffscreenImage::OffscreenImage(HostRef picture, int16_t depthIn, uint8_t maskedIn) noexcept
    : depth(depthIn), masked(maskedIn != 0 ? 1 : 0) {
  if (picture == nullptr) return;
  int32_t description[zuno::kDescriptionWords] = {};
  host::lockPictureDescription(picture, description);
  width = description[zuno::kDescriptionWidth];
  height = description[zuno::kDescriptionHeight];
  bitmap = CreateOffscreenBitmap(width, height, depth, &store);
  if (bitmap != nullptr) {
    // MEND(exact colours): below 24 bits the picture is drawn at 24 bits and converted by the
    // pixel rules; a system's own palette reduction is not the nearest entry everywhere.
    Surface wide;
    HBITMAP temp = depth < 24 ? CreateOffscreenBitmap(width, height, 24, &wide) : nullptr;
    if (temp != nullptr) {
      DrawInto(picture, temp, width, height);
      pixels::GenericBlit(wide, 0, 0, width, height, store, 0, 0, Rop::kSrcCopy);
      DeleteObject(temp);
    } else {
      DrawInto(picture, bitmap, width, height);
    }
  }
  if (bitmap != nullptr && masked != 0) {
    Surface temp = NewMonoSurface(width, height);
    mask = NewMonoSurface(width, height);
    if (temp.bits != nullptr && mask.bits != nullptr) {
      pixels::GenericBlit(store, 0, 0, width, height, temp, 0, 0, Rop::kNotSrcCopy);
      pixels::GenericBlit(store, 0, 0, width, height, mask, 0, 0, Rop::kSrcCopy);
      pixels::GenericBlit(temp, 0, 0, width, height, store, 0, 0, Rop::kSrcAnd);
    } else {
      // MEND(no mask, no pixels): an image whose mask cannot be made shows nothing rather than
      // an opaque frame.
      delete[] mask.bits;
      mask = Surface{};
      DeleteObject(bitmap);
      bitmap = nullptr;
      store = Surface{};
    }
    delete[] temp.bits;
  }
  host::unlockPictureDescription(picture);
}

OffscreenImage::OffscreenImage(int16_t widthIn, int16_t heightIn, int16_t depthIn) noexcept
    : width(widthIn), height(heightIn), depth(depthIn > 24 ? 24 : depthIn) {
  bitmap = CreateOffscreenBitmap(width, height, depth, &store);
}

OffscreenImage::~OffscreenImage() {
  if (bitmap != nullptr) DeleteObject(bitmap);
  delete[] mask.bits;
}

// The pixels move as bytes: source and destination share one format, so a shift is a move of
// whole rows, taken in the order that reads every row before it is overwritten.
void OffscreenImage::Scroll(int16_t dh, int16_t dv) noexcept {
  if ((dh == 0 && dv == 0) || store.bits == nullptr) return;
  const int32_t w = width - (dh < 0 ? -dh : dh), h = height - (dv < 0 ? -dv : dv);
  if (w <= 0 || h <= 0) return;
  const int32_t bytes = store.depth / 8;
  const int32_t sLeft = dh < 0 ? -dh : 0, dLeft = dh > 0 ? dh : 0;
  const int32_t sTop = dv < 0 ? -dv : 0, dTop = dv > 0 ? dv : 0;
  for (int32_t k = 0; k < h; ++k) {
    const int32_t row = dv > 0 ? h - 1 - k : k;
    uint8_t* to = store.bits + int64_t{dTop + row} * store.stride + int64_t{dLeft} * bytes;
    const uint8_t* from = store.bits + int64_t{sTop + row} * store.stride + int64_t{sLeft} * bytes;
    std::memmove(to, from, static_cast<size_t>(w) * static_cast<size_t>(bytes));
  }
}

// Outside the mask, and without one, a pixel counts as opaque.
bool OffscreenImage::IsOpaque(int16_t x, int16_t y) const noexcept {
  if (masked == 0 || mask.bits == nullptr) return true;
  if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return true;
  const uint8_t byte = mask.bits[int64_t{y} * mask.stride + x / 8];
  return ((byte >> (7 - x % 8)) & 1) == 0;
}

}  // namespace reference
