// Sprite operations used inside the engine. The published hooks and accessors of the Sprite
// class (plugin/published.h) are thin shells around these.
#pragma once

#include <cstdint>

#include "engine/sprite_data.h"
#include "hostapi/host_interface.h"

namespace blitfield {

// Start values of a new record inside `instance` (the host zero-filled it).
void ConstructSprite(SpriteData* sprite, HostRef instance) noexcept;

// Shows `picture` (may be null): takes the new use first, returns the old image to the owner's
// cache, drops the old picture, acquires the new image when attached, sets `changed`.
void SetPicture(SpriteData* sprite, HostRef picture) noexcept;

// The Close method: detaches the sprite from its owner and drops its picture, keeping the
// instance alive across the detach.
void CloseSprite(SpriteData* sprite) noexcept;

// World and screen positions differ by the owner's scroll position. The results wrap to 32 bits
// on overflow, as the host's Integer does.
int32_t ScreenX(const SpriteData* sprite) noexcept;
int32_t ScreenY(const SpriteData* sprite) noexcept;
void SetScreenX(SpriteData* sprite, int32_t value) noexcept;
void SetScreenY(SpriteData* sprite, int32_t value) noexcept;

// Property setters that notify the owner.
void SetPriority(SpriteData* sprite, int32_t value) noexcept;
void SetGroup(SpriteData* sprite, int32_t value) noexcept;

}  // namespace blitfield
