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
//     collide, and sets of any size are tested whole. The pair test works in 32 bits where
//     every edge and every difference of two fits them, which gives the same answers.
//
// Finding the partners. Until a handler runs, no sprite can change, so the rectangles read at
// the start of the pass are the sprites' own: a grid over them (SpriteIndex) hands each turn the
// few earlier members whose rectangles may overlap A's, and every other pair would fail the
// rectangle test anyway. A handler may move any sprite (the host writes positions straight into
// the records, unseen), so once one has run the pass scans every remaining pair with fresh
// positions. Groups, images and fields change only through the library (SpriteEpoch): while the
// count stands, the scan takes them from a PairTable and reads only the positions of the
// partners A's group can meet, repacking the table when a handler changed one. An index built
// from fresh reads is good again until the next handler call; the pass builds one once it has
// scanned, since the last handler call, several times as many pairs as a build reads, and does
// without it altogether after a pass whose handlers ran so often that it scanned nearly every
// pair. Either way every pair that is tested, and every handler call, is the one the plain pair
// loop would make.
//
// The pixel test's answer depends only on the two images and the offset between them: after a
// pass with many tests the next keeps the answers (OverlapMemo) and reads one bit for a pair of
// images met at an offset seen before. A partner list whose images all have one size is scanned
// with that size in every lane.
#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/collisions.h"
#include "engine/opaque_overlap.h"
#include "engine/overlap_memo.h"
#include "engine/pair_table.h"
#include "engine/place_rules.h"
#include "engine/rect_scan.h"
#include "engine/sprite_epoch.h"
#include "engine/sprite_index.h"
#include "gfx/offscreen_image.h"
#include "hostapi/host_entries.h"

namespace blitfield {

namespace {

// Below this many members a plain scan costs less than building the index.
constexpr uint32_t kIndexFrom = 48;
// A pass that called handlers more often than once per this many members scanned nearly all
// of its pairs anyway (the index goes at the first call): the next one starts without it.
constexpr uint64_t kDenseEvery = 8;
// A build over k entries costs about as much as scanning this many times k pairs.
constexpr uint64_t kBuildCost = 4;
// Pixel tests in a pass from which the next one keeps their answers.
constexpr uint64_t kMemoFrom = 256;
// How many entries ahead a scan asks for records.
constexpr uint32_t kAhead = 16;

// The mask's bit rows, or null for an image that counts as opaque everywhere.
const pixels::Surface* OpaqueBits(const OffscreenImage* image) noexcept {
  return image->HasMask() ? &image->MaskBits() : nullptr;
}

SpriteData* Entry(const CollisionSet& set, uint32_t i) noexcept {
  return static_cast<SpriteData*>(set.snapshot.items[i]);
}

// Still drawn on the set's field: a sprite that lost its image or moved to another field since
// the snapshot was taken is left out.
bool TakesPart(const CollisionSet& set, const SpriteData* s) noexcept {
  return s->image != nullptr && s->owner == set.owner;
}

// TestPair's first step: rectangles apart (touching is not apart; the pixel test then finds no
// width or height).
bool Apart(const WorldRect& a, const WorldRect& b) noexcept {
  return a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
}

// The number of list entries below `below`, walked from where the last answer for this list
// was: turns come from the last entry down, so it is a step or two away.
uint32_t CountBelow(PartnerList& list, uint32_t below) noexcept {
  uint32_t p = std::min(list.hint, list.length);
  while (p > 0 && list.entry[p - 1] >= below) --p;
  while (p < list.length && list.entry[p] < below) ++p;
  list.hint = p;
  return p;
}

// The pixel test of two placed images whose rectangles meet in a w x h window at (x0, y0), in
// the type the caller's values fit; with a memo, an answer already found for this pair of
// images at this offset is taken from it.
template <class Int>
bool TestWindow(const OffscreenImage* ia, Int ax, Int ay, const OffscreenImage* ib, Int bx, Int by,
                Int x0, Int y0, Int w, Int h, OverlapMemo* memo) noexcept {
  OverlapMemo::Cell cell{nullptr, 0};
  if (memo != nullptr) {
    cell = memo->Find(ia, ib, bx - ax, by - ay);
    if (cell.word != nullptr && (*cell.word & cell.bit << 32) != 0)
      return (*cell.word & cell.bit) != 0;
  }
  // The window lies inside both images, so every offset and size fits an image's int32 side.
  const bool meet =
      OpaqueOverlap(OpaqueBits(ia), static_cast<int32_t>(x0 - ax), static_cast<int32_t>(y0 - ay),
                    OpaqueBits(ib), static_cast<int32_t>(x0 - bx), static_cast<int32_t>(y0 - by),
                    static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (cell.word != nullptr) *cell.word |= cell.bit << 32 | (meet ? cell.bit : 0);
  return meet;
}

// TestPair's steps in Int, for values whose edges and their differences fit it.
template <class Int>
bool TestIn(const OffscreenImage* ia, Int ax, Int ay, const OffscreenImage* ib, Int bx, Int by,
            OverlapMemo* memo) noexcept {
  const Int ar = ax + Int{ia->width}, ab = ay + Int{ia->height};
  const Int br = bx + Int{ib->width}, bb = by + Int{ib->height};
  // Apart (touching is not apart; the window then has no width or height).
  if (ar < bx || br < ax || ab < by || bb < ay) return false;
  const Int x0 = std::max(ax, bx), y0 = std::max(ay, by);
  const Int w = std::min(ar, br) - x0, h = std::min(ab, bb) - y0;
  // Rectangles that only touch test no pixel.
  if (w <= 0 || h <= 0) return false;
  return TestWindow<Int>(ia, ax, ay, ib, bx, by, x0, y0, w, h, memo);
}

// Positions in [-2^28, 2^28) and sides in [0, 2^29): every edge, and every difference of two,
// fits 32 bits, which on 32-bit x86 saves the 64-bit steps for all places but far-off ones.
inline bool FitsInt32(int32_t ax, int32_t ay, const OffscreenImage* ia, int32_t bx, int32_t by,
                      const OffscreenImage* ib) noexcept {
  constexpr uint32_t kBias = 1u << 28;
  const uint32_t bits = (static_cast<uint32_t>(ax) + kBias) | (static_cast<uint32_t>(ay) + kBias) |
                        (static_cast<uint32_t>(bx) + kBias) | (static_cast<uint32_t>(by) + kBias) |
                        static_cast<uint32_t>(ia->width) | static_cast<uint32_t>(ia->height) |
                        static_cast<uint32_t>(ib->width) | static_cast<uint32_t>(ib->height);
  return bits < 2 * kBias;
}

// TestPair for two images placed with their top-left pixels at (ax, ay) and (bx, by); with a
// memo, an answer already found for this pair of images at this offset is taken from it.
inline bool TestPlaced(const OffscreenImage* ia, int32_t ax, int32_t ay, const OffscreenImage* ib,
                       int32_t bx, int32_t by, OverlapMemo* memo = nullptr) noexcept {
  if (FitsInt32(ax, ay, ia, bx, by, ib)) return TestIn<int32_t>(ia, ax, ay, ib, bx, by, memo);
  return TestIn<int64_t>(ia, ax, ay, ib, bx, by, memo);
}

enum class After : uint8_t { kNext, kHandlerRan, kEndTurn, kEndPass };

// One pass over the snapshot.
class Pass {
 public:
  Pass(CollisionSet& set, CollisionHandlerFn handler, SpriteIndex* index, PairTable* table,
       OverlapMemo* memo) noexcept
      : set_(set),
        handler_(handler),
        field_(set.owner->instance),
        index_(index),
        table_(table),
        memo_(memo) {
    if (memo_ != nullptr) memo_->Sync(SpriteEpoch());
  }

  // Builds the index over entries [0, upTo) from what they are now.
  void Index(uint32_t upTo) noexcept {
    indexed_ = false;
    scanned_ = 0;
    if (index_ == nullptr) return;
    for (uint32_t k = 0; k < upTo; ++k) {
      const SpriteData* s = Entry(set_, k);
      const bool part = TakesPart(set_, s) && s->group != 0;
      index_->present[k] = part ? 1 : 0;
      if (part) index_->boxes[k] = CurrentPlace(s);
    }
    // Without memory for cells the grid answers every entry, which is still exact.
    index_->grid.Build(index_->boxes, index_->present, upTo);
    indexed_ = true;
  }

  uint64_t Calls() const noexcept { return calls_; }
  uint64_t Tests() const noexcept { return tests_; }

  // Sprite i's turn against every earlier entry. False once a handler has closed the field.
  bool Turn(uint32_t i) noexcept {
    turn_ = i;
    if (!indexed_ && index_ != nullptr && scanned_ >= kBuildCost * (i + 1)) Index(i + 1);
    SpriteData* a = Entry(set_, i);
    const int32_t groupA = a->group;
    if (groupA == 0 || !TakesPart(set_, a)) return true;
    After end = After::kNext;
    if (indexed_) {
      end = FromIndex(a, groupA, i);
    } else {
      end = table_ != nullptr ? ScanPacked(a, groupA, i) : Scan(a, groupA, i);
    }
    return end != After::kEndPass;
  }

 private:
  // The exact steps for one pair; `b` is entry j.
  After Pair(SpriteData* a, int32_t groupA, SpriteData* b) noexcept {
    if (!TakesPart(set_, b) || b->group == 0 || !GroupsMeet(groupA, b->group)) return After::kNext;
    ++tests_;
    if (a->image == nullptr || !TestPlaced(a->image, a->x, a->y, b->image, b->x, b->y, memo_))
      return After::kNext;
    handler_(field_, a->instance, b->instance);
    return AfterCall(a);
  }

  // What a handler call leaves: the memo forgets its pairs when the handler changed a sprite.
  After AfterCall(const SpriteData* a) noexcept {
    ++calls_;
    called_ = true;
    if (memo_ != nullptr) memo_->Sync(SpriteEpoch());
    if (set_.orphaned != 0) return After::kEndPass;
    if (!TakesPart(set_, a)) return After::kEndTurn;
    return After::kHandlerRan;
  }

  // Pair for list entry `at`, whose group, image and instance the table holds (the epoch has
  // not moved since it was packed); only the position is read from the record.
  After PackedPair(SpriteData* a, const PartnerList& list, uint32_t at) noexcept {
    const SpriteData* b = list.record[at];
    ++tests_;
    if (!TestPlaced(a->image, a->x, a->y, list.image[at], b->x, b->y, memo_)) return After::kNext;
    handler_(field_, a->instance, list.instance[at]);
    return AfterCall(a);
  }

  // The earlier entries whose rectangles may overlap A's, from the last down; after a handler
  // call the rest of the turn is scanned.
  After FromIndex(SpriteData* a, int32_t groupA, uint32_t i) noexcept {
    uint32_t* found = index_->found;
    const uint32_t n = index_->grid.Query(CurrentPlace(a), i, found);
    std::sort(found, found + n, [](uint32_t p, uint32_t q) { return p > q; });
    for (uint32_t k = 0; k < n; ++k) {
      const After r = Pair(a, groupA, Entry(set_, found[k]));
      if (r == After::kHandlerRan) {
        indexed_ = false;
        scanned_ = 0;
        return table_ != nullptr ? ScanPacked(a, groupA, found[k]) : Scan(a, groupA, found[k]);
      }
      if (r != After::kNext) return r;
    }
    return After::kNext;
  }

  // Repacks the table for the entries below this turn's A, which are all the rest of the pass
  // needs, when a change through the library made it stale.
  bool Repack() noexcept {
    // Nothing but a handler changes a sprite during the pass.
    if (!called_) return false;
    called_ = false;
    if (table_->epoch == SpriteEpoch()) return false;
    table_->Build(set_, turn_);
    return true;
  }

  // Entries j below `below` that A's group can meet, with fresh positions: the highest whose
  // rectangle may meet A's, found many at a time, takes the exact steps, then the search goes
  // on below it. After a handler call the rest is read afresh.
  After ScanPacked(SpriteData* a, int32_t groupA, uint32_t below) noexcept {
    Repack();
    bool exact = true;
    PartnerList* list = &table_->ListFor(groupA, &exact);
    uint32_t p = CountBelow(*list, below);
    WorldRect boxA = CurrentPlace(a);
    while (p > 0) {
      const auto width = static_cast<int32_t>(boxA.right - boxA.left);
      const auto height = static_cast<int32_t>(boxA.bottom - boxA.top);
      const int64_t found =
          list->sameWidth >= 0
              ? LastMayOverlapSame(list->record, p, a->x, a->y, width, height, list->sameWidth,
                                   list->sameHeight)
              : LastMayOverlap(list->record, list->size, p, a->x, a->y, width, height);
      if (found < 0) {
        scanned_ += p;
        break;
      }
      const auto at = static_cast<uint32_t>(found);
      scanned_ += p - at;
      p = at;
      const uint32_t j = list->entry[at];
      if (!exact && !GroupsMeet(groupA, table_->key[j])) continue;
      const After r = PackedPair(a, *list, at);
      if (r == After::kNext) continue;
      scanned_ = 0;
      if (r != After::kHandlerRan) return r;
      if (Repack()) {
        list = &table_->ListFor(groupA, &exact);
        p = CountBelow(*list, j);
      }
      boxA = CurrentPlace(a);  // the handler may have moved A
    }
    return After::kNext;
  }

  // Entries j below `below` with fresh reads. The rectangle test runs first: its reads are
  // the pair's own and it decides most pairs.
  After Scan(SpriteData* a, int32_t groupA, uint32_t below) noexcept {
    WorldRect boxA = CurrentPlace(a);
    for (uint32_t j = below; j-- > 0;) {
      ++scanned_;
      // The records lie wherever the host put its instances; ask for the ones ahead early.
      if (j >= kAhead) __builtin_prefetch(Entry(set_, j - kAhead));
      SpriteData* b = Entry(set_, j);
      const OffscreenImage* image = b->image;
      if (image == nullptr) continue;
      const WorldRect boxB{b->x, b->y, int64_t{b->x} + image->width, int64_t{b->y} + image->height};
      if (Apart(boxA, boxB)) continue;
      const After r = Pair(a, groupA, b);
      if (r == After::kHandlerRan) {
        scanned_ = 0;
        boxA = CurrentPlace(a);  // the handler may have moved A
        continue;
      }
      if (r != After::kNext) {
        scanned_ = 0;
        return r;
      }
    }
    return After::kNext;
  }

  CollisionSet& set_;
  CollisionHandlerFn handler_;
  HostRef field_;
  SpriteIndex* index_;
  PairTable* table_;
  OverlapMemo* memo_;
  uint32_t turn_ = 0;   // A's entry
  uint64_t calls_ = 0;  // handler calls so far
  uint64_t tests_ = 0;  // pairs whose rectangles met, so far
  bool indexed_ = false;
  bool called_ = false;  // a handler ran since the table was last checked
  // Pairs scanned since the last handler call or build; the pass starts with a build.
  uint64_t scanned_ = UINT64_MAX / 2;
};

// The set's index with room for n entries, or null (made or grown only for a larger set).
SpriteIndex* IndexFor(CollisionSet& set, uint32_t n) noexcept {
  if (n < kIndexFrom || set.lastCalls * kDenseEvery > n) return nullptr;
  if (set.index == nullptr) set.index = new (std::nothrow) SpriteIndex;
  if (set.index == nullptr || !set.index->Reserve(n)) return nullptr;
  return set.index;
}

// The set's pair table with room for n entries, packed for this pass, or null without memory.
// Only a table packed over a whole snapshot of the members as they are now, with nothing
// changed since, is this pass's as it stands.
PairTable* PairsFor(CollisionSet& set, uint32_t n) noexcept {
  if (set.pairs == nullptr) set.pairs = new (std::nothrow) PairTable;
  if (set.pairs == nullptr || !set.pairs->Reserve(n)) return nullptr;
  if (!set.pairs->Describes(set, n)) set.pairs->Build(set, n);
  return set.pairs;
}

// The set's memo of pixel-test answers, or null: after a pass of few pixel tests, whose answers
// the memo would mostly not know and whose lines the frame's other work has pushed out, the
// tests cost less by themselves.
OverlapMemo* MemoFor(CollisionSet& set) noexcept {
  if (set.lastTests < kMemoFrom) return nullptr;
  if (set.memo == nullptr) set.memo = new (std::nothrow) OverlapMemo;
  return set.memo;
}

}  // namespace

bool CollisionSet::TestPair(const SpriteData* a, const SpriteData* b) const noexcept {
  if (a == nullptr || b == nullptr || a->image == nullptr || b->image == nullptr) return false;
  return TestPlaced(a->image, a->x, a->y, b->image, b->x, b->y);
}

void CollisionSet::Check(CollisionHandlerFn handler) noexcept {
  if (handler == nullptr || inPass != 0 || orphaned != 0) return;
  const uint32_t n = members.count;
  if (n < 2) return;
  // The storage is kept from pass to pass and made anew only for a larger set than ever.
  if (snapshot.count < n) {
    snapshot.RemoveAll();
    if (!snapshot.SetCapacity(n)) return;
  }
  // The room holds n (made for n above, or for a count of at least n before).
  std::copy(members.items, members.items + n, snapshot.items);
  snapshot.count = std::max(snapshot.count, n);
  snapshotOf = membership;

  inPass = 1;
  for (uint32_t i = 0; i < n; ++i) host::ZUNOLockObject(Entry(*this, i)->instance);
  Pass pass(*this, handler, IndexFor(*this, n), PairsFor(*this, n), MemoFor(*this));
  for (uint32_t i = n; i-- > 1;) {
    if (!pass.Turn(i)) break;
  }
  lastCalls = pass.Calls();
  lastTests = pass.Tests();
  for (uint32_t i = 0; i < n; ++i) host::ZUNOUnlockObject(Entry(*this, i)->instance);
  inPass = 0;
  if (orphaned != 0) delete this;
}

}  // namespace blitfield
