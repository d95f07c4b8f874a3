// SpriteIndex storage: all arrays are made together, so they always have the same room.
#include "engine/sprite_index.h"

#include <new>

namespace blitfield {

namespace {

void Free(SpriteIndex* s) noexcept {
  delete[] s->boxes;
  delete[] s->present;
  delete[] s->boxes2;
  delete[] s->found;
  delete[] s->priority;
  delete[] s->flags;
  delete[] s->images;
  for (uint32_t*& list : s->lists) delete[] list;
}

}  // namespace

SpriteIndex::~SpriteIndex() {
  Free(this);
}

bool SpriteIndex::Reserve(uint32_t n) noexcept {
  if (n <= capacity) return true;
  SpriteIndex fresh;
  fresh.boxes = new (std::nothrow) GridBox[n];
  fresh.present = new (std::nothrow) uint8_t[n];
  fresh.boxes2 = new (std::nothrow) GridBox[n];
  fresh.found = new (std::nothrow) uint32_t[n];
  fresh.priority = new (std::nothrow) int32_t[n];
  fresh.flags = new (std::nothrow) uint8_t[n];
  fresh.images = new (std::nothrow) const OffscreenImage*[n];
  bool ok = fresh.boxes != nullptr && fresh.present != nullptr && fresh.boxes2 != nullptr &&
            fresh.found != nullptr && fresh.priority != nullptr && fresh.flags != nullptr &&
            fresh.images != nullptr;
  for (uint32_t*& list : fresh.lists) {
    list = new (std::nothrow) uint32_t[n];
    ok = ok && list != nullptr;
  }
  if (!ok) return false;  // `fresh` frees what it got
  Free(this);
  boxes = fresh.boxes;
  present = fresh.present;
  boxes2 = fresh.boxes2;
  found = fresh.found;
  priority = fresh.priority;
  flags = fresh.flags;
  images = fresh.images;
  for (int k = 0; k < kLists; ++k) lists[k] = fresh.lists[k];
  fresh.boxes = nullptr;
  fresh.present = nullptr;
  fresh.boxes2 = nullptr;
  fresh.found = nullptr;
  fresh.priority = nullptr;
  fresh.flags = nullptr;
  fresh.images = nullptr;
  for (uint32_t*& list : fresh.lists) list = nullptr;
  capacity = n;
  return true;
}

}  // namespace blitfield
