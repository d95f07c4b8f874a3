// Rectangle overlap tests between two sprites. Computed in 64 bits: identical to the 16-bit
// results wherever positions and sums fit in 16 bits, and still right beyond (a sprite across
// world x = 32768 overlaps what lies next to it).
#include "engine/overlap.h"

#include <cstdint>

#include "gfx/offscreen_image.h"

namespace blitfield {

namespace {

struct Rect {
  int64_t left, top, right, bottom;
};

bool Overlap(const Rect& a, const Rect& b) noexcept {
  return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

Rect Current(const SpriteData* s) noexcept {
  return {s->x, s->y, int64_t{s->x} + s->image->width, int64_t{s->y} + s->image->height};
}

Rect Drawn(const SpriteData* s) noexcept {
  return {s->drawnX, s->drawnY, int64_t{s->drawnX} + s->drawnWidth,
          int64_t{s->drawnY} + s->drawnHeight};
}

}  // namespace

bool OverlapsNow(const SpriteData* a, const SpriteData* b) noexcept {
  if (a->image == nullptr || b->image == nullptr) return false;
  return Overlap(Current(a), Current(b));
}

bool OverlapsDrawn(const SpriteData* a, const SpriteData* b) noexcept {
  return Overlap(Drawn(a), Drawn(b));
}

}  // namespace blitfield
