// Building a field's buffers.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// (Re)makes the frame buffer, screen target, tile buffer, backdrop image and dirty grid at the
// control's current size and the field's depth, paints every tile, fills the frame buffer from
// the background and flags the visible sprites for redrawing. Does nothing on a closed field or
// when the field has no Blitter (design time). Any buffer that cannot be made stays null.
void RebuildBuffers(BlitfieldState* field) noexcept;

}  // namespace blitfield
