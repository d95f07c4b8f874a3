#include "reference/collisions.h"

#include "hostapi/host_entries.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

// MEND(collision pass): a sprite takes part while it has an image on this set's field; one
// that lost its image or moved to another field during the pass is left out.
bool TakesPart(const CollisionSet& set, const SpriteData& s) noexcept {
  return s.image != nullptr && s.owner == set.owner;
}

bool GroupsMeet(int32_t a, int32_t b) noexcept {
  return !(a >= 0 && b >= 0 && a == b);
}

SpriteData& Entry(const CollisionSet& set, uint32_t i) noexcept {
  return *Sprite(set.snapshot.items[i]);
}

}  // namespace

CollisionSet::~CollisionSet() {
  for (uint32_t i = members.count; i-- > 0;)
    host::ZUNOUnlockObject(Sprite(members.items[i])->instance);
  members.RemoveAll();
  snapshot.RemoveAll();
}

void CollisionSet::Add(SpriteData& s) noexcept {
  if (s.group == 0) return;
  for (uint32_t i = 0; i < members.count; ++i) {
    if (members.items[i] == &s) return;
  }
  if (!members.Append(&s)) return;
  host::ZUNOLockObject(s.instance);
}

void CollisionSet::Remove(SpriteData& s) noexcept {
  for (uint32_t i = members.count; i-- > 0;) {
    if (members.items[i] == &s) {
      members.RemoveAt(i);
      host::ZUNOUnlockObject(s.instance);
      return;
    }
  }
}

void CollisionSet::Regroup(SpriteData& s) noexcept {
  if (s.group != 0) {
    Add(s);
  } else {
    Remove(s);
  }
}

// Exact in 64 bits: the 16-bit results wherever they fit, and right beyond.
bool CollisionSet::TestPair(const SpriteData& a, const SpriteData& b) const noexcept {
  if (a.image == nullptr || b.image == nullptr) return false;
  const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
  const int64_t axEnd = ax + a.image->width, ayEnd = ay + a.image->height;
  const int64_t bxEnd = bx + b.image->width, byEnd = by + b.image->height;
  if (axEnd < bx || bxEnd < ax || ayEnd < by || byEnd < ay) return false;
  const int64_t x0 = ax > bx ? ax : bx, y0 = ay > by ? ay : by;
  const int64_t width = (axEnd < bxEnd ? axEnd : bxEnd) - x0;
  const int64_t height = (ayEnd < byEnd ? ayEnd : byEnd) - y0;
  if (height <= 0 || width <= 0) return false;
  for (int64_t r = 0; r < height; ++r) {
    for (int64_t c = 0; c < width; ++c) {
      if (a.image->IsOpaque(static_cast<int16_t>(x0 - ax + c), static_cast<int16_t>(y0 - ay + r)) &&
          b.image->IsOpaque(static_cast<int16_t>(x0 - bx + c), static_cast<int16_t>(y0 - by + r))) {
        return true;
      }
    }
  }
  return false;
}

void CollisionSet::Check(CollisionHandlerFn handler) noexcept {
  // MEND(collision pass): a pass begun inside this set's own pass (a handler calling Update)
  // tests nothing; the outer pass still works on the snapshot.
  if (handler == nullptr || inPass != 0 || orphaned != 0) return;
  const uint32_t n = members.count;
  if (n < 2) return;
  if (snapshot.count < n) {
    snapshot.RemoveAll();
    if (!snapshot.SetCapacity(n)) return;
  }
  for (uint32_t i = 0; i < n; ++i) snapshot.items[i] = members.items[i];
  snapshot.count = n;
  inPass = 1;
  for (uint32_t i = 0; i < n; ++i) host::ZUNOLockObject(Entry(*this, i).instance);
  const HostRef field = owner->instance;
  bool ended = false;
  for (uint32_t i = n; i-- > 1 && !ended;) {
    SpriteData& a = Entry(*this, i);
    const int32_t groupA = a.group;
    if (groupA == 0 || !TakesPart(*this, a)) continue;
    for (uint32_t j = i; j-- > 0;) {
      SpriteData& b = Entry(*this, j);
      // MEND(collision pass): a partner that dropped to group 0 is no longer in the test.
      if (!TakesPart(*this, b) || b.group == 0 || !GroupsMeet(groupA, b.group)) continue;
      if (!TestPair(a, b)) continue;
      handler(field, a.instance, b.instance);
      // MEND(collision pass): a handler that closed the field ends the pass.
      if (orphaned != 0) {
        ended = true;
        break;
      }
      if (!TakesPart(*this, a)) break;
    }
  }
  for (uint32_t i = 0; i < n; ++i) host::ZUNOUnlockObject(Entry(*this, i).instance);
  inPass = 0;
  if (orphaned != 0) delete this;
}

void DestroyCollisionSet(CollisionSet* set) noexcept {
  if (set == nullptr) return;
  if (set->inPass != 0) {
    set->orphaned = 1;
  } else {
    delete set;
  }
}

}  // namespace reference
