// SpriteEpoch: a count of the changes made through the library to any sprite's group, image or
// field. The host writes X and Y straight into the records, unseen; everything else that the
// collision pass packs from the records changes only here, so a pass that finds the count
// unchanged after a handler call knows that what it packed still holds.
#pragma once

#include <cstdint>

namespace blitfield {

uint64_t SpriteEpoch() noexcept;
void NoteSpriteChange() noexcept;

}  // namespace blitfield
