// The per-frame collision pass and the pixel test.
//
//   - The pass works on a snapshot of the members, every sprite in it locked until the pass
//     ends, so that handlers may attach, detach, regroup or close sprites while it runs.
//   - Pairs come in a fixed order: each sprite A from the last member down, against every
//     earlier member B from the one just before A down to the first; s1 is always the sprite
//     that entered the set later. A's group is read when its turn begins; everything else is
//     read afresh at each pair, so a handler's changes count from the next pair on. A sprite
//     that lost its image, left the field, or (as B) dropped to group 0 takes no further part.
//   - A handler that closes the field orphans the set: no more handlers are called, the
//     snapshot is unlocked, and the pass deletes the set as its last act.
//   - A pass begun from inside a handler of this set's own pass (a handler that calls Update)
//     tests nothing: the outer pass is still working through this frame's pairs, on the
//     snapshot that a second pass would overwrite.
//   - Positions and sizes are taken in 64 bits and indices in 32: every result that the 16-bit
//     rules give for values inside 16 bits stays, sprites that meet across world x or y = 32768
//     collide, and sets of any size are tested whole.
//
// A spatial index may later hand each turn its partners, as long as it keeps them in this
// order, reads positions afresh after every handler call, and leaves the tests as they are.
#include <algorithm>
#include <cstdint>

#include "engine/collisions.h"
#include "gfx/offscreen_image.h"
#include "plugin/host_entries.h"

namespace blitfield {

namespace {

struct Box {
  int64_t left, top, right, bottom;
};

Box BoxOf(const SpriteData* s) noexcept {
  return {s->x, s->y, int64_t{s->x} + s->image->width, int64_t{s->y} + s->image->height};
}

// The mask's bit rows, or null for an image that counts as opaque everywhere.
const pixels::Surface* OpaqueBits(const OffscreenImage* image) noexcept {
  return image->HasMask() ? &image->MaskBits() : nullptr;
}

// Sprites of the same non-negative group never collide; a negative group meets every group.
bool GroupsMeet(int32_t a, int32_t b) noexcept {
  return !(a >= 0 && b >= 0 && a == b);
}

SpriteData* Entry(const CollisionSet& set, uint32_t i) noexcept {
  return static_cast<SpriteData*>(set.snapshot.items[i]);
}

// Still drawn on the set's field: a sprite that lost its image or moved to another field since
// the snapshot was taken is left out.
bool TakesPart(const CollisionSet& set, const SpriteData* s) noexcept {
  return s->image != nullptr && s->owner == set.owner;
}

// Sprite i's turn against every earlier entry. False once a handler has closed the field.
bool RunTurn(CollisionSet& set, CollisionHandlerFn handler, HostRef field, uint32_t i) noexcept {
  SpriteData* a = Entry(set, i);
  const int32_t groupA = a->group;
  if (groupA == 0 || !TakesPart(set, a)) return true;
  for (uint32_t j = i; j-- > 0;) {
    SpriteData* b = Entry(set, j);
    if (!TakesPart(set, b) || b->group == 0 || !GroupsMeet(groupA, b->group)) continue;
    if (!set.TestPair(a, b)) continue;
    handler(field, a->instance, b->instance);
    if (set.orphaned != 0) return false;
    if (!TakesPart(set, a)) return true;
  }
  return true;
}

}  // namespace

bool CollisionSet::TestPair(const SpriteData* a, const SpriteData* b) const noexcept {
  if (a == nullptr || b == nullptr || a->image == nullptr || b->image == nullptr) return false;
  const Box p = BoxOf(a);
  const Box q = BoxOf(b);
  if (p.right < q.left || q.right < p.left || p.bottom < q.top || q.bottom < p.top) return false;
  const int64_t x0 = std::max(p.left, q.left);
  const int64_t y0 = std::max(p.top, q.top);
  const int64_t w = std::min(p.right, q.right) - x0;
  const int64_t h = std::min(p.bottom, q.bottom) - y0;
  // Rectangles that only touch test no pixel.
  if (w <= 0 || h <= 0) return false;
  // The window lies inside both images, so every offset and size fits an image's int32 side.
  return pixels::AnyOpaqueInBoth(
      OpaqueBits(a->image), static_cast<int32_t>(x0 - p.left), static_cast<int32_t>(y0 - p.top),
      OpaqueBits(b->image), static_cast<int32_t>(x0 - q.left), static_cast<int32_t>(y0 - q.top),
      static_cast<int32_t>(w), static_cast<int32_t>(h));
}

void CollisionSet::Check(CollisionHandlerFn handler) noexcept {
  if (handler == nullptr || owner == nullptr || inPass != 0 || orphaned != 0) return;
  const uint32_t n = members.count;
  if (n < 2) return;
  // The storage is kept from pass to pass and made anew only for a larger set than ever.
  if (snapshot.count < n) {
    snapshot.RemoveAll();
    if (!snapshot.SetCapacity(n)) return;
  }
  for (uint32_t i = 0; i < n; ++i) snapshot.At(i) = members.items[i];

  inPass = 1;
  for (uint32_t i = 0; i < n; ++i) host::ZUNOLockObject(Entry(*this, i)->instance);
  const HostRef field = owner->instance;
  for (uint32_t i = n; i-- > 1;) {
    if (!RunTurn(*this, handler, field, i)) break;
  }
  for (uint32_t i = 0; i < n; ++i) host::ZUNOUnlockObject(Entry(*this, i)->instance);
  inPass = 0;
  if (orphaned != 0) delete this;
}

}  // namespace blitfield
