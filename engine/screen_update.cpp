// The end of every composition: the dirty cells of the frame buffer reach the control's area on
// the screen, all of it in one copy when every cell changed.
#include <algorithm>
#include <cstdint>

#include "engine/dirty_grid.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "hostapi/host_entries.h"

namespace blitfield {

namespace {

bool AllDirty(const BlitfieldState* field) noexcept {
  if (field->gridCells == nullptr) return true;
  const int64_t cells = int64_t{field->gridRows} * field->gridColumns;
  for (int64_t i = 0; i < cells; ++i) {
    if (field->gridCells[i] == 0) return false;
  }
  return true;
}

void CleanAll(BlitfieldState* field) noexcept {
  if (field->gridCells == nullptr) return;
  const int64_t cells = int64_t{field->gridRows} * field->gridColumns;
  std::fill(field->gridCells, field->gridCells + cells, uint8_t{0});
}

// Each dirty cell, row by row from the top and each row from the left, clipped to the
// control's size; the cell is clean afterwards. A cell wholly beyond the control (it shrank
// since the last build) copies nothing.
void CopyDirtyCells(BlitfieldState* field, int32_t width, int32_t height) noexcept {
  const Blitter* blitter = field->blitter;
  for (int32_t r = 0; r < field->gridRows; ++r) {
    uint8_t* row = field->gridCells + int64_t{r} * field->gridColumns;
    const int32_t y = r * kCellSize;
    const int32_t ch = std::min(kCellSize, height - y);
    for (int32_t c = 0; c < field->gridColumns; ++c) {
      if (row[c] == 0) continue;
      const int32_t x = c * kCellSize;
      const int32_t cw = std::min(kCellSize, width - x);
      if (cw > 0 && ch > 0) {
        blitter->CopyToScreen(field->frameBuffer, x, y, cw, ch, field->screen, x, y);
      }
      row[c] = 0;
    }
  }
}

}  // namespace

void UpdateScreen(BlitfieldState* field) noexcept {
  if (field == nullptr || field->frameBuffer == nullptr || field->blitter == nullptr) return;
  HostRect bounds{};
  host::GetControlBounds(field->instance, &bounds);
  const int32_t width = int32_t{bounds.right} - bounds.left;
  const int32_t height = int32_t{bounds.bottom} - bounds.top;
  // With no area to show (or none reported), nothing reaches the screen and the dirty cells stay
  // dirty for the next update.
  if (width <= 0 || height <= 0) return;
  if (AllDirty(field)) {
    field->blitter->CopyToScreen(field->frameBuffer, 0, 0, width, height, field->screen, 0, 0);
    CleanAll(field);
    return;
  }
  CopyDirtyCells(field, width, height);
}

}  // namespace blitfield
