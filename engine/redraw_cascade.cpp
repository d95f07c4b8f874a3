// MarkForRedraw and the cascade behind it.
#include "engine/redraw_cascade.h"

#include "engine/overlap.h"
#include "engine/sprite_list.h"

namespace blitfield {

namespace {

// The pair loop of the cascade: marks pending every visible, unmarked sprite of strictly higher
// priority whose current rectangle overlaps `s`. Returns how many it marked. A spatial index
// may replace the walk as long as it marks the same sprites.
uint32_t DragAlong(BlitfieldState* field, const SpriteData* s) noexcept {
  const int32_t p = s->priority;
  uint32_t found = 0;
  const uint32_t n = SpriteCount(field);
  for (uint32_t i = 0; i < n; ++i) {
    SpriteData* t = SpriteAt(field, i);
    if (t->visible && t->priority > p && t->marked == 0 && OverlapsNow(s, t)) {
      t->marked = kMarkPending;
      ++found;
    }
  }
  return found;
}

}  // namespace

void DrainCascade(BlitfieldState* field, uint32_t pending) noexcept {
  // In a list sorted by priority every sprite dragged along lies behind the one that drags it,
  // so one walk takes them all; further walks only serve a list out of order.
  while (pending > 0) {
    bool progress = false;
    const uint32_t n = SpriteCount(field);
    for (uint32_t i = 0; i < n && pending > 0; ++i) {
      SpriteData* s = SpriteAt(field, i);
      if (s->marked != kMarkPending) continue;
      s->marked = kMarkDone;
      --pending;
      pending += DragAlong(field, s);
      progress = true;
    }
    if (!progress) return;
  }
}

void MarkForRedraw(BlitfieldState* field, SpriteData* sprite) noexcept {
  if (field == nullptr || sprite == nullptr) return;
  sprite->marked = kMarkDone;
  DrainCascade(field, DragAlong(field, sprite));
}

}  // namespace blitfield
