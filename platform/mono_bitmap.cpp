// CreateBitmap for monochrome bitmaps: one plane of one bit per pixel, rows padded to whole
// 16-bit words, 0 black and 1 white. Other plane and bit counts are not made here, and neither
// is a bitmap of zero width or height (Windows hands out its stock 1 x 1 bitmap for those).
#include <cstring>

#include "platform/gdi_objects.h"

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (planes != 1 || bitCount != 1) return nullptr;
  if (width < 1 || height < 1 || width > pixels::kMaxSide || height > pixels::kMaxSide) {
    return nullptr;
  }
  const int64_t stride = (int64_t{width} + 15) / 16 * 2;
  uint8_t* store = nullptr;
  HBITMAP bitmap = standin::AddBitmap(width, height, stride, 1, &store);
  if (bitmap != nullptr && bits != nullptr) {
    std::memcpy(store, bits, static_cast<size_t>(stride * height));
  }
  return bitmap;
}
