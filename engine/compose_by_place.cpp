// Passes 1 to 6 of ComposeFrame with sprites looked up by place. The flags, restores, draws and
// marked cells are those of the plain passes (engine/compose_plain.cpp); only the work differs:
//
//   - A frame in which nothing moved, changed or came into view, and nothing is marked, changes
//     no flag and draws nothing: one tight walk that writes nothing finds that out.
//   - Otherwise passes 1 and 2 are one walk: the erase decision of a sprite reads only its own
//     flags. The walk copies both rectangles of every sprite into the index and lists the
//     sprites to restore, the ones already marked and the seeds of the cascade, so the later
//     passes touch only the sprites they act on. A seed is always drawn and nothing later reads
//     its record, so the walk writes the record as pass 6 leaves it and marks the cells of its
//     new place at once; pass 6 then only copies its pixels. Likewise the cells of every place
//     to restore are marked in the walk: marking only ever sets cells, in any order.
//   - Pass 3 puts the places being left in a grid and asks it once for every sprite that stays;
//     setting `changed` does not depend on the order. A frame in which few sprites moved builds
//     no grid over all of them.
//   - Pass 4 runs the cascade. The marked set is the closure of the seeds under "drags along",
//     which does not depend on the order in which sprites are looked at; a sprite flagged in
//     pass 3 is a seed as the plain pass would find it. The seeds are marked at once. When the
//     list is in ascending priority, which the walk checks, one sweep in list order asks each
//     visible sprite above the first seed once against a grid of the marked ones; otherwise
//     the visible sprites that are not seeds go into a grid of current rectangles, and the
//     seeds drag along what they find there: none when every visible sprite moved.
//   - Pass 5 copies the background under the restored places (every restore copies from the
//     unchanged tile buffer, so neither their order nor their overlaps matter), pass 6 draws
//     the marked sprites in list order.
#include "engine/compose_by_place.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/compose_restore.h"
#include "engine/dirty_grid.h"
#include "engine/draw_sprite.h"
#include "engine/hidden_draws.h"
#include "engine/place_rules.h"
#include "engine/redraw_cascade.h"
#include "engine/restore.h"
#include "engine/sprite_index.h"
#include "engine/sprite_list.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "pixels/kernel_variant.h"

namespace blitfield {

namespace {

// Per-sprite bits kept in the index while a composition runs, so that the pair loops read
// compact arrays instead of the sprites' records: what a sprite was at the walk (visible,
// staying on screen with its drawn place), and what the passes did to it since. kDrawn: a seed
// whose record the walk already left as drawn.
// kRestore: a sprite leaving a place on the view, which pass 5 copies the background under.
// kTarget: a visible sprite that only a cascade can mark (in the grid of current places).
// kHidden: a visible sprite to draw whose pixels the later draws cover wholly
// (engine/hidden_draws.h).
enum : uint8_t {
  kVisible = 1,
  kStaying = 2,
  kMarked = 4,
  kUncovered = 8,
  kDrawn = 16,
  kRestore = 32,
  kTarget = 64,
  kHidden = 128
};

// Records lie wherever the host put them: a walk over the list asks for the record kAhead
// places on while it works on record i.
constexpr uint32_t kAhead = 16;

void PrefetchAhead(void* const* items, uint32_t i, uint32_t n) noexcept {
  if (i + kAhead >= n) return;
  const char* at = static_cast<const char*>(items[i + kAhead]);
  __builtin_prefetch(at, 1);
  __builtin_prefetch(at + sizeof(SpriteData) - 1, 1);  // a record may straddle two lines
}

// OnView of a world rectangle at (x, y), w x h, less the scroll, in 32-bit compares where they
// are exact: x - scroll < size is x <= scroll + size - 1, and x - scroll + w >= 0 is
// x >= scroll - w. The first bound is held to INT32_MAX; the second cannot wrap for sizes below
// kNarrow once the scroll is at least INT32_MIN + kNarrow, and the view's sizes at most kNarrow
// keep the first above INT32_MIN. Rectangles of larger sizes, and every rectangle on a view
// without those bounds, take the 64-bit test. (On 32-bit x86 the 64-bit test is a pair of
// instructions for each step and holds four more registers.)
class ViewTest {
 public:
  ViewTest(int64_t scrollX, int64_t scrollY, int64_t width, int64_t height) noexcept
      : scrollX_(static_cast<int32_t>(scrollX)),
        scrollY_(static_cast<int32_t>(scrollY)),
        lastX_(Last(scrollX, width)),
        lastY_(Last(scrollY, height)),
        width_(width),
        height_(height) {
    const bool narrow = std::min(scrollX, scrollY) >= int64_t{INT32_MIN} + kNarrow &&
                        std::max(scrollX, scrollY) <= INT32_MAX && width >= 0 && height >= 0 &&
                        std::max(width, height) <= kNarrow;
    limit_ = narrow && kPairedWords ? kNarrow : 0;
  }

  bool Holds(int32_t x, int32_t y, int32_t w, int32_t h) const noexcept {
    if ((static_cast<uint32_t>(w) | static_cast<uint32_t>(h)) >= limit_) {
      return OnView(int64_t{x} - scrollX_, int64_t{y} - scrollY_, w, h, width_, height_);
    }
    return x <= lastX_ && x >= scrollX_ - w && y <= lastY_ && y >= scrollY_ - h;
  }

 private:
  static constexpr int32_t kNarrow = 1 << 16;
  // Only where 64-bit values take pairs of registers: elsewhere the 64-bit test costs no more.
  static constexpr bool kPairedWords = sizeof(void*) < sizeof(int64_t);

  static int32_t Last(int64_t scroll, int64_t size) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(scroll + size - 1, INT32_MIN, INT32_MAX));
  }

  int32_t scrollX_, scrollY_, lastX_, lastY_;
  uint32_t limit_;  // sizes below it take the 32-bit compares; 0 when none may
  int64_t width_, height_;
};

// True when composing would change nothing: no sprite is marked, changed, leaving a place,
// moved, resized, or coming into or going out of view. Writes nothing.
bool NothingToDo(const BlitfieldState* field, int64_t width, int64_t height) noexcept {
  const uint32_t n = SpriteCount(field);
  void* const* const items = field->sprites.items;
  const ViewTest onView(field->scrollX, field->scrollY, width, height);
  for (uint32_t i = 0; i < n; ++i) {
    PrefetchAhead(items, i, n);
    const SpriteData* s = static_cast<const SpriteData*>(items[i]);
    const OffscreenImage* image = s->image;
    uint32_t v = 0;
    uint32_t busy = s->marked | s->erase;
    if (image != nullptr) {
      v = onView.Holds(s->x, s->y, image->width, image->height) ? 1 : 0;
      busy |= s->changed | uint32_t{MovedSinceDrawn(*s, image->width, image->height)};
    }
    busy |= (s->visible ^ v) | (s->wasVisible ^ v);
    if (busy != 0) return false;
  }
  return true;
}

// The lists of one composition, in the index's arrays.
struct Lists {
  uint32_t* erase;  // sprites whose drawn place is restored, in list order
  uint32_t* seeds;  // sprites that pass 3 turns into seeds of the cascade
  uint32_t* draw;   // sprites to draw (marked); in list order up to `walked`
  uint32_t* stack;  // the cascade's work list
  uint32_t erases = 0, seedCount = 0, draws = 0, walked = 0;
  bool anyStaying = false;    // a sprite on screen before that keeps its place (pass 3's targets)
  uint32_t targets = 0;       // visible sprites that only a cascade can mark
  bool ascending = true;      // priorities never fall along the list
  uint64_t visibleSides = 0;  // the sum of width and height over the visible sprites
  uint32_t visibles = 0;
};

// What the walk reads once for every sprite.
struct View {
  int64_t width, height, scrollX, scrollY;
  bool restores;                    // there are buffers and a blitter to restore with
  int64_t frameWidth, frameHeight;  // the frame buffer's, when `restores`

  ViewTest OnTheView() const noexcept { return {scrollX, scrollY, width, height}; }
  ViewTest OnTheFrame() const noexcept { return {scrollX, scrollY, frameWidth, frameHeight}; }
};

// The cells the walk marks (MarkCells). A grid of at most 64 cells is kept as bits, starting
// from the cells already dirty, and written back once: when every cell is dirty, which a
// crowd soon makes so, marking costs nothing more.
class CellMarks {
 public:
  explicit CellMarks(const BlitfieldState* field) noexcept
      : cells_(field->gridCells), columns_(field->gridColumns), rows_(field->gridRows) {
    const int64_t count = columns_ * rows_;
    bitwise_ = cells_ != nullptr && columns_ > 0 && rows_ > 0 && count <= 64;
    if (!bitwise_) return;
    full_ = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    for (int64_t k = 0; k < count; ++k) bits_ |= uint64_t{cells_[k] != 0} << k;
  }

  // Inline: once every cell is marked, as a crowd soon has them, a call would cost more than
  // the test (on 32-bit x86 it puts four 64-bit values on the stack).
  __attribute__((always_inline)) void Mark(int64_t x, int64_t y, int64_t w, int64_t h) noexcept {
    if (cells_ == nullptr) return;
    if (!bitwise_) {
      MarkCellRange(cells_, columns_, rows_, x, y, w, h);
    } else if (bits_ != full_) {
      bits_ |= Bits(x, y, w, h);
    }
  }

  void Finish() noexcept {
    if (!bitwise_) return;
    for (uint64_t b = bits_; b != 0; b &= b - 1) cells_[std::countr_zero(b)] = 1;
  }

 private:
  // MarkCellRange's cells as bits.
  uint64_t Bits(int64_t x, int64_t y, int64_t w, int64_t h) const noexcept {
    if (x + w <= 0 || y + h <= 0) return 0;
    const int64_t c0 = std::max<int64_t>(0, x >> kCellShift);
    const int64_t c1 = std::min<int64_t>((x + w) >> kCellShift, columns_ - 1);
    const int64_t r0 = std::max<int64_t>(0, y >> kCellShift);
    const int64_t r1 = std::min<int64_t>((y + h) >> kCellShift, rows_ - 1);
    if (c0 > c1 || r0 > r1) return 0;
    const uint64_t row = ((uint64_t{2} << (c1 - c0)) - 1) << c0;
    uint64_t bits = 0;
    for (int64_t r = r0; r <= r1; ++r) bits |= row << (r * columns_);
    return bits;
  }

  uint8_t* cells_;
  int64_t columns_, rows_;
  bool bitwise_ = false;
  uint64_t bits_ = 0, full_ = 0;
};

// The flags before `marked` as one store: bytes stored one by one and read back together by
// the next walk would stall it.
void StoreFlags(SpriteData* s, uint8_t changed, uint8_t wasVisible, uint8_t visible,
                uint8_t erase) noexcept {
  static_assert(offsetof(SpriteData, wasVisible) == offsetof(SpriteData, changed) + 1 &&
                offsetof(SpriteData, visible) == offsetof(SpriteData, changed) + 2 &&
                offsetof(SpriteData, erase) == offsetof(SpriteData, changed) + 3);
  const uint8_t bytes[4] = {changed, wasVisible, visible, erase};
  std::memcpy(&s->changed, bytes, sizeof bytes);
}

// Field by field: a rectangle put together in registers and stored as one would go through
// the stack, and reading it back whole from stores of its parts stalls.
void Store(WorldRect* at, int64_t left, int64_t top, int64_t right, int64_t bottom) noexcept {
  at->left = left;
  at->top = top;
  at->right = right;
  at->bottom = bottom;
}

// Passes 1 and 2, and the lists. The index's first rectangles are the drawn places of the
// sprites that stay or are restored (those that stay, kStaying, go into pass 3's grid); the
// second the current places of the visible ones, of which those that are neither marked nor
// seeds (kTarget) go into pass 4's grid:
// the sprites a cascade may still drag along. Everything the loop reads or counts is held in
// locals: its byte stores could otherwise alias any of it, and each would be read again.
__attribute__((always_inline)) inline void WalkRecords(BlitfieldState* field, SpriteIndex* ix,
                                                       Lists* l, const View& view) noexcept {
  const View v = view;
  const ViewTest onView = v.OnTheView(), onFrame = v.OnTheFrame();
  CellMarks cells(field);
  const uint32_t n = SpriteCount(field);
  void* const* const items = field->sprites.items;
  WorldRect* const boxes = ix->boxes;
  WorldRect* const boxes2 = ix->boxes2;
  uint8_t* const flags = ix->flags;
  int32_t* const priority = ix->priority;
  const OffscreenImage** const images = ix->images;
  uint32_t* const eraseList = l->erase;
  uint32_t* const drawList = l->draw;
  uint32_t erases = 0, draws = 0, targets = 0;
  bool anyStaying = false, ascending = true;
  uint64_t visibleSides = 0;
  uint32_t visibles = 0;
  int32_t lastPriority = INT32_MIN;
  for (uint32_t i = 0; i < n; ++i) {
    PrefetchAhead(items, i, n);
    SpriteData* s = static_cast<SpriteData*>(items[i]);
    const OffscreenImage* image = s->image;
    const int32_t x = s->x, y = s->y;
    const WorldRect drawn = DrawnPlace(s);
    // The flags are worked on in locals and stored once: reading bytes just stored, several
    // at a time, would stall.
    const uint8_t wasVisible = s->visible;
    uint8_t visible = 0, changed = s->changed, erase = s->erase;
    uint8_t marked = s->marked;
    int64_t w = 0, h = 0;
    if (image != nullptr) {
      w = image->width;
      h = image->height;
      visible = onView.Holds(x, y, image->width, image->height) ? 1 : 0;
      if (changed == 0 && MovedSinceDrawn(*s, w, h)) changed = 1;
    }
    if (changed && wasVisible && erase == 0) erase = 1;
    const bool staying = wasVisible && erase == 0;
    uint8_t bits = 0;
    if (staying || erase) Store(&boxes[i], drawn.left, drawn.top, drawn.right, drawn.bottom);
    if (staying) {
      anyStaying = true;
      bits |= kStaying;
    }
    if (visible) {
      Store(&boxes2[i], x, y, x + w, y + h);
      images[i] = image;
      bits |= kVisible;
      visibleSides += static_cast<uint64_t>(w + h);
      ++visibles;
    }
    const int32_t pr = s->priority;
    priority[i] = pr;
    ascending &= pr >= lastPriority;
    lastPriority = pr;
    if (erase) {
      // Pass 5 restores from the index; the record's own flag is back at 0 already.
      eraseList[erases++] = i;
      const int64_t pw = drawn.right - drawn.left, ph = drawn.bottom - drawn.top;
      if (v.restores &&
          onFrame.Holds(static_cast<int32_t>(drawn.left), static_cast<int32_t>(drawn.top),
                        static_cast<int32_t>(pw), static_cast<int32_t>(ph))) {
        bits |= kRestore;
        cells.Mark(drawn.left - v.scrollX, drawn.top - v.scrollY, pw, ph);
      }
    }
    bool target = false;
    if (marked) {
      drawList[draws++] = i;
      bits |= kMarked;
      if (visible) marked = kMarkDone;  // takes its cascade again from where it is now
    } else if (visible && (wasVisible == 0 || erase || changed)) {
      drawList[draws++] = i;
      bits |= kMarked | kDrawn;
      // Pass 6 for the record, as DrawSprite leaves it, and the cells of the new place.
      s->drawnX = s->x;
      s->drawnY = s->y;
      s->drawnWidth = static_cast<int32_t>(w);
      s->drawnHeight = static_cast<int32_t>(h);
      cells.Mark(x - v.scrollX, y - v.scrollY, w, h);
      changed = 0;
    } else {
      target = visible != 0;
    }
    StoreFlags(s, changed, wasVisible, visible, 0);
    s->marked = marked;
    if (target) {
      bits |= kTarget;
      ++targets;
    }
    flags[i] = bits;
  }
  cells.Finish();
  l->erases = erases;
  l->draws = draws;
  l->walked = draws;
  l->targets = targets;
  l->anyStaying = anyStaying;
  l->ascending = ascending;
  l->visibleSides = visibleSides;
  l->visibles = visibles;
}

// The 32-bit x86 baseline has no prefetch instruction, so the walk's prefetches would be left
// out, and every record the host scattered would be a miss: a processor with SSE2 (so with SSE)
// runs a copy of the walk built for SSE, which has them.
#if defined(__i386__) && !defined(__SSE__) && BLITFIELD_SSE2_ROWS
#define BLITFIELD_WALK_WITH_SSE 1
__attribute__((target("sse"))) void WalkListSse(BlitfieldState* field, SpriteIndex* ix, Lists* l,
                                                const View& view) noexcept {
  WalkRecords(field, ix, l, view);
}
#else
#define BLITFIELD_WALK_WITH_SSE 0
#endif

void WalkList(BlitfieldState* field, SpriteIndex* ix, Lists* l, const View& view) noexcept {
#if BLITFIELD_WALK_WITH_SSE
  if (pixels::HasSse2()) {
    WalkListSse(field, ix, l, view);
    return;
  }
#endif
  WalkRecords(field, ix, l, view);
}

// Sprite k, which stays and lies under a place being left, is changed.
void Uncovered(BlitfieldState* field, SpriteIndex* ix, Lists* l, uint32_t k) noexcept {
  ix->flags[k] |= kUncovered;
  SpriteAt(field, k)->changed = 1;
  // It was visible, stays and now changed: a seed when it is visible and not yet marked.
  if ((ix->flags[k] & (kVisible | kMarked)) == kVisible) {
    l->seeds[l->seedCount++] = k;
    ix->flags[k] &= ~kTarget;
    --l->targets;
  }
}

// Pass 3 with the places left in a grid, asked once by every sprite that stays. False, having
// done nothing, without memory for the grid.
bool UncoverByPlaces(BlitfieldState* field, SpriteIndex* ix, Lists* l, const View& view) noexcept {
  const uint32_t n = SpriteCount(field);
  const WorldRect* const boxes = ix->boxes;
  uint64_t sides = 0;
  for (uint32_t e = 0; e < l->erases; ++e) {
    const WorldRect& b = boxes[l->erase[e]];
    sides += static_cast<uint64_t>(std::clamp<int64_t>(b.right - b.left, 0, INT32_MAX) +
                                   std::clamp<int64_t>(b.bottom - b.top, 0, INT32_MAX));
  }
  const WorldRect area{view.scrollX, view.scrollY, view.scrollX + view.width,
                       view.scrollY + view.height};
  GrowingGrid& places = ix->marks;
  if (!places.Reset(area, static_cast<int64_t>(sides / (2 * uint64_t{l->erases})), l->erases)) {
    return false;
  }
  for (uint32_t e = 0; e < l->erases; ++e) places.Add(l->erase[e], boxes[l->erase[e]]);
  for (uint32_t k = 0; k < n; ++k) {
    if ((ix->flags[k] & kStaying) == 0) continue;
    const WorldRect box = boxes[k];
    if (places.Any(box, [&](uint32_t e) { return Overlap(box, boxes[e]); })) {
      Uncovered(field, ix, l, k);
    }
  }
  return true;
}

// Pass 3: every sprite that stays and whose drawn place overlaps a restored one is changed.
void Uncover(BlitfieldState* field, SpriteIndex* ix, Lists* l, const View& view) noexcept {
  if (l->erases == 0 || !l->anyStaying) return;
  if (UncoverByPlaces(field, ix, l, view)) return;
  ix->grid.Build(ix->boxes, ix->flags, SpriteCount(field), kStaying);
  for (uint32_t e = 0; e < l->erases; ++e) {
    const WorldRect place = ix->boxes[l->erase[e]];
    // Only sprites that stay are in this grid; one found under a place is done with, and the
    // grid forgets it.
    auto done = [&](uint32_t k) { return (ix->flags[k] & kUncovered) != 0; };
    ix->grid.ForEach(place, done, [&](uint32_t k) {
      if (Overlap(ix->boxes[k], place)) Uncovered(field, ix, l, k);
    });
  }
}

// Marks sprite i for drawing.
void Mark(BlitfieldState* field, SpriteIndex* ix, Lists* l, uint32_t i) noexcept {
  ix->flags[i] |= kMarked;
  SpriteAt(field, i)->marked = kMarkDone;
  l->draw[l->draws++] = i;
}

// Everything the sprites on the work list drag along (visible, not marked, of higher priority,
// overlapping now), and what that drags along. Only such sprites are in the grid.
void Drain(BlitfieldState* field, SpriteIndex* ix, Lists* l, uint32_t top) noexcept {
  auto done = [&](uint32_t j) { return (ix->flags[j] & kMarked) != 0; };
  while (top > 0) {
    const uint32_t i = l->stack[--top];
    const WorldRect place = ix->boxes2[i];
    const int32_t p = ix->priority[i];
    ix->grid.ForEach(place, done, [&](uint32_t j) {
      if (ix->priority[j] <= p || !Overlap(ix->boxes2[j], place)) return;
      Mark(field, ix, l, j);
      l->stack[top++] = j;
    });
  }
}

// Pass 4 for a list in ascending priority, from the first sprite on the work list on. What a
// sprite drags along lies above it, so later in the list: in list order, every marked visible
// sprite of a lower priority than a target is known when the target is reached, and the target
// is dragged along when one of them overlaps it. Each target is asked once, against a grid of
// the marked ones only; sprites of equal priority join it together, as none drags another.
// False, having done nothing, without memory for the grid.
bool Sweep(BlitfieldState* field, SpriteIndex* ix, Lists* l, uint32_t first,
           const View& view) noexcept {
  const uint32_t n = SpriteCount(field);
  const WorldRect area{view.scrollX, view.scrollY, view.scrollX + view.width,
                       view.scrollY + view.height};
  const int64_t side = static_cast<int64_t>(l->visibleSides / (2 * uint64_t{l->visibles}));
  GrowingGrid& marks = ix->marks;
  if (!marks.Reset(area, side, n)) return false;
  const WorldRect* const boxes = ix->boxes2;
  const uint8_t* const flags = ix->flags;
  const int32_t* const priority = ix->priority;
  constexpr uint8_t kSource = kMarked | kVisible;
  uint32_t batch = first;  // sprites from here on, of the current priority, wait to join
  for (uint32_t i = first; i < n; ++i) {
    const uint8_t f = flags[i];
    if ((f & kVisible) == 0) continue;
    if (priority[i] != priority[batch]) {
      for (; batch < i; ++batch) {
        if ((flags[batch] & kSource) == kSource) marks.Add(batch, boxes[batch]);
      }
    }
    if ((f & (kTarget | kMarked)) != kTarget) continue;
    const WorldRect place = boxes[i];
    if (marks.Any(place, [&](uint32_t k) { return Overlap(boxes[k], place); })) {
      Mark(field, ix, l, i);
    }
  }
  return true;
}

// Takes out of the cascade's targets those at or below the lowest priority on the work list:
// nothing can drag them along. Returns how many targets are left.
uint32_t TargetsAbove(const BlitfieldState* field, SpriteIndex* ix, const Lists* l,
                      uint32_t top) noexcept {
  int32_t lowest = INT32_MAX;
  for (uint32_t k = 0; k < top; ++k) lowest = std::min(lowest, ix->priority[l->stack[k]]);
  const uint32_t n = SpriteCount(field);
  uint32_t targets = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if ((ix->flags[i] & kTarget) == 0) continue;
    if (ix->priority[i] <= lowest) {
      ix->flags[i] &= ~kTarget;
    } else {
      ++targets;
    }
  }
  return targets;
}

// Pass 4. The marked set is the closure of the seeds (and of the sprites marked since the last
// composition) under "drags along". Every seed ends up marked whatever the order, so all are
// marked first (the walk's own seeds already are); then only the other visible sprites can
// still be dragged along: by the sweep, or from a grid of them. When there are none, the seeds
// are the whole answer.
void Cascade(BlitfieldState* field, SpriteIndex* ix, Lists* l, const View& view) noexcept {
  for (uint32_t k = 0; k < l->seedCount; ++k) {
    const uint32_t i = l->seeds[k];
    if ((ix->flags[i] & kMarked) == 0) Mark(field, ix, l, i);
  }
  if (l->targets == 0 || l->draws == 0) return;
  uint32_t top = 0;
  for (uint32_t k = 0; k < l->draws; ++k) {
    const uint32_t i = l->draw[k];
    if ((ix->flags[i] & kVisible) != 0) l->stack[top++] = i;
  }
  if (top == 0) return;
  if (l->ascending) {
    if (Sweep(field, ix, l, *std::min_element(l->stack, l->stack + top), view)) return;
  }
  if (TargetsAbove(field, ix, l, top) == 0) return;
  ix->grid.Build(ix->boxes2, ix->flags, SpriteCount(field), kTarget);
  Drain(field, ix, l, top);
}

// Pass 5: the restores the walk found on the view, from the index.
void Restore(BlitfieldState* field, SpriteIndex* ix, Lists* l) noexcept {
  uint32_t count = 0;
  for (uint32_t e = 0; e < l->erases; ++e) {
    const uint32_t i = l->erase[e];
    if ((ix->flags[i] & kRestore) != 0) l->erase[count++] = i;
  }
  const KeptPlaces kept{ix->boxes, ix->flags, kStaying, l->anyStaying ? SpriteCount(field) : 0};
  if (count > 0) RestorePlaces(field, ix->boxes, l->erase, count, kept);
}

// Pass 6 for one sprite. The walk left a seed's record as drawn and marked its cells: only its
// pixels are left to copy (a visible sprite lies on the frame buffer).
void Draw(BlitfieldState* field, const SpriteIndex* ix, uint32_t i) noexcept {
  if ((ix->flags[i] & kDrawn) != 0) {
    if ((ix->flags[i] & kHidden) != 0) return;
    const OffscreenImage* image = ix->images[i];
    const WorldRect& at = ix->boxes2[i];
    if (field->frameBuffer == nullptr || field->blitter == nullptr) return;
    field->blitter->Copy(image, 0, 0, image->width, image->height, field->frameBuffer,
                         static_cast<int32_t>(at.left - field->scrollX),
                         static_cast<int32_t>(at.top - field->scrollY));
    return;
  }
  SpriteData* s = SpriteAt(field, i);
  DrawSprite(field, s, (ix->flags[i] & kHidden) == 0);
  s->marked = 0;
}

void DrawMarked(BlitfieldState* field, SpriteIndex* ix, Lists* l) noexcept {
  const uint32_t n = SpriteCount(field);
  // In list order: the walk's list when the cascade added nothing, a sort of the marked ones
  // when they are few, else the marks in the index.
  if (l->draws == l->walked || l->draws < n / 8) {
    if (l->draws != l->walked) std::sort(l->draw, l->draw + l->draws);
    FindHiddenDraws(field, ix, l->draw, l->draws, kVisible | kMarked, kHidden);
    for (uint32_t k = 0; k < l->draws; ++k) Draw(field, ix, l->draw[k]);
    return;
  }
  FindHiddenDraws(field, ix, nullptr, n, kVisible | kMarked, kHidden);
  for (uint32_t i = 0; i < n; ++i) {
    if ((ix->flags[i] & kMarked) != 0) Draw(field, ix, i);
  }
}

// The scratch shared by all compositions, with room for n sprites, or null without memory.
SpriteIndex* ComposeScratch(uint32_t n) noexcept {
  // Composition never runs inside another, so all fields can share one scratch.
  static SpriteIndex scratch;
  return scratch.Reserve(std::max<uint32_t>(n, 1)) ? &scratch : nullptr;
}

}  // namespace

bool ComposeByPlace(BlitfieldState* field, int64_t width, int64_t height) noexcept {
  if (NothingToDo(field, width, height)) return true;
  const uint32_t n = SpriteCount(field);
  SpriteIndex* ix = ComposeScratch(n);
  if (ix == nullptr) return false;
  const OffscreenImage* frame = field->frameBuffer;
  const bool restores = CanRestore(field);
  const View view{width,
                  height,
                  field->scrollX,
                  field->scrollY,
                  restores,
                  restores ? frame->width : 0,
                  restores ? frame->height : 0};
  Lists l{ix->lists[0], ix->lists[1], ix->lists[2], ix->lists[3]};
  WalkList(field, ix, &l, view);
  Uncover(field, ix, &l, view);
  Cascade(field, ix, &l, view);
  Restore(field, ix, &l);
  DrawMarked(field, ix, &l);
  return true;
}

}  // namespace blitfield
