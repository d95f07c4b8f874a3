// Rectangle overlap tests between two sprites. Computed in 64 bits, so they give the 16-bit
// results wherever the values fit in 16 bits and stay correct beyond. Shared edges do not
// overlap.
#pragma once

#include "engine/place_rules.h"
#include "engine/sprite_data.h"

namespace blitfield {

// Current rectangles (x, y, image size); false when either sprite has no image.
bool OverlapsNow(const SpriteData* a, const SpriteData* b) noexcept;

// Drawn rectangles (drawnX, drawnY, drawnWidth, drawnHeight). Inline: detaching a sprite asks
// it of every other one, and on 32-bit x86 the call would cost more than the test.
inline bool OverlapsDrawn(const SpriteData* a, const SpriteData* b) noexcept {
  return Overlap(DrawnPlace(a), DrawnPlace(b));
}

}  // namespace blitfield
