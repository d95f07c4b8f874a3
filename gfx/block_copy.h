// BlockCopy: many rectangles of one image copied into another, each to the same place less a
// fixed offset, as the restores of a composition copy from the tile buffer into the frame
// buffer. What Blitter::Copy checks and picks for every copy (both stores usable and apart, of
// one format, no mask, the row kernel) is settled once; the copies that cannot go that way go
// through Blitter::Copy. Either way each copy gives the pixels Blitter::Copy gives.
#pragma once

#include <cstdint>

#include "pixels/copy_rows.h"
#include "pixels/pixels.h"

namespace blitfield {

class Blitter;
class OffscreenImage;

class BlockCopy {
 public:
  // Copies into dest, each from source at the destination position plus (offsetX, offsetY).
  BlockCopy(const Blitter* blitter, const OffscreenImage* source, int32_t offsetX, int32_t offsetY,
            OffscreenImage* dest) noexcept;

  // The w x h rectangle at (x, y) of dest, as
  // blitter->Copy(source, x + offsetX, y + offsetY, w, h, dest, x, y) with those sums in 32 bits.
  void Copy(int32_t x, int32_t y, int32_t w, int32_t h) const noexcept;

 private:
  const Blitter* blitter_;
  const OffscreenImage* source_;
  OffscreenImage* dest_;
  int32_t offsetX_, offsetY_;
  pixels::Surface from_, to_;
  pixels::CopyRowsFn rows_ = nullptr;  // null: every copy through the blitter
};

}  // namespace blitfield
