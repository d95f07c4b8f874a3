/*
 * Walks the records of live Blitfield and Sprite instances and returns a text about the first
 * broken rule, or an empty string. CheckStructure first looks for unexpected host faults, then
 * gathers the addresses of the live records in a Live, and only then checks the fields and after
 * them the sprites. A field goes through CheckList, CheckCache and CheckCollisionSet, each run
 * only if the one before found nothing. CheckSprite looks from the other end, from a sprite to the
 * lists of the live fields.
 */
#include "fuzz/oracles.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "engine/blitfield_state.h"
#include "engine/collisions.h"
#include "engine/image_cache.h"
#include "engine/sprite_data.h"
#include "gfx/offscreen_image.h"

namespace fuzz {
namespace {

using blitfield::BlitfieldState;
using blitfield::ImageCacheEntry;
using blitfield::SpriteData;
using zuno::Ref;

// Addresses of records, matched against the pointers held in other records, so that a stale
// pointer can be recognised without reading through it.
struct Live {
  std::set<const SpriteData*> sprites;     // records of live Sprite instances
  std::set<const BlitfieldState*> fields;  // records of live Blitfield instances
};

std::string Id(const zuno::Host& host, Ref ref) {
  return "#" + std::to_string(host.Id(ref));
}

std::string CheckList(const zuno::Host& host, Ref field, const BlitfieldState& st,
                      const Live& live) {
  std::set<const SpriteData*> seen;
  for (uint32_t i = 0; i < st.sprites.count; ++i) {
    const auto* s = static_cast<const SpriteData*>(st.sprites.items[i]);
    const std::string where = "field " + Id(host, field) + " list[" + std::to_string(i) + "]";
    // Must come before anything is read through s: the pointer is only looked up here, and the
    // owner and priority below are read once it is known to be a live record.
    if (live.sprites.count(s) == 0) return where + " is not a live sprite";
    if (!seen.insert(s).second) return where + " holds a sprite twice";
    if (s->owner != &st) return where + ": the sprite's owner is another field";
    // Equal neighbours pass: priorities 1, 1, 3 are in order, while 1, 3, 2 fails at list[2]. The
    // previous item was found live in the round before.
    if (i > 0 && static_cast<const SpriteData*>(st.sprites.items[i - 1])->priority > s->priority) {
      return where + ": priority " + std::to_string(s->priority) + " after a higher one";
    }
  }
  return {};
}

// Relies on CheckList having passed for this field, since it reads through the list's pointers
// without looking them up again.
std::string CheckCache(const zuno::Host& host, Ref field, const BlitfieldState& st) {
  std::set<HostRef> pictures;
  for (uint32_t k = 0; k < st.imageCache.count; ++k) {
    const auto* e = static_cast<const ImageCacheEntry*>(st.imageCache.items[k]);
    const std::string where = "field " + Id(host, field) + " cache[" + std::to_string(k) + "]";
    if (!pictures.insert(e->picture).second) return where + ": a picture cached twice";
    if (!host.Alive(e->picture)) return where + ": its picture is dead";
    int32_t users = 0;
    for (uint32_t i = 0; i < st.sprites.count; ++i) {
      const auto* s = static_cast<const SpriteData*>(st.sprites.items[i]);
      // A sprite that has the picture but no image yet is not a user of the entry.
      if (s->picture == e->picture && s->image != nullptr) {
        if (s->image != e->image) return where + ": a sprite shows another image of its picture";
        ++users;
      }
    }
    // An entry without users is a violation even when its count agrees: three sprites and a count
    // of 3 pass, no sprites and a count of 0 do not.
    if (e->useCount != users || users < 1) {
      return where + ": use count " + std::to_string(e->useCount) + " but " +
             std::to_string(users) + " sprite(s) use it";
    }
  }
  for (uint32_t i = 0; i < st.sprites.count; ++i) {
    const auto* s = static_cast<const SpriteData*>(st.sprites.items[i]);
    // The reverse direction: the loop above starts from the entries and would miss an image whose
    // picture has none.
    if (s->image != nullptr && pictures.count(s->picture) == 0) {
      return "field " + Id(host, field) + " list[" + std::to_string(i) +
             "]: an image that no cache entry holds";
    }
    if (s->image != nullptr && s->picture != nullptr) {
      // The picture is in the set by now, so the first loop has already found it alive.
      const zuno::PictureFormat f = host.FormatOf(s->picture);
      // 0 x 0 is what an image made without the description entry knows of its picture.
      const bool described = s->image->width != 0 || s->image->height != 0;
      if (described && (f.width != s->image->width || f.height != s->image->height)) {
        return "field " + Id(host, field) + " list[" + std::to_string(i) + "]: the image is " +
               std::to_string(s->image->width) + " x " + std::to_string(s->image->height) +
               ", its picture " + Id(host, s->picture) + " " + std::to_string(f.width) + " x " +
               std::to_string(f.height);
      }
    }
  }
  return {};
}

std::string CheckCollisionSet(const zuno::Host& host, Ref field, const BlitfieldState& st) {
  const blitfield::CollisionSet* set = st.collisions;
  // A field may have no set, and an orphaned one is not held to these rules.
  if (set == nullptr || set->orphaned != 0) return {};
  const std::string where = "field " + Id(host, field) + " collision set";
  if (set->owner != &st) return where + ": owned by another field";
  std::set<const void*> members;
  for (uint32_t i = 0; i < set->members.count; ++i) {
    const auto* s = static_cast<const SpriteData*>(set->members.items[i]);
    if (!members.insert(s).second) return where + " holds a sprite twice";
    if (s->owner != &st) return where + " holds a sprite of no or another field";
    if (s->group == 0) return where + " holds a sprite of group 0";
  }
  for (uint32_t i = 0; i < st.sprites.count; ++i) {
    const auto* s = static_cast<const SpriteData*>(st.sprites.items[i]);
    // With the loop above, which refuses repeats, foreign sprites and group 0, this makes the set
    // equal to the grouped part of the list.
    if (s->group != 0 && members.count(s) == 0) {
      return where + " lacks the attached sprite list[" + std::to_string(i) + "] of group " +
             std::to_string(s->group);
    }
  }
  return {};
}

std::string CheckSprite(const zuno::Host& host, Ref sprite, const SpriteData& s, const Live& live) {
  const std::string where = "sprite " + Id(host, sprite);
  if (s.instance != sprite) return where + ": its record names another instance";
  if (s.image != nullptr && (s.owner == nullptr || s.picture == nullptr)) {
    return where + ": an image without an owner or a picture";
  }
  if (s.picture != nullptr && !host.Alive(s.picture)) return where + ": its picture is dead";
  for (const BlitfieldState* f : live.fields) {
    // Counts the record's address in the whole list. For a sprite without an owner, every live
    // field must give 0.
    const int n = static_cast<int>(std::count(f->sprites.items, f->sprites.items + f->sprites.count,
                                              static_cast<const void*>(&s)));
    if (f == s.owner && n != 1)
      return where + ": in its owner's list " + std::to_string(n) + " times";
    if (f != s.owner && n != 0) return where + ": in the list of a field that does not own it";
  }
  // The loop visits live fields only, so an owner that is gone would match none of them and go
  // unnoticed there. The owner pointer is only compared, not followed.
  if (s.owner != nullptr && live.fields.count(s.owner) == 0) {
    return where + ": its owner is not a live field";
  }
  return {};
}

}  // namespace

std::string CheckStructure(const zuno::Host& host, const std::vector<Ref>& fields,
                           const std::vector<Ref>& sprites,
                           const std::set<zuno::FaultKind>& expected) {
  // Faults come first, so an unexpected one is reported before any record is read.
  for (const zuno::Fault& f : host.Faults()) {
    if (expected.count(f.kind) == 0) return "host fault: " + f.text;
  }
  // Both sets are filled before the first check, as lists are matched against all live sprites and
  // sprites against all live fields. Dead references and instances of other classes are passed
  // over.
  Live live;
  for (const Ref s : sprites) {
    if (host.Alive(s) && host.ClassOf(s) == "Sprite") {
      live.sprites.insert(reinterpret_cast<const SpriteData*>(host.RecordOf(s)));
    }
  }
  for (const Ref f : fields) {
    if (host.Alive(f) && host.ClassOf(f) == "Blitfield") {
      live.fields.insert(reinterpret_cast<const BlitfieldState*>(host.RecordOf(f)));
    }
  }
  for (const Ref f : fields) {
    if (!host.Alive(f) || host.ClassOf(f) != "Blitfield") continue;
    const auto& st = *reinterpret_cast<const BlitfieldState*>(host.RecordOf(f));
    if (st.instance != f) return "field " + Id(host, f) + ": its record names another instance";
    std::string problem = CheckList(host, f, st, live);
    // Reads through the list's pointers, so it has to wait until CheckList has accepted them.
    if (problem.empty()) problem = CheckCache(host, f, st);
    if (problem.empty()) problem = CheckCollisionSet(host, f, st);
    if (!problem.empty()) return problem;
  }
  for (const Ref s : sprites) {
    if (!host.Alive(s) || host.ClassOf(s) != "Sprite") continue;
    std::string problem =
        CheckSprite(host, s, *reinterpret_cast<const SpriteData*>(host.RecordOf(s)), live);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace fuzz
