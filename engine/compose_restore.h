// Pass 5 of the composition by place: the background back under the places that sprites leave,
// their union copied once when they overlap much.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

struct WorldRect;

// Pass 5 for the sprites whose drawn places (world rectangles) are boxes[list[0, count)], each
// of them on the view of a field that can restore (CanRestore): every frame-buffer pixel inside
// one of them becomes its background, each copied once when they overlap much. Marks no cell.
void RestorePlaces(BlitfieldState* field, const WorldRect* boxes, const uint32_t* list,
                   uint32_t count) noexcept;

}  // namespace blitfield
