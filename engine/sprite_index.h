// SpriteIndex: the scratch of the pair loops that look sprites up by place: rectangles as read
// for one build, which of them take part, the grid over them, and room for lists of indices
// (a query's answers, work lists). Its storage grows only for more sprites than ever, so a
// frame allocates nothing once the largest set has been seen.
#pragma once

#include <cstdint>

#include "engine/scratch_array.h"
#include "engine/sprite_grid.h"

namespace blitfield {

class OffscreenImage;

struct SpriteIndex {
  static constexpr int kLists = 4;

  // Room for n entries in every array, their contents unspecified once it grows. Without
  // memory false, and `capacity` stays: some arrays may have grown (and lost their contents),
  // but every one still has room for `capacity` entries.
  bool Reserve(uint32_t n) noexcept;

  SpriteGrid grid;
  GrowingGrid marks;              // for a sweep that adds what it marks
  ScratchArray<WorldRect> boxes;  // the first set of rectangles and which are present
  ScratchArray<uint8_t> present;
  ScratchArray<WorldRect> boxes2;  // a second set, for a second grid build in the same frame
  ScratchArray<uint32_t> found;
  ScratchArray<int32_t> priority;              // per entry, as read for a build
  ScratchArray<uint8_t> flags;                 // per entry, for the caller's own use
  ScratchArray<const OffscreenImage*> images;  // per entry, as read for a build
  ScratchArray<uint32_t> lists[kLists];
  uint32_t capacity = 0;
};

}  // namespace blitfield
