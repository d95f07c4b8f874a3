// Drawing one sprite into the frame buffer (pass 6 of a composition).
#pragma once

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield {

// Draws the sprite (when visible and it has an image), marks its cells and records where it was
// drawn; its `changed` flag is clear afterwards. Without `copy` all of that but the pixels: for
// a sprite whose pixels the later draws of the same pass cover wholly.
void DrawSprite(BlitfieldState* field, SpriteData* sprite, bool copy = true) noexcept;

}  // namespace blitfield
