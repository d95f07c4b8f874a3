// PairTable: what the collision pass packs from its snapshot, so that a turn reads the records
// of likely partners only. Per entry: its group when it takes part (attached to the set's field,
// with an image and a non-zero group), else 0. Per group value, for the first few positive
// groups: the entries that group can meet (taking part, of another group or of a negative one),
// in ascending order, each with its record and its image's size; plus the same list of every
// entry that takes part, for negative groups and groups without a list of their own.
//
// Only a change made through the library (SpriteEpoch) can alter any of it; positions are
// never packed, as the host writes them straight into the records. A table packed over the
// whole snapshot of the members as they still are (the set's membership count) with no change
// since is good for the next pass as it stands; one packed in the middle of a pass describes
// that pass's snapshot only, whose order a change of membership has shifted since.
#pragma once

#include <cstdint>

#include "engine/scratch_array.h"
#include "engine/sprite_data.h"
#include "hostapi/host_interface.h"

namespace blitfield {

class CollisionSet;
class OffscreenImage;

struct PartnerList {
  // Room for n entries in every array; false without memory (see PairTable::Reserve).
  bool Reserve(uint32_t n) noexcept;

  ScratchArray<uint32_t> entry;            // snapshot index
  ScratchArray<const SpriteData*> record;  // its record
  ScratchArray<int32_t> size;              // its image's width and height, in pairs
  ScratchArray<const OffscreenImage*> image;
  ScratchArray<HostRef> instance;
  uint32_t length = 0;
  uint32_t hint = 0;  // where the last search in the list ended
  // The one size of every entry's image, or -1 when they differ.
  int32_t sameWidth = -1, sameHeight = -1;
};

struct PairTable {
  static constexpr int kGroupLists = 4;

  // Room for n entries, the contents unspecified once it grows. Without memory false, and
  // `capacity` stays: some arrays may have grown and lost their contents, but every one still
  // has room for `capacity` entries. No packing is lost that way: a table that describes the
  // set was packed over all of its members, so it is never asked for more room than it has.
  bool Reserve(uint32_t n) noexcept;
  // Packs entries [0, n) of the set's snapshot as they are now; n is at most the room.
  void Build(const CollisionSet& set, uint32_t n) noexcept;
  // Packed over all n entries of a snapshot of the members as they are now, nothing changed.
  bool Describes(const CollisionSet& set, uint32_t n) const noexcept;
  // The partners a sprite of group g can meet. With `exact` false the list may hold entries
  // of g's own group too (a group without a list of its own): the caller checks `key`.
  PartnerList& ListFor(int32_t g, bool* exact) noexcept {
    *exact = true;
    for (int k = 0; k < groupLists; ++k) {
      if (g > 0 && listGroup[k] == g) return lists[k];
    }
    *exact = g < 0;
    return lists[groupLists];
  }

  ScratchArray<int32_t> key;           // per entry: its group when taking part, else 0
  PartnerList lists[kGroupLists + 1];  // one per group in listGroup, then "every entry"
  int32_t listGroup[kGroupLists] = {};
  int groupLists = 0;
  uint64_t epoch = 0;    // SpriteEpoch when built
  uint64_t members = 0;  // the set's membership count when its snapshot was taken
  uint32_t entries = 0;  // how many entries it was built over
  uint32_t capacity = 0;
};

// A sprite of group a and one of group b (both non-zero) may collide.
inline bool GroupsMeet(int32_t a, int32_t b) noexcept {
  return a < 0 || b < 0 || a != b;
}

}  // namespace blitfield
