// The plain passes 1 to 6 of a composition:
//
//   1. visibility and change     4. redraw decision (the overlap cascade)
//   2. erase decision            5. restore the places sprites leave
//   3. uncovering                6. draw, back to front
//
// Every pass walks the whole list and finishes before the next begins; all bookkeeping lives in
// the sprites' flags and the dirty grid, so a frame allocates nothing. These passes are the
// reference: a frame normally runs the same passes with sprites looked up by place
// (engine/compose_by_place.cpp), and these only when there is no memory for that.
#include "engine/compose_plain.h"

#include <cstdint>

#include "engine/draw_sprite.h"
#include "engine/overlap.h"
#include "engine/place_rules.h"
#include "engine/redraw_cascade.h"
#include "engine/restore.h"
#include "engine/sprite_list.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

namespace {

// Pass 1. A sprite without an image is not on screen: it keeps its drawn rectangle, so the place
// where its last image lies is restored once, and it is drawn again once it has an image.
void FindChanges(BlitfieldState* field, int64_t width, int64_t height) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    s->wasVisible = s->visible;
    if (s->image == nullptr) {
      s->visible = 0;
      continue;
    }
    const int64_t w = s->image->width;
    const int64_t h = s->image->height;
    const int64_t sx = int64_t{s->x} - field->scrollX;
    const int64_t sy = int64_t{s->y} - field->scrollY;
    s->visible = OnView(sx, sy, w, h, width, height) ? 1 : 0;
    if (s->changed == 0 && MovedSinceDrawn(*s, w, h)) s->changed = 1;
  }
}

// Pass 2: what was on screen and changed leaves its place.
void DecideErase(BlitfieldState* field) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->changed && s->wasVisible && s->erase == 0) s->erase = 1;
  }
}

// Pass 3, the pair loop: a sprite on screen whose drawn place overlaps a place being restored
// loses pixels there and must be drawn again.
void FlagUncovered(BlitfieldState* field, const SpriteData* s) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* t = SpriteAt(field, i);
    if (t->wasVisible && t->erase == 0 && OverlapsDrawn(s, t)) t->changed = 1;
  }
}

void FindUncovered(BlitfieldState* field) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    const SpriteData* s = SpriteAt(field, i);
    if (s->erase) FlagUncovered(field, s);
  }
}

// Pass 4. Sprites marked since the last composition (by a scroll or a repainted tile) may have
// moved since; their cascade is taken again with their current rectangles, so that whatever
// they now overlap from above is drawn over them again. Then every visible sprite that came
// into view, leaves a place or changed starts a cascade of its own.
void DecideRedraw(BlitfieldState* field) noexcept {
  const uint32_t n = SpriteCount(field);
  uint32_t pending = 0;
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->marked && s->visible) {
      s->marked = kMarkPending;
      ++pending;
    }
  }
  DrainCascade(field, pending);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->visible && s->marked == 0 && (s->wasVisible == 0 || s->erase || s->changed)) {
      MarkForRedraw(field, s);
    }
  }
}

// Pass 5.
void RestoreErased(BlitfieldState* field) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->erase) {
      RestoreBackground(field, s);
      s->erase = 0;
    }
  }
}

// Pass 6: the list is in ascending priority order, so this draws back to front.
void DrawMarked(BlitfieldState* field) noexcept {
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* s = SpriteAt(field, i);
    if (s->marked) {
      DrawSprite(field, s);
      s->marked = 0;
    }
  }
}

}  // namespace

void ComposePlain(BlitfieldState* field, int64_t width, int64_t height) noexcept {
  FindChanges(field, width, height);
  DecideErase(field);
  FindUncovered(field);
  DecideRedraw(field);
  RestoreErased(field);
  DrawMarked(field);
}

}  // namespace blitfield
