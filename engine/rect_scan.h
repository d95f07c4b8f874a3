// LastMayOverlap: the highest of a run of partner records, read now, whose rectangle may meet a
// given one (not apart: touching counts, as in the pair test's first step). The arithmetic is
// modulo 2^32: a partner whose rectangle is not apart always passes, as its differences from
// the given rectangle are small; one that passes may still be apart, so the caller tests each
// exactly and asks again below it.
#pragma once

#include <cstdint>

#include "engine/sprite_data.h"

namespace blitfield {

// The place of the highest partner in [0, count) that may meet the rectangle at (x, y) of
// width by height, or -1 when none does. `size` holds width and height of each, in pairs.
int64_t LastMayOverlap(const SpriteData* const* record, const int32_t* size, uint32_t count,
                       int32_t x, int32_t y, int32_t width, int32_t height) noexcept;

// LastMayOverlap for partners that all have one size, bw by bh.
int64_t LastMayOverlapSame(const SpriteData* const* record, uint32_t count, int32_t x, int32_t y,
                           int32_t width, int32_t height, int32_t bw, int32_t bh) noexcept;

}  // namespace blitfield
