// The two rules on a sprite's place that every way of composing applies: whether a rectangle is
// on the view, and whether a sprite moved or changed size since it was drawn.
#pragma once

#include <cstdint>

#include "engine/sprite_data.h"

namespace blitfield {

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
