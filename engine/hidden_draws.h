// Draws of a crowded frame that change no pixel of it: sprites whose every pixel the sprites
// drawn after them overwrite with opaque pixels of their own.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

struct SpriteIndex;

// Sets `hidden` in ix->flags for each sprite of order[0, count) (of 0 to count - 1 when order
// is null), drawn in that order onto the frame buffer, that carries all the bits of `drawn`
// (pass 6 copies its image, ix->images, to its current place, ix->boxes2) and whose copy the
// later such copies cover wholly with opaque pixels: an opaque pixel replaces what lay under it, so
// leaving out the hidden copies leaves the same frame. Only on a 24-bit frame buffer, where a
// masked copy keeps the pixels under its transparent ones, and only when the copies add up to
// several frames' area; otherwise, and without memory, it sets nothing.
void FindHiddenDraws(const BlitfieldState* field, SpriteIndex* ix, const uint32_t* order,
                     uint32_t count, uint8_t drawn, uint8_t hidden) noexcept;

}  // namespace blitfield
