// Drawing one sprite into the frame buffer (pass 6 of a composition).
#pragma once

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield {

// Draws the sprite (when visible and it has an image), marks its cells and records where it was
// drawn; its `changed` flag is clear afterwards.
void DrawSprite(BlitfieldState* field, SpriteData* sprite) noexcept;

}  // namespace blitfield
