// The two primitives beneath the images: making a pixel store and copying a rectangle between
// two bitmaps with a raster operation through device contexts.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace blitfield {

// A top-down DIB section of width x height at depth (8, 16, 24 or 32; 8 with the colour cube),
// or null. Reports the first row and the stride (the stride only for supported depths). Sizes
// that do not fit (beyond 32767 per side or the address space) give null.
HBITMAP CreateOffscreenBitmap(int32_t width, int32_t height, int32_t depth, void** rowsOut,
                              int32_t* strideOut) noexcept;

// BitBlt from `source` to `dest` through two memory device contexts.
void BlitBitmaps(HBITMAP source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                 HBITMAP dest, int32_t destX, int32_t destY, DWORD rop) noexcept;

}  // namespace blitfield
