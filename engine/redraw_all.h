// RedrawAll: the answer to the host's redraw request.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// CheckBounds, a build when there is still no frame buffer, then the whole frame buffer to the
// screen. Composes nothing and leaves the dirty cells as they are.
void RedrawAll(BlitfieldState* field) noexcept;

}  // namespace blitfield
