// The frame loop's steps, shared by Run and Update.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// Refreshes the key map and raises NextFrame.
void FrameStep(BlitfieldState* field) noexcept;

// Rebuilds the buffers unless the frame buffer has exactly the control's size.
void CheckBounds(BlitfieldState* field) noexcept;

// Runs the collision pass with the Collision handler, when the field has a collision set.
void CheckCollisions(BlitfieldState* field) noexcept;

}  // namespace blitfield
