// Whether a field's frame buffer still shows the tile buffer wherever no sprite is drawn
// (tilesShown). The host writes ScrollX and ScrollY straight into the record, unseen, and a
// frame composed after such a write puts its sprites at other places than the earlier frames
// did, so tilesShown holds only while the scroll is the one at which the frame buffer was
// filled from the tile buffer. That scroll is kept here, out of the record, whose layout is
// fixed.
#pragma once

#include "engine/blitfield_state.h"

namespace blitfield {

// The frame buffer was just filled from the tile buffer at the field's scroll: tilesShown = 1.
void NoteTilesShown(BlitfieldState* field) noexcept;

// Clears tilesShown when the scroll has changed since NoteTilesShown, or when that scroll is no
// longer known (more fields than the slots were filled since). Called before every composition.
void CheckTilesShown(BlitfieldState* field) noexcept;

}  // namespace blitfield
