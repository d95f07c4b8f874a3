// A checksum of the colours in a rectangle of a surface, for the trace's record of what a window
// shows. At depth 32 the fourth byte of each pixel is not a colour and is left out.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"

namespace zuno {

struct Region {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;  // exclusive
  int32_t bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// The smallest region holding both.
Region Union(const Region& a, const Region& b);
// `r` clipped to the surface's rectangle.
Region Clip(const Region& r, int32_t width, int32_t height);

// Of the pixels of `r`, which lies inside the surface.
uint64_t RegionChecksum(const pixels::Surface& surface, const Region& r);

}  // namespace zuno
