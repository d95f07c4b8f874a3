/*
 * Copies a drawing surface into a Picture of 0xRRGGBB values, row by row without padding, and
 * draws outlines on it. FromSurface makes the picture; Outline draws through Set, which does the
 * clipping.
 */
#include "picture.h"

#include <cstddef>

namespace demo {

// Points outside are ignored, so callers need not clip.
void Picture::Set(int32_t x, int32_t y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  pixels[static_cast<size_t>(int64_t{y} * width + x)] = rgb;
}

// Draws nested rings inwards: a 10 x 10 rectangle at 0 with thickness 3 gets rings 0 to 9, 1 to 8
// and 2 to 7. It stops once a ring would be empty.
void Picture::Outline(const Rect& r, int32_t thickness, uint32_t rgb) {
  for (int32_t t = 0; t < thickness; ++t) {
    const int64_t x0 = int64_t{r.x} + t, y0 = int64_t{r.y} + t;
    const int64_t x1 = int64_t{r.x} + r.w - 1 - t, y1 = int64_t{r.y} + r.h - 1 - t;
    if (x0 > x1 || y0 > y1) return;
    for (int64_t x = x0; x <= x1; ++x) {
      Set(static_cast<int32_t>(x), static_cast<int32_t>(y0), rgb);
      Set(static_cast<int32_t>(x), static_cast<int32_t>(y1), rgb);
    }
    for (int64_t y = y0; y <= y1; ++y) {
      Set(static_cast<int32_t>(x0), static_cast<int32_t>(y), rgb);
      Set(static_cast<int32_t>(x1), static_cast<int32_t>(y), rgb);
    }
  }
}

Picture FromSurface(const pixels::Surface& surface) {
  Picture p;
  // An unusable surface gives an empty picture.
  if (surface.bits == nullptr || surface.width <= 0 || surface.height <= 0) return p;
  p.width = surface.width;
  p.height = surface.height;
  p.pixels.resize(static_cast<size_t>(int64_t{p.width} * p.height));
  if (surface.depth == 32) {  // blue, green, red, unused: the low three bytes are the colour
    for (int32_t y = 0; y < p.height; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(surface.bits + int64_t{y} * surface.stride);
      for (int32_t x = 0; x < p.width; ++x) {
        p.pixels[static_cast<size_t>(int64_t{y} * p.width + x)] = row[x] & 0xFFFFFF;
      }
    }
    return p;
  }
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      p.pixels[static_cast<size_t>(int64_t{y} * p.width + x)] =
          Pack(pixels::ReadColour(surface, x, y));
    }
  }
  return p;
}

}  // namespace demo
