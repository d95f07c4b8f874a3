// SpriteGrid: a uniform grid over a set of rectangles, so that the pair loops of composition
// and of the collision pass look only at rectangles near each other instead of at all of them.
//
// It answers "which rectangles may overlap this one": every rectangle that the engine's overlap
// test (a.right > b.left && b.right > a.left, and the same on y) pairs with it is among the
// answers, so a caller that still applies its own exact test to each answer gets exactly the
// pairs a full scan would give. Rectangles are in 64 bits; that test pairs a rectangle of no
// width with those lying across it, so such rectangles take part too.
//
// The cell size follows the rectangles (about their mean side, as a power of two) and the grid
// has at most kMaxSide x kMaxSide cells over their extent; a rectangle that would cover more
// than a few cells goes to a list that every query sees. The storage is kept from build to
// build and grows only for more rectangles or cells than ever; when memory runs out the grid
// answers every indexed rectangle, which is a full scan, and Build reports false.
#pragma once

#include <cstdint>

#include "engine/place_rules.h"
#include "engine/scratch_array.h"

namespace blitfield {

class SpriteGrid {
 public:
  SpriteGrid() = default;
  ~SpriteGrid();
  SpriteGrid(const SpriteGrid&) = delete;
  SpriteGrid& operator=(const SpriteGrid&) = delete;

  // Indexes boxes[0, count) where present[k] has a bit of `mask`; both arrays must stay as they
  // are while the grid is queried (other bits of present may change). False without memory for
  // the cells: every query then answers every indexed rectangle.
  bool Build(const WorldRect* boxes, const uint8_t* present, uint32_t count,
             uint8_t mask = 0xFF) noexcept;

  // Writes to out (room for `count` indices) the indices k < limit of indexed rectangles that
  // may overlap `box`, each once, in no particular order; returns how many.
  uint32_t Query(const WorldRect& box, uint32_t limit, uint32_t* out) noexcept;

  // Calls visit(k) for the indexed rectangles that may overlap `box`, a rectangle over several
  // cells possibly more than once, so the caller's own test must make a repeat do nothing.
  // Rectangles for which drop(k) holds are taken out of the grid as they are met and are not
  // visited, by this or any later walk until the next build: for callers whose rectangles stop
  // mattering once handled.
  template <typename Drop, typename Visit>
  void ForEach(const WorldRect& box, Drop&& drop, Visit&& visit) noexcept {
    if (!cells_) {
      for (uint32_t k = 0; k < count_; ++k) {
        if ((present_[k] & mask_) != 0 && !drop(k)) visit(k);
      }
      return;
    }
    int64_t c0, c1, r0, r1;
    if (columns_ > 0 && CellRange(box, &c0, &c1, &r0, &r1)) {
      for (int64_t r = r0; r <= r1; ++r) {
        for (int64_t c = c0; c <= c1; ++c) {
          const int64_t cell = r * columns_ + c;
          const uint32_t first = cellStart_[cell];
          cellEnd_[cell] = first + Walk(items_ + first, cellEnd_[cell] - first, drop, visit);
        }
      }
    }
    wideCount_ = Walk(wide_, wideCount_, drop, visit);
  }

 private:
  bool Reserve(uint32_t count, uint32_t cells) noexcept;

  // Visits the n entries at `at` that drop() keeps, keeping only those; returns how many.
  template <typename Drop, typename Visit>
  static uint32_t Walk(uint32_t* at, uint32_t n, Drop& drop, Visit& visit) noexcept {
    uint32_t kept = 0;
    for (uint32_t e = 0; e < n; ++e) {
      const uint32_t k = at[e];
      if (drop(k)) continue;
      at[kept++] = k;
      visit(k);
    }
    return kept;
  }
  bool CellRange(const WorldRect& b, int64_t* c0, int64_t* c1, int64_t* r0,
                 int64_t* r1) const noexcept;

  static constexpr int64_t kMaxSide = 64;  // cells per axis at most
  static constexpr int64_t kMaxCover = 4;  // a rectangle over more cells per axis is "wide"

  bool cells_ = false;  // false: answer every indexed rectangle
  const WorldRect* boxes_ = nullptr;
  const uint8_t* present_ = nullptr;
  uint8_t mask_ = 0xFF;
  int64_t originX_ = 0, originY_ = 0, columns_ = 0, rows_ = 0;
  int shift_ = 3;  // cells are 2^shift_ pixels on a side
  uint32_t count_ = 0;
  uint32_t* cellStart_ = nullptr;  // columns_ x rows_ + 1 offsets into items_
  uint32_t* cellEnd_ = nullptr;    // where each cell's entries end (entries may be dropped)
  uint32_t* items_ = nullptr;      // indices, cell by cell
  uint32_t* wide_ = nullptr;       // indices of the wide rectangles
  uint32_t wideCount_ = 0;
  uint32_t* stamp_ = nullptr;  // per index: the query that last answered it
  uint32_t query_ = 0;
  uint32_t capacity_ = 0;      // indices the arrays hold
  uint32_t itemCapacity_ = 0;  // entries items_ holds
  uint32_t cellCapacity_ = 0;  // offsets cellStart_ holds
  uint32_t endCapacity_ = 0;   // offsets cellEnd_ holds
};

// A uniform grid that rectangles join one at a time, asked whether any of those in it overlaps
// a rectangle: for a sweep that tests each rectangle once against the ones before it. Its cells
// lie over an area; a rectangle beyond it counts in the edge cells, which keeps every pair that
// overlaps in a common cell. Without memory for the cells it answers from a plain list.
class GrowingGrid {
 public:
  GrowingGrid() = default;
  GrowingGrid(const GrowingGrid&) = delete;
  GrowingGrid& operator=(const GrowingGrid&) = delete;

  // Empties the grid, with cells about `side` pixels wide over `area`, and room for `count`
  // rectangles. False without memory for them: the grid must not be used.
  bool Reset(const WorldRect& area, int64_t side, uint32_t count) noexcept;

  // Adds rectangle k, of place `box` (at most `count` of them since Reset).
  void Add(uint32_t k, const WorldRect& box) noexcept;

  // True when hit(k) holds for a rectangle k in the grid that may overlap `box` (possibly
  // asking one k more than once).
  template <typename Hit>
  bool Any(const WorldRect& box, Hit&& hit) const noexcept {
    if (!cells_) {
      for (uint32_t e = 0; e < added_; ++e) {
        if (hit(all_[e])) return true;
      }
      return false;
    }
    int64_t c0, c1, r0, r1;
    CellRange(box, &c0, &c1, &r0, &r1);
    for (int64_t r = r0; r <= r1; ++r) {
      for (int64_t c = c0; c <= c1; ++c) {
        for (int32_t e = head_[r * columns_ + c]; e >= 0; e = next_[e]) {
          if (hit(index_[e])) return true;
        }
      }
    }
    for (uint32_t w = 0; w < wideCount_; ++w) {
      if (hit(wide_[w])) return true;
    }
    return false;
  }

 private:
  void CellRange(const WorldRect& b, int64_t* c0, int64_t* c1, int64_t* r0,
                 int64_t* r1) const noexcept;
  bool Entry(int64_t cell, uint32_t k) noexcept;

  static constexpr int64_t kMaxSide = 64;  // cells per axis at most
  static constexpr int64_t kMaxCover = 4;  // a rectangle over more cells per axis is "wide"

  bool cells_ = false;  // false: answer from all_
  int64_t originX_ = 0, originY_ = 0, columns_ = 0, rows_ = 0;
  int shift_ = 3;
  ScratchArray<int32_t> head_;  // per cell: its last entry, or -1
  ScratchArray<int32_t> next_;  // per entry: the cell's entry before it, or -1
  ScratchArray<uint32_t> index_;
  uint32_t entries_ = 0, entryCapacity_ = 0;
  ScratchArray<uint32_t> all_;   // every rectangle added, for the answer without cells
  ScratchArray<uint32_t> wide_;  // the wide ones
  uint32_t added_ = 0, wideCount_ = 0, capacity_ = 0;
};

}  // namespace blitfield
