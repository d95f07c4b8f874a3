// SpriteGrid: a uniform grid over a set of rectangles, so that the pair loops of composition
// and of the collision pass look only at rectangles near each other instead of at all of them.
//
// It answers "which rectangles may overlap this one": every rectangle that overlaps it is
// among the answers (rectangles that share only an edge need not be), so a caller that still
// applies its own exact test to each answer gets exactly the pairs a full scan would give.
// Rectangles are half-open, [left, right) x [top, bottom), in 64 bits; an empty one overlaps
// nothing and is left out.
//
// The cell size follows the rectangles (about twice their mean side) and the grid has at most
// kMaxSide x kMaxSide cells over their extent; a rectangle that would cover more than a few
// cells goes to a list that every query sees. The storage is kept from build to build and
// grows only for more rectangles or cells than ever; when memory runs out Build reports false
// and the caller scans everything instead.
#pragma once

#include <cstdint>

namespace blitfield {

struct GridBox {
  int64_t left, top, right, bottom;
};

class SpriteGrid {
 public:
  SpriteGrid() = default;
  ~SpriteGrid();
  SpriteGrid(const SpriteGrid&) = delete;
  SpriteGrid& operator=(const SpriteGrid&) = delete;

  // Indexes boxes[0, count) where present[k] is non-zero. False without memory: the grid is
  // then empty and answers nothing.
  bool Build(const GridBox* boxes, const uint8_t* present, uint32_t count) noexcept;

  // Writes to out (room for every indexed rectangle) the indices k < limit of indexed
  // rectangles that may overlap `box`, each once, in no particular order; returns how many.
  uint32_t Query(const GridBox& box, uint32_t limit, uint32_t* out) noexcept;

  bool built() const noexcept { return built_; }
  void Forget() noexcept { built_ = false; }

 private:
  bool Reserve(uint32_t count, uint32_t cells) noexcept;
  bool CellRange(const GridBox& b, int64_t* c0, int64_t* c1, int64_t* r0, int64_t* r1) const
      noexcept;

  static constexpr int64_t kMaxSide = 64;  // cells per axis at most
  static constexpr int64_t kMaxCover = 4;  // a rectangle over more cells per axis is "wide"

  bool built_ = false;
  int64_t originX_ = 0, originY_ = 0, cell_ = 1, columns_ = 0, rows_ = 0;
  uint32_t count_ = 0;
  uint32_t* cellStart_ = nullptr;  // columns_ x rows_ + 1 offsets into items_
  uint32_t* items_ = nullptr;      // indices, cell by cell
  uint32_t* wide_ = nullptr;       // indices of the wide rectangles
  uint32_t wideCount_ = 0;
  uint32_t* stamp_ = nullptr;      // per index: the query that last answered it
  uint32_t query_ = 0;
  uint32_t capacity_ = 0;       // indices the arrays hold
  uint32_t itemCapacity_ = 0;   // entries items_ holds
  uint32_t cellCapacity_ = 0;   // offsets cellStart_ holds
};

}  // namespace blitfield
