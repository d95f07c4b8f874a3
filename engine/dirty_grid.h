// The dirty grid: one byte per 128 x 128-pixel cell of the view, 1 when the cell must be copied
// to the screen.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

inline constexpr int32_t kCellSize = 128;

// Marks every cell from the one holding (x, y) to the one holding (x + w, y + h), the pixel just
// beyond the rectangle, clipped to the grid. A rectangle ending at or left of / above the view's
// origin marks nothing. Screen coordinates; 64-bit so that callers can pass world - scroll
// without wrapping. Does nothing without a grid.
void MarkCells(BlitfieldState* field, int64_t x, int64_t y, int64_t w, int64_t h) noexcept;

// Copies the dirty cells of the frame buffer to the screen (all of it in one copy when every
// cell is dirty or there is no grid) and clears them.
void UpdateScreen(BlitfieldState* field) noexcept;

}  // namespace blitfield
