// The change count behind SpriteEpoch. Everything runs on the host's UI thread.
#include "engine/sprite_epoch.h"

namespace blitfield {

namespace {
uint64_t epoch = 0;
}  // namespace

uint64_t SpriteEpoch() noexcept {
  return epoch;
}

void NoteSpriteChange() noexcept {
  ++epoch;
}

}  // namespace blitfield
