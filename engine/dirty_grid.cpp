// The dirty grid: marking the cells that a change on the view touches.
#include "engine/dirty_grid.h"

#include <algorithm>
#include <cstdint>

namespace blitfield {

namespace {

int64_t FloorCell(int64_t v) noexcept {
  return v >= 0 ? v / kCellSize : -((-v + kCellSize - 1) / kCellSize);
}

}  // namespace

void MarkCells(BlitfieldState* field, int64_t x, int64_t y, int64_t w, int64_t h) noexcept {
  if (field->gridCells == nullptr) return;
  if (x + w <= 0 || y + h <= 0) return;
  // The last cell is the one holding the pixel just beyond the rectangle.
  const int64_t c0 = std::max<int64_t>(0, FloorCell(x));
  const int64_t c1 = std::min<int64_t>(FloorCell(x + w), int64_t{field->gridColumns} - 1);
  const int64_t r0 = std::max<int64_t>(0, FloorCell(y));
  const int64_t r1 = std::min<int64_t>(FloorCell(y + h), int64_t{field->gridRows} - 1);
  for (int64_t r = r0; r <= r1; ++r) {
    uint8_t* row = field->gridCells + r * field->gridColumns;
    for (int64_t c = c0; c <= c1; ++c) row[c] = 1;
  }
}

}  // namespace blitfield
