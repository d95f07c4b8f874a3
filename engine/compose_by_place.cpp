// Passes 1 to 6 of ComposeFrame with sprites looked up by place. The flags, restores, draws and
// marked cells are those of the plain passes (engine/compose.cpp); only the work differs:
//
//   - Passes 1 and 2 are one walk: the erase decision of a sprite reads only its own flags. The
//     walk also lists the sprites to restore, the ones already marked, the seeds of the cascade
//     and both rectangles of every sprite, so the later passes touch only the sprites they act
//     on. A frame in which nothing changed walks the list once and does nothing more.
//   - Pass 3 asks a grid over the drawn rectangles of the sprites that stay for those under
//     each restored place; setting `changed` does not depend on the order.
//   - Pass 4 runs the cascade from a work list over a grid of the current rectangles of the
//     visible sprites. The marked set is the closure of the seeds under "drags along", which
//     does not depend on the order in which sprites are looked at; a sprite flagged in pass 3
//     is a seed as the plain pass would find it.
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
  bool anyVisible = false;
};

// Passes 1 and 2, and the lists. The index's first rectangles are the drawn places of the
// sprites that stay, the second the current places of the visible ones.
void WalkList(BlitfieldState* field, SpriteIndex* ix, Lists* l, int64_t width,
              int64_t height) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    s->wasVisible = s->visible;
    if (s->image == nullptr) {
      s->visible = 0;
    } else {
      const int64_t w = s->image->width;
      const int64_t h = s->image->height;
      const int64_t sx = int64_t{s->x} - field->scrollX;
      const int64_t sy = int64_t{s->y} - field->scrollY;
      s->visible = sx < width && sx + w >= 0 && sy < height && sy + h >= 0 ? 1 : 0;
      if (s->changed == 0 &&
          (s->x != s->drawnX || s->y != s->drawnY || w != s->drawnWidth || h != s->drawnHeight)) {
        s->changed = 1;
      }
    }
    if (s->changed && s->wasVisible && s->erase == 0) s->erase = 1;
    const bool staying = s->wasVisible && s->erase == 0;
    uint8_t bits = 0;
    ix->present[i] = staying ? 1 : 0;
    if (staying) {
      ix->boxes[i] = Drawn(s);
      l->anyStaying = true;
      bits |= kStaying;
    }
    ix->present2[i] = s->visible;
    if (s->visible) {
      ix->boxes2[i] = Current(s);
      l->anyVisible = true;
      bits |= kVisible;
    }
    ix->priority[i] = s->priority;
    if (s->erase) l->erase[l->erases++] = i;
    if (s->marked) {
      l->draw[l->draws++] = i;
      bits |= kMarked;
    } else if (s->visible && (s->wasVisible == 0 || s->erase || s->changed)) {
      l->seeds[l->seedCount++] = i;
    }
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
      if ((ix->flags[k] & (kVisible | kMarked)) == kVisible) l->seeds[l->seedCount++] = k;
    });
  }
}

// Marks sprite i and pushes it on the work list.
void Mark(BlitfieldState* field, SpriteIndex* ix, Lists* l, uint32_t* top, uint32_t i) noexcept {
  ix->flags[i] |= kMarked;
  SpriteAt(field, i)->marked = kMarkDone;
  l->draw[l->draws++] = i;
  l->stack[(*top)++] = i;
}

// Everything the sprites on the work list drag along (visible, not marked, of higher priority,
// overlapping now), and what that drags along.
void Drain(BlitfieldState* field, SpriteIndex* ix, Lists* l, uint32_t top) noexcept {
  while (top > 0) {
    const uint32_t i = l->stack[--top];
    const GridBox place = ix->boxes2[i];
    const int32_t p = ix->priority[i];
    // Only visible sprites are in this grid; a marked one is done with, and the grid forgets
    // it.
    auto done = [&](uint32_t j) { return (ix->flags[j] & kMarked) != 0; };
    ix->grid.ForEach(place, done, [&](uint32_t j) {
      if (ix->priority[j] > p && Overlap(ix->boxes2[j], place)) Mark(field, ix, l, &top, j);
    });
  }
}

// Pass 4.
void Cascade(BlitfieldState* field, SpriteIndex* ix, Lists* l) noexcept {
  const uint32_t premarked = l->draws;
  bool again = false;
  for (uint32_t k = 0; k < premarked && !again; ++k) {
    again = (ix->flags[l->draw[k]] & kVisible) != 0;
  }
  if ((l->seedCount == 0 && !again) || !l->anyVisible) return;
  ix->grid.Build(ix->boxes2, ix->present2, SpriteCount(field));
  // Sprites marked since the last composition take their cascade again from where they are.
  uint32_t top = 0;
  for (uint32_t k = 0; k < premarked; ++k) {
    const uint32_t i = l->draw[k];
    if ((ix->flags[i] & kVisible) == 0) continue;
    SpriteAt(field, i)->marked = kMarkDone;
    l->stack[top++] = i;
  }
  Drain(field, ix, l, top);
  for (uint32_t k = 0; k < l->seedCount; ++k) {
    const uint32_t i = l->seeds[k];
    if ((ix->flags[i] & kMarked) != 0) continue;
    top = 0;
    Mark(field, ix, l, &top, i);
    Drain(field, ix, l, top);
  }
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
  std::sort(l.draw, l.draw + l.draws);
  for (uint32_t k = 0; k < l.draws; ++k) {
    SpriteData* s = SpriteAt(field, l.draw[k]);
    DrawSprite(field, s);
    s->marked = 0;
  }
  return true;
}

}  // namespace blitfield
