// Passes 1 to 6 of ComposeFrame with sprites looked up by place. The flags, restores, draws and
// marked cells are those of the plain passes (engine/compose.cpp); only the work differs:
//
//   - Passes 1 and 2 are one walk: the erase decision of a sprite reads only its own flags. The
//     walk also lists the sprites to restore, the ones already marked, the seeds of the cascade
//     and both rectangles of every sprite, so the later passes touch only the sprites they act
//     on. A frame in which nothing changed walks the list once and does nothing more.
//   - Pass 3 asks a grid over the drawn rectangles of the sprites that stay for those under
//     each restored place; setting `changed` does not depend on the order.
//   - Pass 4 runs the cascade from a work list. The marked set is the closure of the seeds
//     under "drags along", which does not depend on the order in which sprites are looked at;
//     a sprite flagged in pass 3 is a seed as the plain pass would find it. The seeds are
//     marked at once, and only the visible sprites that are not seeds go into a grid of
//     current rectangles: none when every visible sprite moved.
//   - Pass 5 restores in list order (every restore copies from the unchanged tile buffer), pass
//     6 draws the marked sprites in list order.
#include <algorithm>
#include <cstdint>

#include "engine/compose.h"
#include "engine/compose_by_place.h"
#include "engine/redraw_cascade.h"
#include "engine/sprite_index.h"
#include "engine/sprite_list.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

namespace {

GridBox Drawn(const SpriteData* s) noexcept {
  return {s->drawnX, s->drawnY, int64_t{s->drawnX} + s->drawnWidth,
          int64_t{s->drawnY} + s->drawnHeight};
}

GridBox Current(const SpriteData* s) noexcept {
  return {s->x, s->y, int64_t{s->x} + s->image->width, int64_t{s->y} + s->image->height};
}

// Per-sprite bits kept in the index while a composition runs, so that the pair loops read
// compact arrays instead of the sprites' records: what a sprite was at the walk (visible,
// staying on screen with its drawn place), and what the passes did to it since.
enum : uint8_t { kVisible = 1, kStaying = 2, kMarked = 4, kUncovered = 8 };

bool Overlap(const GridBox& a, const GridBox& b) noexcept {
  return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

// The lists of one composition, in the index's arrays.
struct Lists {
  uint32_t* erase;  // sprites whose drawn place is restored, in list order
  uint32_t* seeds;  // sprites that start a cascade
  uint32_t* draw;   // sprites to draw (marked), in the order they were marked
  uint32_t* stack;  // the cascade's work list
  uint32_t erases = 0, seedCount = 0, draws = 0;
  bool anyStaying = false;  // a sprite on screen before that keeps its place (pass 3's targets)
  uint32_t targets = 0;     // visible sprites that only a cascade can mark
};

// Passes 1 and 2, and the lists. The index's first rectangles are the drawn places of the
// sprites that stay; the second the current places of the visible ones, of which those that
// are neither marked nor seeds are present: the sprites a cascade may still drag along.
void WalkList(BlitfieldState* field, SpriteIndex* ix, Lists* l, int64_t width,
              int64_t height) noexcept {
  const uint32_t n = SpriteCount(field);
  constexpr uint32_t kAhead = 16;  // records lie wherever the host put them: ask for them early
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(SpriteAt(field, i + kAhead), 1);
    SpriteData* s = SpriteAt(field, i);
    // The flags are worked on in locals and stored once: reading bytes just stored, several
    // at a time, would stall.
    const uint8_t wasVisible = s->visible;
    uint8_t visible = 0, changed = s->changed, erase = s->erase;
    const uint8_t marked = s->marked;
    if (s->image != nullptr) {
      const int64_t w = s->image->width;
      const int64_t h = s->image->height;
      const int64_t sx = int64_t{s->x} - field->scrollX;
      const int64_t sy = int64_t{s->y} - field->scrollY;
      visible = sx < width && sx + w >= 0 && sy < height && sy + h >= 0 ? 1 : 0;
      if (changed == 0 &&
          (s->x != s->drawnX || s->y != s->drawnY || w != s->drawnWidth || h != s->drawnHeight)) {
        changed = 1;
      }
    }
    if (changed && wasVisible && erase == 0) erase = 1;
    s->wasVisible = wasVisible;
    s->visible = visible;
    s->changed = changed;
    s->erase = erase;
    const bool staying = wasVisible && erase == 0;
    uint8_t bits = 0;
    ix->present[i] = staying ? 1 : 0;
    if (staying) {
      ix->boxes[i] = Drawn(s);
      l->anyStaying = true;
      bits |= kStaying;
    }
    if (visible) {
      ix->boxes2[i] = Current(s);
      bits |= kVisible;
    }
    ix->priority[i] = s->priority;
    if (erase) l->erase[l->erases++] = i;
    bool target = false;
    if (marked) {
      l->draw[l->draws++] = i;
      bits |= kMarked;
    } else if (visible && (wasVisible == 0 || erase || changed)) {
      l->seeds[l->seedCount++] = i;
    } else {
      target = visible != 0;
    }
    ix->present2[i] = target ? 1 : 0;
    l->targets += target ? 1 : 0;
    ix->flags[i] = bits;
  }
}

// Pass 3: every sprite that stays and whose drawn place overlaps a restored one is changed.
void Uncover(BlitfieldState* field, SpriteIndex* ix, Lists* l) noexcept {
  if (l->erases == 0 || !l->anyStaying) return;
  ix->grid.Build(ix->boxes, ix->present, SpriteCount(field));
  for (uint32_t e = 0; e < l->erases; ++e) {
    const GridBox place = Drawn(SpriteAt(field, l->erase[e]));
    // Only sprites that stay are in this grid; one found under a place is done with, and the
    // grid forgets it.
    auto done = [&](uint32_t k) { return (ix->flags[k] & kUncovered) != 0; };
    ix->grid.ForEach(place, done, [&](uint32_t k) {
      if (!Overlap(ix->boxes[k], place)) return;
      ix->flags[k] |= kUncovered;
      SpriteAt(field, k)->changed = 1;
      // It was visible, stays and now changed: a seed when it is visible and not yet marked.
      if ((ix->flags[k] & (kVisible | kMarked)) == kVisible) {
        l->seeds[l->seedCount++] = k;
        ix->present2[k] = 0;
        --l->targets;
      }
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
    const GridBox place = ix->boxes2[i];
    const int32_t p = ix->priority[i];
    ix->grid.ForEach(place, done, [&](uint32_t j) {
      if (ix->priority[j] <= p || !Overlap(ix->boxes2[j], place)) return;
      Mark(field, ix, l, j);
      l->stack[top++] = j;
    });
  }
}

// Pass 4. The marked set is the closure of the seeds (and of the sprites marked since the last
// composition) under "drags along". Every seed ends up marked whatever the order, so all are
// marked first; then only the other visible sprites can still be dragged along, and only they
// go into the grid. When there are none, the seeds are the whole answer.
void Cascade(BlitfieldState* field, SpriteIndex* ix, Lists* l) noexcept {
  const uint32_t premarked = l->draws;
  uint32_t top = 0;
  for (uint32_t k = 0; k < premarked; ++k) {
    const uint32_t i = l->draw[k];
    if ((ix->flags[i] & kVisible) == 0) continue;
    SpriteAt(field, i)->marked = kMarkDone;  // takes its cascade again from where it is now
    l->stack[top++] = i;
  }
  for (uint32_t k = 0; k < l->seedCount; ++k) {
    const uint32_t i = l->seeds[k];
    if ((ix->flags[i] & kMarked) != 0) continue;
    Mark(field, ix, l, i);
    l->stack[top++] = i;
  }
  if (l->targets == 0 || top == 0) return;
  ix->grid.Build(ix->boxes2, ix->present2, SpriteCount(field));
  Drain(field, ix, l, top);
}

// Pass 6 for one sprite.
void Draw(BlitfieldState* field, uint32_t i) noexcept {
  SpriteData* s = SpriteAt(field, i);
  DrawSprite(field, s);
  s->marked = 0;
}

}  // namespace

SpriteIndex* ComposeScratch(uint32_t n) noexcept {
  // Composition never runs inside another, so all fields can share one scratch.
  static SpriteIndex scratch;
  return scratch.Reserve(std::max<uint32_t>(n, 1)) ? &scratch : nullptr;
}

bool ComposeByPlace(BlitfieldState* field, int64_t width, int64_t height) noexcept {
  const uint32_t n = SpriteCount(field);
  SpriteIndex* ix = ComposeScratch(n);
  if (ix == nullptr) return false;
  Lists l{ix->lists[0], ix->lists[1], ix->lists[2], ix->lists[3]};
  WalkList(field, ix, &l, width, height);
  Uncover(field, ix, &l);
  Cascade(field, ix, &l);
  for (uint32_t e = 0; e < l.erases; ++e) {
    SpriteData* s = SpriteAt(field, l.erase[e]);
    RestoreBackground(field, s);
    s->erase = 0;
  }
  // In list order: a sort of the marked ones when they are few, else the marks in the index.
  if (l.draws < n / 8) {
    std::sort(l.draw, l.draw + l.draws);
    for (uint32_t k = 0; k < l.draws; ++k) Draw(field, l.draw[k]);
  } else if (l.draws > 0) {
    for (uint32_t i = 0; i < n; ++i) {
      if ((ix->flags[i] & kMarked) != 0) Draw(field, i);
    }
  }
  return true;
}

}  // namespace blitfield
