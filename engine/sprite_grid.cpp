// The uniform grid: cells in one array of indices (cell by cell, with an offset per cell), the
// wide rectangles apart, and a stamp per index so that a rectangle over several cells is
// answered once per query.
#include "engine/sprite_grid.h"

#include <algorithm>
#include <new>

namespace blitfield {

namespace {

// The cell of a coordinate: cells are 2^shift wide, and >> on a negative value rounds down.
int64_t CellOf(int64_t v, int shift) noexcept {
  return v >> shift;
}

// The points a rectangle stands on for the grid, both ends included: [left, right - 1] when
// it has a width, and for one of no or negative width the points between right - 1 and left.
// The overlap test (a.right > b.left && b.right > a.left, and the same on y) holds only for
// rectangles whose spans meet: a rectangle of no width "overlaps" what lies across its line.
struct Span {
  int64_t x0, x1, y0, y1;
};
Span SpanOf(const WorldRect& b) noexcept {
  return {std::min(b.left, b.right - 1), std::max(b.left, b.right - 1),
          std::min(b.top, b.bottom - 1), std::max(b.top, b.bottom - 1)};
}

// Grows `array` to hold at least `want` entries (contents not kept). False without memory.
bool Grow(uint32_t** array, uint32_t* capacity, uint64_t want) noexcept {
  if (want <= *capacity) return true;
  if (want > UINT32_MAX / 2) return false;
  const uint64_t size = std::max<uint64_t>(want, uint64_t{*capacity} * 2);
  auto* fresh = new (std::nothrow) uint32_t[size];
  if (fresh == nullptr) return false;
  delete[] * array;
  *array = fresh;
  *capacity = static_cast<uint32_t>(size);
  return true;
}

}  // namespace

SpriteGrid::~SpriteGrid() {
  delete[] cellStart_;
  delete[] cellEnd_;
  delete[] items_;
  delete[] wide_;
  delete[] stamp_;
}

bool SpriteGrid::Reserve(uint32_t count, uint32_t cells) noexcept {
  uint32_t wideCap = capacity_, stampCap = capacity_;
  if (!Grow(&wide_, &wideCap, count) || !Grow(&stamp_, &stampCap, count)) return false;
  if (stampCap != capacity_) std::fill(stamp_, stamp_ + stampCap, 0u);
  capacity_ = std::min(wideCap, stampCap);
  return Grow(&cellStart_, &cellCapacity_, uint64_t{cells} + 2) &&
         Grow(&cellEnd_, &endCapacity_, cells);
}

bool SpriteGrid::CellRange(const WorldRect& b, int64_t* c0, int64_t* c1, int64_t* r0,
                           int64_t* r1) const noexcept {
  const Span p = SpanOf(b);
  *c0 = std::max<int64_t>(0, CellOf(p.x0 - originX_, shift_));
  *c1 = std::min<int64_t>(columns_ - 1, CellOf(p.x1 - originX_, shift_));
  *r0 = std::max<int64_t>(0, CellOf(p.y0 - originY_, shift_));
  *r1 = std::min<int64_t>(rows_ - 1, CellOf(p.y1 - originY_, shift_));
  return *c0 <= *c1 && *r0 <= *r1;
}

bool SpriteGrid::Build(const WorldRect* boxes, const uint8_t* present, uint32_t count,
                       uint8_t mask) noexcept {
  cells_ = false;
  boxes_ = boxes;
  present_ = present;
  mask_ = mask;
  count_ = count;
  wideCount_ = 0;
  columns_ = rows_ = 0;
  // Extent and mean side of the rectangles to index; sides are capped so the sum cannot wrap.
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN, sides = 0;
  uint32_t m = 0;
  for (uint32_t k = 0; k < count; ++k) {
    if ((present[k] & mask) == 0) continue;
    const Span p = SpanOf(boxes[k]);
    minX = std::min(minX, p.x0);
    minY = std::min(minY, p.y0);
    maxX = std::max(maxX, p.x1 + 1);
    maxY = std::max(maxY, p.y1 + 1);
    sides += std::min<int64_t>(p.x1 - p.x0 + 1, INT32_MAX) +
             std::min<int64_t>(p.y1 - p.y0 + 1, INT32_MAX);
    ++m;
  }
  if (!Reserve(count, m == 0 ? 0 : kMaxSide * kMaxSide)) return false;
  cells_ = true;
  if (m == 0) return true;
  // Extents fit in 64 bits: positions are 32-bit values plus 32-bit sides.
  const int64_t spanX = maxX - minX, spanY = maxY - minY;
  // The cell side: the mean side, at least 8, at least 1/kMaxSide of the extent, rounded up
  // to a power of two so that finding a cell is a shift.
  const int64_t want =
      std::max<int64_t>({8, sides / (2 * int64_t{m}), (spanX + kMaxSide - 1) / kMaxSide,
                         (spanY + kMaxSide - 1) / kMaxSide});
  shift_ = 3;
  while ((int64_t{1} << shift_) < want) ++shift_;
  const int64_t cell = int64_t{1} << shift_;
  originX_ = minX;
  originY_ = minY;
  columns_ = (spanX + cell - 1) / cell;
  rows_ = (spanY + cell - 1) / cell;
  const int64_t cells = columns_ * rows_;

  // Counts per cell at [cell + 2], then running sums: [cell + 1] is where the cell starts.
  std::fill(cellStart_, cellStart_ + cells + 2, 0u);
  for (uint32_t k = 0; k < count; ++k) {
    int64_t c0, c1, r0, r1;
    if ((present[k] & mask) == 0 || !CellRange(boxes[k], &c0, &c1, &r0, &r1)) continue;
    if (c1 - c0 >= kMaxCover || r1 - r0 >= kMaxCover) {
      wide_[wideCount_++] = k;
      continue;
    }
    for (int64_t r = r0; r <= r1; ++r) {
      for (int64_t c = c0; c <= c1; ++c) ++cellStart_[r * columns_ + c + 2];
    }
  }
  for (int64_t c = 0; c < cells; ++c) cellStart_[c + 2] += cellStart_[c + 1];
  if (!Grow(&items_, &itemCapacity_, cellStart_[cells + 1])) {
    cells_ = false;
    return false;
  }
  // Filling moves each start on to the cell's end, which is the next cell's start.
  for (uint32_t k = 0; k < count; ++k) {
    int64_t c0, c1, r0, r1;
    if ((present[k] & mask) == 0 || !CellRange(boxes[k], &c0, &c1, &r0, &r1)) continue;
    if (c1 - c0 >= kMaxCover || r1 - r0 >= kMaxCover) continue;
    for (int64_t r = r0; r <= r1; ++r) {
      for (int64_t c = c0; c <= c1; ++c) items_[cellStart_[r * columns_ + c + 1]++] = k;
    }
  }
  for (int64_t c = 0; c < cells; ++c) cellEnd_[c] = cellStart_[c + 1];
  return true;
}

uint32_t SpriteGrid::Query(const WorldRect& box, uint32_t limit, uint32_t* out) noexcept {
  limit = std::min(limit, count_);
  if (!cells_) {
    uint32_t n = 0;
    for (uint32_t k = 0; k < limit; ++k) {
      if ((present_[k] & mask_) != 0) out[n++] = k;
    }
    return n;
  }
  if (++query_ == 0) {
    std::fill(stamp_, stamp_ + capacity_, 0u);
    query_ = 1;
  }
  uint32_t n = 0;
  auto take = [&](uint32_t k) {
    if (k < limit && stamp_[k] != query_) {
      stamp_[k] = query_;
      out[n++] = k;
    }
  };
  int64_t c0, c1, r0, r1;
  if (columns_ > 0 && CellRange(box, &c0, &c1, &r0, &r1)) {
    for (int64_t r = r0; r <= r1; ++r) {
      for (int64_t c = c0; c <= c1; ++c) {
        const int64_t cell = r * columns_ + c;
        for (uint32_t at = cellStart_[cell]; at < cellEnd_[cell]; ++at) take(items_[at]);
      }
    }
  }
  for (uint32_t w = 0; w < wideCount_; ++w) take(wide_[w]);
  return n;
}

bool GrowingGrid::Reset(const WorldRect& area, int64_t side, uint32_t count) noexcept {
  added_ = wideCount_ = entries_ = 0;
  if (count > capacity_) {
    capacity_ = all_.Reserve(count) && wide_.Reserve(count) ? count : 0;
    if (capacity_ == 0) return false;
  }
  cells_ = head_.Reserve(kMaxSide * kMaxSide);
  if (!cells_) return true;
  const Span p = SpanOf(area);
  const int64_t spanX = p.x1 - p.x0 + 1, spanY = p.y1 - p.y0 + 1;
  // The cell side as in SpriteGrid::Build, from the side the caller gives (kept below 2^32).
  const int64_t want =
      std::max<int64_t>({8, std::min<int64_t>(side, int64_t{1} << 32),
                         (spanX + kMaxSide - 1) / kMaxSide, (spanY + kMaxSide - 1) / kMaxSide});
  shift_ = 3;
  while ((int64_t{1} << shift_) < want) ++shift_;
  originX_ = p.x0;
  originY_ = p.y0;
  columns_ = ((spanX - 1) >> shift_) + 1;
  rows_ = ((spanY - 1) >> shift_) + 1;
  std::fill(head_.data(), head_.data() + columns_ * rows_, -1);
  return true;
}

void GrowingGrid::CellRange(const WorldRect& b, int64_t* c0, int64_t* c1, int64_t* r0,
                            int64_t* r1) const noexcept {
  // Clamping keeps the order of points, so two spans that meet still meet in cells.
  const Span p = SpanOf(b);
  auto clamp = [](int64_t v, int64_t last) { return std::min(std::max<int64_t>(v, 0), last); };
  *c0 = clamp(CellOf(p.x0 - originX_, shift_), columns_ - 1);
  *c1 = clamp(CellOf(p.x1 - originX_, shift_), columns_ - 1);
  *r0 = clamp(CellOf(p.y0 - originY_, shift_), rows_ - 1);
  *r1 = clamp(CellOf(p.y1 - originY_, shift_), rows_ - 1);
}

bool GrowingGrid::Entry(int64_t cell, uint32_t k) noexcept {
  if (entries_ == entryCapacity_) {
    if (entryCapacity_ > INT32_MAX / 4) return false;
    const uint32_t size = std::max<uint32_t>(1024, entryCapacity_ * 2);
    if (!next_.ReserveKeeping(size, entries_) || !index_.ReserveKeeping(size, entries_)) {
      return false;
    }
    entryCapacity_ = size;
  }
  next_[entries_] = head_[cell];
  index_[entries_] = k;
  head_[cell] = static_cast<int32_t>(entries_++);
  return true;
}

void GrowingGrid::Add(uint32_t k, const WorldRect& box) noexcept {
  if (added_ == capacity_) return;
  all_[added_++] = k;
  if (!cells_) return;
  int64_t c0, c1, r0, r1;
  CellRange(box, &c0, &c1, &r0, &r1);
  if (c1 - c0 >= kMaxCover || r1 - r0 >= kMaxCover) {
    wide_[wideCount_++] = k;
    return;
  }
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) {
      if (!Entry(r * columns_ + c, k)) {
        cells_ = false;  // from now on answered from all_
        return;
      }
    }
  }
}

}  // namespace blitfield
