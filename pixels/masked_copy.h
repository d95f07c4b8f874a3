// The masked copy that every sprite draw makes, taken inline where it can go straight to a row
// kernel: the copy lies wholly inside the source, its mask and the destination, the stores lie
// apart and one kernel takes the source's format onto the destination's. Then the rows, offsets
// and pointers are found in pointer-sized arithmetic (each lies inside its store), with no call
// that passes the copy's ten values on and no clipped rectangle in memory. Any other copy goes
// to BlitMasked. The same bytes either way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixels/copy_rect.h"
#include "pixels/fast_rows.h"
#include "pixels/pixels.h"

namespace pixels {

// Whether [from, from + size) lies inside [0, extent), in 32-bit compares none of which wraps.
inline bool SpanInside(int32_t from, int32_t size, int32_t extent) {
  return from >= 0 && from < extent && size > 0 && size <= extent - from;
}

// Row y of a usable store, y inside it.
inline uint8_t* RowInside(const Surface& s, int32_t y) {
  return s.bits + static_cast<intptr_t>(y) * s.stride;
}

// BlitMasked, inline in the usual case (always: that is the point of it).
__attribute__((always_inline)) inline void MaskedCopy(const Surface& src, const Surface& mask,
                                                      int32_t sx, int32_t sy, int32_t w, int32_t h,
                                                      const Surface& dst, int32_t dx, int32_t dy) {
  if (!kGenericPixels && IsUsable(src) && IsUsable(mask) && mask.depth == 1 && IsUsable(dst) &&
      SpanInside(sx, w, std::min(src.width, mask.width)) && SpanInside(dx, w, dst.width) &&
      SpanInside(sy, h, std::min(src.height, mask.height)) && SpanInside(dy, h, dst.height) &&
      StoresApart(src, dst) && StoresApart(mask, dst)) {
    if (const MaskedRowFn direct = MaskedPath(src.depth, dst.depth); direct != nullptr) {
      direct(MaskedSpans{RowInside(src, sy), src.stride, sx, RowInside(mask, sy), mask.stride, sx,
                         RowInside(dst, dy), dst.stride, dx, w, h});
      return;
    }
  }
  BlitMasked(src, mask, sx, sy, w, h, dst, dx, dy);
}

}  // namespace pixels
