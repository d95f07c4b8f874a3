// The dirty grid: one byte per 128 x 128-pixel cell of the view, 1 when the cell must be copied
// to the screen.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

inline constexpr int32_t kCellSize = 128;
inline constexpr int kCellShift = 7;  // kCellSize = 1 << kCellShift

// Marks every cell from the one holding (x, y) to the one holding (x + w, y + h), the pixel just
// beyond the rectangle, clipped to the grid. A rectangle ending at or left of / above the view's
// origin marks nothing. Screen coordinates; 64-bit so that callers can pass world - scroll
// without wrapping. Does nothing without a grid. Inline after MarkCellRange: every draw and
// restore marks, and out of line on 32-bit x86 the four 64-bit values would go on the stack.
inline void MarkCells(BlitfieldState* field, int64_t x, int64_t y, int64_t w, int64_t h) noexcept;

// MarkCells on a grid of columns x rows cells at `cells` (not null), for the loops that mark
// many rectangles. >> on a negative value rounds down, so it is the floor of a division by the
// cell size.
inline void MarkCellRange(uint8_t* cells, int64_t columns, int64_t rows, int64_t x, int64_t y,
                          int64_t w, int64_t h) noexcept {
  if (x + w <= 0 || y + h <= 0) return;
  const int64_t c0 = std::max<int64_t>(0, x >> kCellShift);
  const int64_t c1 = std::min<int64_t>((x + w) >> kCellShift, columns - 1);
  const int64_t r0 = std::max<int64_t>(0, y >> kCellShift);
  const int64_t r1 = std::min<int64_t>((y + h) >> kCellShift, rows - 1);
  if (c0 > c1 || r0 > r1) return;
  if (c1 - c0 <= 1 && r1 - r0 <= 1) {
    // At most 2 x 2 cells, as a rectangle no larger than a cell always is: its corners.
    uint8_t* top = cells + r0 * columns;
    uint8_t* bottom = cells + r1 * columns;
    top[c0] = top[c1] = bottom[c0] = bottom[c1] = 1;
    return;
  }
  for (int64_t r = r0; r <= r1; ++r)
    std::fill(cells + r * columns + c0, cells + r * columns + c1 + 1, 1);
}

inline void MarkCells(BlitfieldState* field, int64_t x, int64_t y, int64_t w, int64_t h) noexcept {
  if (field->gridCells == nullptr) return;
  MarkCellRange(field->gridCells, field->gridColumns, field->gridRows, x, y, w, h);
}

// Copies the dirty cells of the frame buffer to the screen (all of it in one copy when every
// cell is dirty or there is no grid) and clears them.
void UpdateScreen(BlitfieldState* field) noexcept;

}  // namespace blitfield
