// The dirty grid: marking the cells that a change on the view touches.
#include "engine/dirty_grid.h"

#include <cstdint>

namespace blitfield {

void MarkCells(BlitfieldState* field, int64_t x, int64_t y, int64_t w, int64_t h) noexcept {
  if (field->gridCells == nullptr) return;
  MarkCellRange(field->gridCells, field->gridColumns, field->gridRows, x, y, w, h);
}

}  // namespace blitfield
