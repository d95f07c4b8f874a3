// ComposeFrame, the entry point of frame composition: per-sprite change detection, background
// restores, the overlap cascade, drawing back to front and the screen update (engine/README.md
// maps the files it runs through).
//
// Positions are world coordinates; screen = world - scroll.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// One composition and screen update; requires field->frameBuffer.
void ComposeFrame(BlitfieldState* field) noexcept;

}  // namespace blitfield
