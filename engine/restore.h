// The background back into the frame buffer: under any rectangle of the view, and under the
// place where a sprite was last drawn.
#pragma once

#include <cstdint>

#include "engine/blitfield.h"
#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield {

// A rectangle of the view in screen coordinates: x0 <= x < x1, y0 <= y < y1.
struct ViewRect {
  int64_t x0, y0, x1, y1;
};

class BlockCopy;

// There are a frame buffer, a tile buffer and a blitter to restore with.
inline bool CanRestore(const BlitfieldState* field) noexcept {
  return HasBuffers(field) && field->blitter != nullptr;
}

// The frame-buffer pixels inside `rect`, clipped to the frame buffer, become their background
// from the tile buffer. Requires what CanRestore looks for. Marks no cell.
void CopyBackground(const BlitfieldState* field, const ViewRect& rect) noexcept;

// The copy of the background of view (x, y) to frame-buffer (x, y), for many restores in a row
// while neither buffer changes. Requires what CanRestore looks for.
BlockCopy BackgroundCopy(const BlitfieldState* field) noexcept;

// CopyBackground through `copy`, made by BackgroundCopy for this field.
void CopyBackground(const BlitfieldState* field, const BlockCopy& copy,
                    const ViewRect& rect) noexcept;

// Copies the background under the sprite's drawn rectangle back into the frame buffer and marks
// its cells, when that rectangle is on the view and the field can restore.
void RestoreBackground(BlitfieldState* field, const SpriteData* sprite) noexcept;

}  // namespace blitfield
