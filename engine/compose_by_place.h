// Composition passes 1 to 6 with sprites looked up by place (engine/compose_by_place.cpp).
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

struct SpriteIndex;

// The passes for a frame buffer of width x height; false, having changed nothing, when there
// is no memory for the scratch (the plain passes must run).
bool ComposeByPlace(BlitfieldState* field, int64_t width, int64_t height) noexcept;

// Passes 1 to 6 as plain walks over the list (engine/compose.cpp): the reference, and what runs
// when ComposeByPlace cannot.
void ComposePlain(BlitfieldState* field, int64_t width, int64_t height) noexcept;

// The scratch shared by all compositions, with room for n sprites, or null without memory.
SpriteIndex* ComposeScratch(uint32_t n) noexcept;

}  // namespace blitfield
