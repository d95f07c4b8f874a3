// Rectangle overlap tests between two sprites. Computed in 64 bits: identical to the 16-bit
// results wherever positions and sums fit in 16 bits, and still right beyond (a sprite across
// world x = 32768 overlaps what lies next to it).
#include "engine/overlap.h"

namespace blitfield {

bool OverlapsNow(const SpriteData* a, const SpriteData* b) noexcept {
  if (a->image == nullptr || b->image == nullptr) return false;
  return Overlap(CurrentPlace(a), CurrentPlace(b));
}

}  // namespace blitfield
