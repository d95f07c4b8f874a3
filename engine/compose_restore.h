// Pass 5 of the composition by place: the background back under the places that sprites leave,
// their union copied once when they overlap much.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

struct WorldRect;

// The drawn places of the sprites that keep their pixels on the frame buffer through a
// composition: boxes[i] for every i < count with (flags[i] & bit) != 0.
struct KeptPlaces {
  const WorldRect* boxes;
  const uint8_t* flags;
  uint8_t bit;
  uint32_t count;
};

// Pass 5 for the sprites whose drawn places (world rectangles) are boxes[list[0, count)], each
// of them on the view of a field that can restore (CanRestore): every frame-buffer pixel inside
// one of them becomes its background, each copied once when they overlap much. While the field's
// tilesShown holds, a cell that the places cover about once over and that no kept place
// touches may become its background whole: its other pixels hold the background already, as
// only the sprites that leave drew there, and every sprite now on it is drawn after this pass.
// Marks no cell.
void RestorePlaces(BlitfieldState* field, const WorldRect* boxes, const uint32_t* list,
                   uint32_t count, const KeptPlaces& kept) noexcept;

}  // namespace blitfield
