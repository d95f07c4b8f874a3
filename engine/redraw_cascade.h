// The overlap cascade: a sprite that is drawn again drags along every visible sprite of higher
// priority whose current rectangle overlaps it, and the sprites that overlap those, so that
// what lay above it ends up above it again.
//
// The work list lives in the sprites' own `marked` bytes: while a cascade runs, a sprite that is
// to be drawn but whose overlapping sprites have not been looked at yet holds kMarkPending. Each
// marked sprite is looked at exactly once, so the marked set is the closure of its seeds
// whatever the order, no memory is needed, and no recursion can run deep. Every cascade ends
// with all its sprites at kMarkDone.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield {

inline constexpr uint8_t kMarkDone = 1;
inline constexpr uint8_t kMarkPending = 2;

// Marks `sprite` for drawing and, depth first, every visible unmarked sprite of higher priority
// whose current rectangle overlaps it.
void MarkForRedraw(BlitfieldState* field, SpriteData* sprite) noexcept;

// Looks at every sprite that holds kMarkPending (`pending` of them) and, through them, at every
// sprite they drag along, until none is pending.
void DrainCascade(BlitfieldState* field, uint32_t pending) noexcept;

}  // namespace blitfield
