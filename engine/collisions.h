// CollisionSet: the sprites of one field that take part in collisions (attached, Group not 0),
// and the per-frame pairwise pass that raises Collision for sprites touching with opaque pixels.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"
#include "engine/ptr_array.h"
#include "engine/sprite_data.h"
#include "hostapi/host_interface.h"

namespace blitfield {

class OverlapMemo;
struct PairTable;
struct SpriteIndex;

class CollisionSet {
 public:
  explicit CollisionSet(BlitfieldState* field) noexcept;
  // Frees both arrays and drops the use of any sprite still a member.
  virtual ~CollisionSet();
  CollisionSet(const CollisionSet&) = delete;
  CollisionSet& operator=(const CollisionSet&) = delete;

  // Takes the sprite in (one use of its instance) unless its group is 0 or it is a member.
  virtual void Add(SpriteData* sprite) noexcept;
  // Drops a member and its use; others are ignored.
  virtual void Remove(SpriteData* sprite) noexcept;
  // Add or Remove according to the sprite's current group.
  virtual void Regroup(SpriteData* sprite) noexcept;
  // The pass over a snapshot of the members, calling handler(owner instance, s1, s2).
  virtual void Check(CollisionHandlerFn handler) noexcept;
  // Some world pixel opaque in both sprites' images.
  bool TestPair(const SpriteData* a, const SpriteData* b) const noexcept;

  BlitfieldState* owner;
  PtrArray members;   // in the order they entered
  PtrArray snapshot;  // the copy a pass works on; its storage is kept between passes
  // Changes of `members` (every Add and Remove that took effect), and their count when the
  // snapshot was last copied: what was packed from the snapshot describes the members only
  // while the two agree.
  uint64_t membership = 0;
  uint64_t snapshotOf = 0;
  // Set while Check runs, so that a handler that closes the field does not destroy the set
  // under the pass: DestroyCollisionSet then leaves it to the pass to finish.
  uint8_t inPass = 0;
  uint8_t orphaned = 0;
  // The pass's spatial index, kept between passes; made for larger sets only.
  SpriteIndex* index = nullptr;
  // What the pass packs from the snapshot for its scans, kept between passes.
  PairTable* pairs = nullptr;
  // The pass's pixel-test answers by pair of images and offset, kept between passes.
  OverlapMemo* memo = nullptr;
  // Handler calls in the last pass, by which the next decides whether to build its index.
  uint64_t lastCalls = 0;
  // Pairs that took the pixel test in the last pass, by which the next decides on the memo.
  uint64_t lastTests = 0;
};

// The close hook's way to end a set: deletes it now, or, while its pass runs, marks it orphaned
// so that Check stops calling handlers and deletes it when the pass ends.
void DestroyCollisionSet(CollisionSet* set) noexcept;

}  // namespace blitfield
