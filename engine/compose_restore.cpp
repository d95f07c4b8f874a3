// Pass 5 of a composition: the background back under the places that sprites leave.
//
// Every restore copies from the tile buffer, which the pass does not change, so the frame buffer
// ends the same whatever the order of the copies and however they are cut up, as long as the
// pixels copied are exactly those inside some place. When the places overlap much (many
// sprites in a crowd), copying each separately moves the same pixels many times over in short
// rows. Then a sweep down the view finds their union instead: it keeps, per column, how many
// places lie over the current row, changes the counts only at the rows where a place begins or
// ends, and copies each run of covered pixels as one rectangle, grown downwards while the rows
// below hold the same run. Every covered pixel is copied once. The counts change eight columns a
// step, sixteen with AVX2 where the processor has it, and the copies share one BlockCopy.
//
// Before that, while the frame buffer shows the tile buffer's background wherever no sprite is
// drawn (tilesShown), a cell that the places cover about once over, and on which no sprite
// keeps its pixels, is copied whole in long rows: its pixels outside the places hold the
// background already (only the sprites that leave had drawn there), and pass 6 draws every
// sprite now on it. The places then need only their parts outside such cells.
#include "engine/compose_restore.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/dirty_grid.h"
#include "engine/restore.h"
#include "engine/scratch_array.h"
#include "engine/sprite_grid.h"
#include "gfx/block_copy.h"
#include "gfx/offscreen_image.h"
#include "pixels/kernel_variant.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if BLITFIELD_AVX2_ROWS
#include <immintrin.h>
#endif

namespace blitfield {

namespace {

// Below this many places, or when they cover the view fewer than this many times over, the
// places are copied one by one. The counts of places over a column are 16 bits.
constexpr uint32_t kMinUnionPlaces = 32;
constexpr uint32_t kMaxUnionPlaces = INT16_MAX;
constexpr int64_t kMinUnionCover = 2;
constexpr int64_t kMaxUnionWidth = 4096;  // a row's bits in at most 64 words
constexpr int64_t kWords = kMaxUnionWidth / 64;

// A place in screen coordinates, clipped to the frame buffer; empty when x0 >= x1 or y0 >= y1.
struct Rect {
  int32_t x0, y0, x1, y1;
};

// A run of covered pixels [x0, x1) that began at row y; copied when the rows below change there.
struct Run {
  int32_t x0, x1, y;
};

// Eight column counts, aligned so that they are read and written as one.
struct alignas(16) Lanes {
  uint16_t count[8];
};

// The sweep's storage, kept from frame to frame. Between uses every count is zero: each place
// is added at its top row and taken away at its bottom row.
struct UnionScratch {
  ScratchArray<Rect> rects;   // the places on the frame
  ScratchArray<Rect> events;  // the places by key: row y's ends at 2y, its beginnings at 2y + 1
  ScratchArray<int32_t> keyStart;  // 2 x (rows + 1) + 1 offsets into events
  ScratchArray<Lanes> lanes;       // per column, the places over it in the current row
  ScratchArray<Run> runs;          // three lists of kRuns: open, next open, this row's

  static constexpr size_t kLanes = kMaxUnionWidth / 8;
  static constexpr int64_t kRuns = kMaxUnionWidth / 2 + 1;

  uint16_t* Counts() noexcept { return lanes.data()[0].count; }

  bool Reserve(uint32_t n, int64_t height) noexcept {
    if (lanes.capacity() == 0) {
      // Made once, with every count at zero; the sweeps leave them so.
      if (!lanes.Reserve(kLanes)) return false;
      std::fill_n(lanes.data(), kLanes, Lanes{});
    }
    return runs.Reserve(size_t{kRuns} * 3) && rects.Reserve(n) && events.Reserve(size_t{n} * 2) &&
           keyStart.Reserve(static_cast<size_t>(height) * 2 + 3);
  }
};

UnionScratch& Scratch() noexcept {
  static UnionScratch scratch;  // compositions never run inside one another
  return scratch;
}

// Inline: asked of every place that a composition restores. Such a place lies on the view, so
// its edges less the scroll fit once clipped to the frame, whose sizes are 16-bit values.
__attribute__((always_inline)) inline Rect OnFrame(const BlitfieldState* field,
                                                   const WorldRect& place) noexcept {
  const int64_t sx = place.left - field->scrollX, sy = place.top - field->scrollY;
  const int64_t w = place.right - place.left, h = place.bottom - place.top;
  return {static_cast<int32_t>(std::max<int64_t>(sx, 0)),
          static_cast<int32_t>(std::max<int64_t>(sy, 0)),
          static_cast<int32_t>(std::min<int64_t>(sx + w, field->frameBuffer->width)),
          static_cast<int32_t>(std::min<int64_t>(sy + h, field->frameBuffer->height))};
}

// OnFrame of a kept place, which need not lie on the view after a scroll: every edge is held to
// the frame, as its edges less the scroll may lie far outside 32 bits.
Rect KeptOnFrame(const BlitfieldState* field, const WorldRect& place) noexcept {
  const int64_t sx = place.left - field->scrollX, sy = place.top - field->scrollY;
  const int64_t w = place.right - place.left, h = place.bottom - place.top;
  const int64_t fw = std::max(field->frameBuffer->width, 0);
  const int64_t fh = std::max(field->frameBuffer->height, 0);
  return {static_cast<int32_t>(std::clamp<int64_t>(sx, 0, fw)),
          static_cast<int32_t>(std::clamp<int64_t>(sy, 0, fh)),
          static_cast<int32_t>(std::clamp<int64_t>(sx + w, 0, fw)),
          static_cast<int32_t>(std::clamp<int64_t>(sy + h, 0, fh))};
}

bool Empty(const Rect& r) noexcept {
  return r.x0 >= r.x1 || r.y0 >= r.y1;
}

// The bits of [x0, x1) in word w: all of them when the span covers the word.
uint64_t BitsIn(int32_t x0, int32_t x1, ptrdiff_t w) noexcept {
  const ptrdiff_t lo = std::max<ptrdiff_t>(x0 - w * 64, 0);
  const ptrdiff_t hi = std::min<ptrdiff_t>(x1 - w * 64, 64);
  const uint64_t upTo = hi == 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1;
  return upTo & (~uint64_t{0} << lo);
}

#if defined(__SSE2__)
// The place's columns eight aligned ones at a time: -1 in the lanes inside it. Calls
// visit(column of lane 0, lanes) for each group from the left.
template <typename Visit>
void ForEachGroup(const Rect& r, Visit&& visit) noexcept {
  const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i last =
      _mm_cmplt_epi16(lane, _mm_set1_epi16(static_cast<int16_t>((r.x1 - 1) % 8 + 1)));
  __m128i in = _mm_cmpgt_epi16(lane, _mm_set1_epi16(static_cast<int16_t>(r.x0 % 8 - 1)));
  const int32_t end = (r.x1 - 1) & ~7;
  for (int32_t c = r.x0 & ~7;; c += 8) {
    if (c == end) in = _mm_and_si128(in, last);
    visit(c, in);
    if (c == end) return;
    in = _mm_cmpeq_epi16(in, in);
  }
}
#endif

// A place begins in this row: one more over each of its columns, which are covered.
void Begin(uint16_t* counts, uint64_t* bits, const Rect& r) noexcept {
#if defined(__SSE2__)
  ForEachGroup(r, [&](int32_t c, __m128i in) {
    auto* at = reinterpret_cast<__m128i*>(counts + c);
    *at = _mm_sub_epi16(*at, in);
  });
#else
  for (int32_t x = r.x0; x < r.x1; ++x) ++counts[x];
#endif
  for (ptrdiff_t w = r.x0 >> 6; w <= (r.x1 - 1) >> 6; ++w) bits[w] |= BitsIn(r.x0, r.x1, w);
}

// A place ends above this row: one less over each of its columns, and a column that no place
// covers any more is bare.
void End(uint16_t* counts, uint64_t* bits, const Rect& r) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  ForEachGroup(r, [&](int32_t c, __m128i in) {
    auto* at = reinterpret_cast<__m128i*>(counts + c);
    const __m128i now = _mm_add_epi16(*at, in);
    *at = now;
    const __m128i bare = _mm_and_si128(_mm_cmpeq_epi16(now, zero), in);
    if (_mm_movemask_epi8(bare) == 0) return;
    // Eight aligned columns lie in one word.
    const auto lanes = static_cast<uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(bare, zero)));
    bits[c >> 6] &= ~(lanes << (c & 63));
  });
#else
  for (int32_t x = r.x0; x < r.x1; ++x) {
    if (--counts[x] == 0) bits[x >> 6] &= ~(uint64_t{1} << (x & 63));
  }
#endif
}

// One row's events: the places that end above it, events[ends, begins), then those that begin
// in it, events[begins, last).
void ApplyEvents(uint16_t* counts, uint64_t* bits, const Rect* events, int32_t ends, int32_t begins,
                 int32_t last) noexcept {
  for (int32_t e = ends; e < begins; ++e) End(counts, bits, events[e]);
  for (int32_t e = begins; e < last; ++e) Begin(counts, bits, events[e]);
}

#if BLITFIELD_AVX2_ROWS
#define UNION_AVX2 __attribute__((target("avx2")))

// The lanes of columns [c, c + 16) inside r: -1 where inside.
UNION_AVX2 inline __m256i Inside16(const Rect& r, int32_t c) noexcept {
  const __m256i column =
      _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(c)),
                       _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m256i fromLeft =
      _mm256_cmpgt_epi16(column, _mm256_set1_epi16(static_cast<int16_t>(r.x0 - 1)));
  const __m256i beforeRight =
      _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(r.x1)), column);
  return _mm256_and_si256(fromLeft, beforeRight);
}

// ApplyEvents with sixteen column counts a step, the groups aligned to sixteen columns.
UNION_AVX2 void ApplyEvents_Avx2(uint16_t* counts, uint64_t* bits, const Rect* events, int32_t ends,
                                 int32_t begins, int32_t last) noexcept {
  const __m256i zero = _mm256_setzero_si256();
  for (int32_t e = ends; e < begins; ++e) {
    const Rect& r = events[e];
    for (int32_t c = r.x0 & ~15; c < r.x1; c += 16) {
      const __m256i in = Inside16(r, c);
      auto* at = reinterpret_cast<__m256i*>(counts + c);
      const __m256i now = _mm256_add_epi16(_mm256_loadu_si256(at), in);
      _mm256_storeu_si256(at, now);
      const __m256i bare = _mm256_and_si256(_mm256_cmpeq_epi16(now, zero), in);
      if (_mm256_testz_si256(bare, bare)) continue;
      // Bytes 0-7 and 16-23 of the pack hold the sixteen lanes; sixteen aligned columns lie in
      // one word.
      const auto m = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(bare, zero)));
      const uint64_t lanes = (m & 0xFFu) | ((m >> 8) & 0xFF00u);
      bits[c >> 6] &= ~(lanes << (c & 63));
    }
  }
  for (int32_t e = begins; e < last; ++e) {
    const Rect& r = events[e];
    for (int32_t c = r.x0 & ~15; c < r.x1; c += 16) {
      auto* at = reinterpret_cast<__m256i*>(counts + c);
      _mm256_storeu_si256(at, _mm256_sub_epi16(_mm256_loadu_si256(at), Inside16(r, c)));
    }
    for (ptrdiff_t w = r.x0 >> 6; w <= (r.x1 - 1) >> 6; ++w) bits[w] |= BitsIn(r.x0, r.x1, w);
  }
}
#endif

// The runs of set bits of a row of `words` words, from the left; returns how many. Here and in
// the sweep, counts and columns are pointer-sized: the row is at most kMaxUnionWidth wide.
ptrdiff_t RunsOf(const uint64_t* row, ptrdiff_t words, Run* out) noexcept {
  ptrdiff_t n = 0;
  ptrdiff_t start = -1;  // where the run being read began, or -1
  for (ptrdiff_t w = 0; w < words; ++w) {
    const uint64_t v = row[w];
    if (v == (start < 0 ? uint64_t{0} : ~uint64_t{0})) continue;  // nothing begins or ends
    ptrdiff_t at = 0;  // bits of this word looked at; the shifts below fill with "no change"
    while (true) {
      const uint64_t change = start < 0 ? v >> at : ~v >> at;
      if (change == 0) break;
      at += std::countr_zero(change);
      if (start < 0) {
        start = w * 64 + at;
      } else {
        out[n++] = {static_cast<int32_t>(start), static_cast<int32_t>(w * 64 + at), 0};
        start = -1;
      }
    }
  }
  if (start >= 0) out[n++] = {static_cast<int32_t>(start), static_cast<int32_t>(words * 64), 0};
  return n;
}

// The events by key, from the counts per key that keyStart[key + 1] holds: afterwards
// keyStart[key] is where the key's events begin.
void SortEvents(UnionScratch& s, uint32_t count, ptrdiff_t keys) noexcept {
  for (ptrdiff_t k = 0; k < keys; ++k) s.keyStart[k + 1] += s.keyStart[k];
  // Filling moves each key's start on to its end, which is the next key's start.
  for (uint32_t k = 0; k < count; ++k) {
    const Rect& r = s.rects[k];
    if (Empty(r)) continue;
    s.events[s.keyStart[2 * r.y1]++] = r;
    s.events[s.keyStart[2 * r.y0 + 1]++] = r;
  }
  for (ptrdiff_t k = keys; k > 0; --k) s.keyStart[k] = s.keyStart[k - 1];
  s.keyStart[0] = 0;
}

// The open runs against this row's: a run open above goes on when this row holds the same run,
// and is copied otherwise; this row's other runs open here. Both lists are sorted and
// disjoint. Returns how many runs are open now, in `next`.
ptrdiff_t Advance(const BlitfieldState* field, const BlockCopy& copy, const Run* open,
                  ptrdiff_t openCount, const Run* row, ptrdiff_t rowCount, int32_t y,
                  Run* next) noexcept {
  ptrdiff_t i = 0, j = 0, kept = 0;
  while (i < openCount || j < rowCount) {
    if (i < openCount && j < rowCount && open[i].x0 == row[j].x0 && open[i].x1 == row[j].x1) {
      next[kept++] = open[i++];
      ++j;
    } else if (i < openCount && (j == rowCount || open[i].x0 <= row[j].x0)) {
      CopyBackground(field, copy, ViewRect{open[i].x0, open[i].y, open[i].x1, y});
      ++i;
    } else {
      next[kept++] = {row[j].x0, row[j].x1, y};
      ++j;
    }
  }
  return kept;
}

// Copies the union of the places, sweeping down the rows where a place begins or ends.
void CopyUnion(const BlitfieldState* field, const BlockCopy& copy, UnionScratch& s, uint32_t count,
               int64_t width, int64_t height) noexcept {
  const auto keys = static_cast<ptrdiff_t>(2 * (height + 1));
  SortEvents(s, count, keys);
  const auto words = static_cast<ptrdiff_t>((width + 63) / 64);
  uint16_t* counts = s.Counts();
  uint64_t bits[kWords] = {};
  Run* open = s.runs.data();
  Run* next = open + UnionScratch::kRuns;
  Run* row = open + 2 * UnionScratch::kRuns;
  ptrdiff_t openCount = 0;
  auto* apply = &ApplyEvents;
#if BLITFIELD_AVX2_ROWS
  if (pixels::ChosenVariant() == pixels::KernelVariant::kAvx2) apply = &ApplyEvents_Avx2;
#endif
  const auto rows = static_cast<ptrdiff_t>(height);  // the frame's, a 16-bit value
  for (ptrdiff_t y = 0; y <= rows; ++y) {
    const int32_t ends = s.keyStart[2 * y], begins = s.keyStart[2 * y + 1];
    const int32_t last = s.keyStart[2 * y + 2];
    if (ends == last) continue;
    apply(counts, bits, s.events, ends, begins, last);
    const ptrdiff_t rowCount = RunsOf(bits, words, row);
    openCount = Advance(field, copy, open, openCount, row, rowCount, static_cast<int32_t>(y), next);
    std::swap(open, next);
  }
}

// The cells of the frame buffer, kCellSize pixels square, for the restores of whole cells.
// A cell's place is (c, r) from the left and top; its pixels are clipped to the frame buffer.
class Cells {
 public:
  // False when the grid is too large for the scratch or there is no memory.
  bool Reset(int64_t width, int64_t height) noexcept {
    width_ = width;
    height_ = height;
    columns_ = (width + kCellSize - 1) >> kCellShift;
    rows_ = (height + kCellSize - 1) >> kCellShift;
    const int64_t n = columns_ * rows_;
    if (n <= 0 || n > kMaxCells || !area_.Reserve(static_cast<size_t>(n)) ||
        !state_.Reserve(static_cast<size_t>(n))) {
      return false;
    }
    std::fill_n(area_.data(), n, 0);
    std::fill_n(state_.data(), n, uint8_t{0});
    return true;
  }

  // Calls visit(cell, part of r in it) for every cell that r (not empty) overlaps.
  template <typename Visit>
  void ForEach(const Rect& r, Visit&& visit) const noexcept {
    const int32_t c1 = (r.x1 - 1) >> kCellShift, r1 = (r.y1 - 1) >> kCellShift;
    for (int32_t row = r.y0 >> kCellShift; row <= r1; ++row) {
      for (int32_t c = r.x0 >> kCellShift; c <= c1; ++c) {
        const Rect cell = CellRect(c, row);
        visit(row * columns_ + c, Rect{std::max(r.x0, cell.x0), std::max(r.y0, cell.y0),
                                       std::min(r.x1, cell.x1), std::min(r.y1, cell.y1)});
      }
    }
  }

  Rect CellRect(int64_t c, int64_t row) const noexcept {
    return {static_cast<int32_t>(c * kCellSize), static_cast<int32_t>(row * kCellSize),
            static_cast<int32_t>(std::min<int64_t>((c + 1) * kCellSize, width_)),
            static_cast<int32_t>(std::min<int64_t>((row + 1) * kCellSize, height_))};
  }

  int64_t Count() const noexcept { return columns_ * rows_; }
  int64_t Pixels() const noexcept { return width_ * height_; }

  // The cell holding pixel (x, y) of the frame buffer.
  int64_t Of(int32_t x, int32_t y) const noexcept {
    return (y >> kCellShift) * columns_ + (x >> kCellShift);
  }
  int64_t Columns() const noexcept { return columns_; }

  int64_t* area() noexcept { return area_.data(); }
  uint8_t* state() noexcept { return state_.data(); }

 private:
  static constexpr int64_t kMaxCells = 4096;
  ScratchArray<int64_t> area_;   // the places' pixels summed over each cell
  ScratchArray<uint8_t> state_;  // kKept or kWhole per cell
  int64_t width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
};

// A cell's state: a kept place lies on it, or it is copied whole.
constexpr uint8_t kKept = 1, kWhole = 2;

// A cell is copied whole when the places whose centres lie in it sum to at least this many
// sixteenths of it. Which cells are copied whole changes only the work, never the pixels.
constexpr int64_t kWholeCellSixteenths = 16;

Cells& CellScratch() noexcept {
  static Cells cells;  // compositions never run inside one another
  return cells;
}

// Finds the cells to copy whole: no kept place on them and covered enough. Returns how many.
int64_t ChooseWholeCells(const BlitfieldState* field, Cells& cells, const Rect* rects,
                         uint32_t count, const KeptPlaces& kept) noexcept {
  int64_t* area = cells.area();
  uint8_t* state = cells.state();
  int64_t total = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const Rect& r = rects[k];
    if (Empty(r)) continue;
    const int64_t a = int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    area[cells.Of((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2)] += a;
    total += a;
  }
  // Places that cover less than half the frame leave hardly a cell covered.
  if (total * 2 < cells.Pixels()) return 0;
  for (uint32_t i = 0; i < kept.count; ++i) {
    if ((kept.flags[i] & kept.bit) == 0) continue;
    const Rect r = KeptOnFrame(field, kept.boxes[i]);
    if (!Empty(r)) cells.ForEach(r, [&](int64_t c, const Rect&) { state[c] = kKept; });
  }
  int64_t whole = 0;
  for (int64_t c = 0; c < cells.Count(); ++c) {
    if (state[c] != 0) continue;
    const Rect r = cells.CellRect(c % cells.Columns(), c / cells.Columns());
    const int64_t size = int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    if (area[c] * 16 < kWholeCellSixteenths * size) continue;
    state[c] = kWhole;
    ++whole;
  }
  return whole;
}

// The part of r (on the frame, not empty) that lies outside the whole cells, as the rectangle
// around it; empty when r lies in whole cells only.
Rect OutsideWhole(const Cells& cells, const uint8_t* state, const Rect& r) noexcept {
  const int64_t first = cells.Of(r.x0, r.y0);
  if (first == cells.Of(r.x1 - 1, r.y1 - 1)) {
    // Inside one cell, as most places are.
    return state[first] == kWhole ? Rect{0, 0, 0, 0} : r;
  }
  Rect out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  cells.ForEach(r, [&](int64_t c, const Rect& part) {
    if (state[c] == kWhole) return;
    out = {std::min(out.x0, part.x0), std::min(out.y0, part.y0), std::max(out.x1, part.x1),
           std::max(out.y1, part.y1)};
  });
  return out;
}

// For the places on the frame in rects[0, count): copies the whole cells when there are any,
// and leaves in rects[0, *left) what the places still need, each one's part outside the whole
// cells (pixels copied twice from the same background come out the same). *over becomes the
// pixels of the other cells. False, having copied nothing, when no cell is chosen.
bool CopyWholeCells(const BlitfieldState* field, const BlockCopy& copy, Rect* rects, uint32_t count,
                    const KeptPlaces& kept, uint32_t* left, int64_t* over) noexcept {
  if (field->tilesShown == 0) return false;
  const int64_t width = field->frameBuffer->width, height = field->frameBuffer->height;
  Cells& cells = CellScratch();
  if (!cells.Reset(width, height)) return false;
  const int64_t whole = ChooseWholeCells(field, cells, rects, count, kept);
  if (whole == 0) return false;
  *left = 0;
  *over = 0;
  if (whole == cells.Count()) {
    // The frame is at most 16 bits a side.
    copy.Copy(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    return true;
  }
  const uint8_t* state = cells.state();
  for (int64_t c = 0; c < cells.Count(); ++c) {
    const Rect r = cells.CellRect(c % cells.Columns(), c / cells.Columns());
    if (state[c] == kWhole) {
      copy.Copy(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    } else {
      *over += int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    }
  }
  for (uint32_t k = 0; k < count; ++k) {
    if (Empty(rects[k])) continue;
    const Rect out = OutsideWhole(cells, state, rects[k]);
    if (!Empty(out)) rects[(*left)++] = out;  // never past k
  }
  return true;
}

// Copies s.rects[0, n), rectangles on the frame: their union when they are many and cover the
// `over` pixels they lie in kMinUnionCover times over, else one by one.
void CopyRects(const BlitfieldState* field, const BlockCopy& copy, UnionScratch& s, uint32_t n,
               int64_t width, int64_t height, int64_t over) noexcept {
  if (n >= kMinUnionPlaces) {
    // How much they cover, and how many events each key has.
    std::fill_n(s.keyStart.data(), 2 * (height + 1) + 1, 0);
    int64_t area = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const Rect& r = s.rects[k];
      if (Empty(r)) continue;
      area += int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
      ++s.keyStart[2 * r.y1 + 1];
      ++s.keyStart[2 * r.y0 + 2];
    }
    if (area >= kMinUnionCover * over) {
      CopyUnion(field, copy, s, n, width, height);
      return;
    }
  }
  for (uint32_t k = 0; k < n; ++k) {
    const Rect& r = s.rects[k];
    if (!Empty(r)) copy.Copy(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  }
}

}  // namespace

void RestorePlaces(BlitfieldState* field, const WorldRect* boxes, const uint32_t* list,
                   uint32_t count, const KeptPlaces& kept) noexcept {
  const int64_t width = field->frameBuffer->width, height = field->frameBuffer->height;
  const BlockCopy copy = BackgroundCopy(field);
  UnionScratch& s = Scratch();
  const bool many = count >= kMinUnionPlaces && count <= kMaxUnionPlaces && width > 0 &&
                    height > 0 && width <= kMaxUnionWidth && s.Reserve(count, height);
  if (!many) {
    for (uint32_t k = 0; k < count; ++k) {
      const Rect r = OnFrame(field, boxes[list[k]]);
      if (!Empty(r)) CopyBackground(field, copy, ViewRect{r.x0, r.y0, r.x1, r.y1});
    }
    return;
  }
  for (uint32_t k = 0; k < count; ++k) s.rects[k] = OnFrame(field, boxes[list[k]]);
  uint32_t left = count;
  int64_t over = width * height;
  if (!CopyWholeCells(field, copy, s.rects, count, kept, &left, &over)) {
    left = count;
    over = width * height;
  }
  CopyRects(field, copy, s, left, width, height, over);
}

}  // namespace blitfield
