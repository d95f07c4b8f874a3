// SpriteIndex storage: every array grows to the same room, and `capacity` says what all have.
#include "engine/sprite_index.h"

namespace blitfield {

bool SpriteIndex::Reserve(uint32_t n) noexcept {
  if (n <= capacity) return true;
  bool ok = boxes.Reserve(n) && present.Reserve(n) && boxes2.Reserve(n) && found.Reserve(n) &&
            priority.Reserve(n) && flags.Reserve(n) && images.Reserve(n);
  for (ScratchArray<uint32_t>& list : lists) ok = ok && list.Reserve(n);
  if (!ok) return false;
  capacity = n;
  return true;
}

}  // namespace blitfield
