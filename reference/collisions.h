// The collision set: the sprites of one field that take part in collisions, in the order they
// entered, each held with one use; once per frame every pair is tested for pixel-exact overlap.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"
#include "reference/ptr_array.h"
#include "reference/records.h"

namespace reference {

class CollisionSet {
 public:
  explicit CollisionSet(BlitfieldState* field) noexcept : owner(field) {}
  ~CollisionSet();
  CollisionSet(const CollisionSet&) = delete;
  CollisionSet& operator=(const CollisionSet&) = delete;

  void Add(SpriteData& s) noexcept;
  void Remove(SpriteData& s) noexcept;
  void Regroup(SpriteData& s) noexcept;
  void Check(CollisionHandlerFn handler) noexcept;
  bool TestPair(const SpriteData& a, const SpriteData& b) const noexcept;

  BlitfieldState* owner;
  PtrArray members{0, nullptr, 0, 0};
  PtrArray snapshot{0, nullptr, 0, 0};
  uint8_t inPass = 0;
  uint8_t orphaned = 0;  // the field closed during a pass: the pass deletes the set
};

// Deletes the set, or leaves that to the pass under way.
void DestroyCollisionSet(CollisionSet* set) noexcept;

}  // namespace reference
