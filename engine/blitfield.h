// The field's own operations: building its buffers, and whether it still works at all.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// (Re)makes the frame buffer, screen target, tile buffer, backdrop image and dirty grid at the
// control's current size and the field's depth, paints every tile, fills the frame buffer from
// the background and flags the visible sprites for redrawing. Does nothing on a closed field or
// when the field has no Blitter (design time). Any buffer that cannot be made stays null.
void RebuildBuffers(BlitfieldState* field) noexcept;

// False once the close hook has run: from then on nothing is made or attached.
inline bool IsLive(const BlitfieldState* field) noexcept {
  return field->closed == 0;
}

// Both buffers that composition and erasing work on exist.
inline bool HasBuffers(const BlitfieldState* field) noexcept {
  return field->frameBuffer != nullptr && field->tileBuffer != nullptr;
}

}  // namespace blitfield
