// MayOverlap: which of a run of partner records, read now, have rectangles that may meet a
// given one (not apart: touching counts, as in the pair test's first step). The arithmetic is
// modulo 2^32: a partner whose rectangle is not apart always passes, as its differences from
// the given rectangle are small; one that passes may still be apart, so the caller tests each
// exactly. Bit t of the result stands for partner t of the run.
#pragma once

#include <cstdint>

#include "engine/sprite_data.h"

namespace blitfield {

// At most 32 partners; `size` holds width and height of each, in pairs.
uint32_t MayOverlap(const SpriteData* const* record, const int32_t* size, uint32_t count, int32_t x,
                    int32_t y, int32_t width, int32_t height) noexcept;

}  // namespace blitfield
