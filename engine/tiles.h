// The tile layer: an unbounded world of 64 x 64 tiles behind the sprites, held around the view
// in the tile buffer, painted from the backdrop and the program's PaintTile handler.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

inline constexpr int32_t kTileSize = 64;

// Paints every tile that touches the closed tile-buffer rectangle bx..bx+w, by..by+h: the
// backdrop, then one PaintTile event per tile, row by row. Returns false when a handler rebuilt
// or closed the field meanwhile: the tile buffer painted is gone, and the caller must re-read
// the field's buffers (which the rebuild already painted) before going on.
bool PaintTiles(BlitfieldState* field, int32_t bx, int32_t by, int32_t w, int32_t h) noexcept;

// Every tile of the tile buffer (one column and row beyond, as the rectangle is closed).
bool PaintAllTiles(BlitfieldState* field) noexcept;

}  // namespace blitfield
