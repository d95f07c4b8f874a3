// PassIndex: what the collision pass keeps from pass to pass to find the sprites near each
// other: the snapshot's rectangles as last read, which of them take part, the grid over them and
// room for one turn's candidates. Its storage grows only for a larger set than ever.
#pragma once

#include <cstdint>

#include "engine/sprite_grid.h"

namespace blitfield {

struct PassIndex {
  PassIndex() = default;
  ~PassIndex();
  PassIndex(const PassIndex&) = delete;
  PassIndex& operator=(const PassIndex&) = delete;

  // Room for n entries; false without memory.
  bool Reserve(uint32_t n) noexcept;

  SpriteGrid grid;
  GridBox* boxes = nullptr;
  uint8_t* present = nullptr;
  uint32_t* found = nullptr;
  uint32_t capacity = 0;
};

}  // namespace blitfield
