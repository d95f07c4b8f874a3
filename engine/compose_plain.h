// Passes 1 to 6 of a composition as plain walks over the sprite list: the reference that the
// passes by place (engine/compose_by_place.h) must equal, and what runs when those cannot.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

// The passes for a frame buffer of width x height.
void ComposePlain(BlitfieldState* field, int64_t width, int64_t height) noexcept;

}  // namespace blitfield
