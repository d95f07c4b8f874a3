// SpriteIndex: the scratch of the pair loops that look sprites up by place: rectangles as read
// for one build, which of them take part, the grid over them, and room for lists of indices
// (a query's answers, work lists). Its storage grows only for more sprites than ever, so a
// frame allocates nothing once the largest set has been seen.
#pragma once

#include <cstdint>

#include "engine/sprite_grid.h"

namespace blitfield {

class OffscreenImage;

struct SpriteIndex {
  static constexpr int kLists = 4;

  SpriteIndex() = default;
  ~SpriteIndex();
  SpriteIndex(const SpriteIndex&) = delete;
  SpriteIndex& operator=(const SpriteIndex&) = delete;

  // Room for n entries in every array; false without memory (the old storage stays).
  bool Reserve(uint32_t n) noexcept;

  SpriteGrid grid;
  GridBox* boxes = nullptr;  // the first set of rectangles and which are present
  uint8_t* present = nullptr;
  GridBox* boxes2 = nullptr;  // a second set, for a second grid build in the same frame
  uint32_t* found = nullptr;
  int32_t* priority = nullptr;              // per entry, as read for a build
  uint8_t* flags = nullptr;                 // per entry, for the caller's own use
  const OffscreenImage** images = nullptr;  // per entry, as read for a build
  uint32_t* lists[kLists] = {};
  uint32_t capacity = 0;
};

}  // namespace blitfield
