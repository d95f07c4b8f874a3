// The stand-in's GDI objects: bitmaps (DIB sections and monochrome bitmaps), memory device
// contexts and the default bitmap that every new memory DC holds. Shared by the files that
// create bitmaps and by the ones that draw through a DC.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"
#include "platform/win32_subset.h"

namespace standin {

// A new zero-filled bitmap of width x height pixels, rows `stride` bytes apart, registered in
// the handle table. Its store is handed out through `store` when that is not null. Null when
// the store does not fit in memory.
HBITMAP AddBitmap(int32_t width, int32_t height, int64_t stride, int32_t depth,
                  uint8_t** store) noexcept;

// The pixels of the bitmap selected into a live DC, or null for a bad DC. `writable` is false
// for the default bitmap, which is shared by every DC and never drawn into.
const pixels::Surface* SelectedSurface(HDC dc, bool* writable) noexcept;

}  // namespace standin
