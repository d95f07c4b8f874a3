// Passes 1 to 6 of a composition with sprites looked up by place: the same flags, restores,
// draws and marked cells as the plain passes (engine/compose_plain.h), with less work.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

// The passes for a frame buffer of width x height; false, having changed nothing, when there
// is no memory for the scratch (the plain passes must run).
bool ComposeByPlace(BlitfieldState* field, int64_t width, int64_t height) noexcept;

}  // namespace blitfield
