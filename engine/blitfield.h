// Whether a field still works at all, and whether it has what composition works on.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// False once the close hook has run: from then on nothing is made or attached.
inline bool IsLive(const BlitfieldState* field) noexcept {
  return field->closed == 0;
}

// Both buffers that composition and erasing work on exist.
inline bool HasBuffers(const BlitfieldState* field) noexcept {
  return field->frameBuffer != nullptr && field->tileBuffer != nullptr;
}

}  // namespace blitfield
