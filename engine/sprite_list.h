// The field's sprite list: attached sprites in ascending Priority order, which is the drawing
// order (back to front). The field holds one use of each attached sprite's instance.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield {

// Puts `sprite` on `field` after every sprite of its priority, moving it off its old field
// first. Does nothing when it is already on `field`, when the field is closed, or when the
// list cannot grow (the sprite then stays free).
void AttachSprite(BlitfieldState* field, SpriteData* sprite) noexcept;

// Takes `sprite` off `field`: restores the background under its last drawn place (when the
// buffers exist), flags the sprites it uncovers, returns its image, leaves the collision set,
// leaves the list and drops the list's use of the instance.
void DetachSprite(BlitfieldState* field, SpriteData* sprite) noexcept;

// Moves `sprite` to its place in the priority order; never passes a sprite of equal priority.
void ReorderSprite(BlitfieldState* field, SpriteData* sprite) noexcept;

// The list, in drawing order.
inline uint32_t SpriteCount(const BlitfieldState* field) noexcept {
  return field->sprites.count;
}
inline SpriteData* SpriteAt(const BlitfieldState* field, uint32_t i) noexcept {
  return static_cast<SpriteData*>(field->sprites.items[i]);
}

}  // namespace blitfield
