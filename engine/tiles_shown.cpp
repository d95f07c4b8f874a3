#include "engine/tiles_shown.h"

#include <cstdint>

namespace blitfield {

namespace {

// The scrolls of the fields that filled their frame buffers last. A field whose slot went to
// another loses tilesShown: only the restores' work changes, never the pixels. A field closed
// and another made at its address fills its frame buffer before tilesShown is set, which
// takes the slot again.
struct Slot {
  const BlitfieldState* field;
  int32_t scrollX, scrollY;
};
constexpr int kSlots = 16;
Slot gSlots[kSlots];
int gNext = 0;

Slot* Find(const BlitfieldState* field) noexcept {
  for (Slot& s : gSlots) {
    if (s.field == field) return &s;
  }
  return nullptr;
}

}  // namespace

void NoteTilesShown(BlitfieldState* field) noexcept {
  Slot* s = Find(field);
  if (s == nullptr) {
    s = &gSlots[gNext];
    gNext = (gNext + 1) % kSlots;
  }
  *s = {field, field->scrollX, field->scrollY};
  field->tilesShown = 1;
}

void CheckTilesShown(BlitfieldState* field) noexcept {
  if (field->tilesShown == 0) return;
  const Slot* s = Find(field);
  if (s == nullptr || s->scrollX != field->scrollX || s->scrollY != field->scrollY) {
    field->tilesShown = 0;
  }
}

}  // namespace blitfield
