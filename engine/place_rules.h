// The rules on a sprite's place that every way of composing applies: its rectangles in the
// world, whether two of them overlap, whether a rectangle is on the view, and whether a sprite
// moved or changed size since it was drawn.
#pragma once

#include <cstdint>

#include "engine/sprite_data.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

// A rectangle of the world: left <= x < right, top <= y < bottom. 64-bit, so that a sprite
// across world x or y = 32768 still has its true extent.
struct WorldRect {
  int64_t left, top, right, bottom;
};

// Shared edges do not overlap.
inline bool Overlap(const WorldRect& a, const WorldRect& b) noexcept {
  return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

// Where the sprite lies now, at its image's size; requires an image.
inline WorldRect CurrentPlace(const SpriteData* s) noexcept {
  return {s->x, s->y, int64_t{s->x} + s->image->width, int64_t{s->y} + s->image->height};
}

// Where the sprite was last drawn.
inline WorldRect DrawnPlace(const SpriteData* s) noexcept {
  return {s->drawnX, s->drawnY, int64_t{s->drawnX} + s->drawnWidth,
          int64_t{s->drawnY} + s->drawnHeight};
}

// The screen rectangle (sx, sy, w, h) lies inside a view of width x height, or touches it from
// the left or above. 64-bit, so that world - scroll neither wraps into view nor overflows.
inline bool OnView(int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t width,
                   int64_t height) noexcept {
  return sx < width && sx + w >= 0 && sy < height && sy + h >= 0;
}

// The sprite's place, with its image of w x h, is not the one it was last drawn at. Without
// branches: the whole-list walks ask it of every sprite.
inline bool MovedSinceDrawn(const SpriteData& s, int64_t w, int64_t h) noexcept {
  return ((s.x ^ s.drawnX) | (s.y ^ s.drawnY) | (w ^ s.drawnWidth) | (h ^ s.drawnHeight)) != 0;
}

}  // namespace blitfield
