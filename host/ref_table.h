// The live objects by reference: an open-addressing table keyed by the reference's value, so that
// the checks on every entry call cost a multiply and a probe or two. It never reads through a
// reference; a dead or made-up one is only compared. Each entry also carries what the argument
// checks ask of an object (kind, class number, serial number) and the object's use count, so that
// checking a reference, ZUNOLockObject and ZUNOUnlockObject touch one entry of 32 bytes and not
// the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/zunohost.h"

namespace zuno {

struct Object;

// How an object went, as the texts that name a dead reference say: the last use given back on
// purpose (a call's own use does not count), or its window's close.
enum class Gone : uint8_t { kLastUse, kReleased, kWithWindow, kByPlugin };

class RefTable {
 public:
  struct Entry {
    uintptr_t key = 0;  // 0: empty
    Object* object = nullptr;
    int id = 0;
    int uses = 0;
    uint32_t cls = 0;  // instances: ClassEntry::number
    ObjectKind kind = ObjectKind::kInstance;
    Gone lastDrop = Gone::kLastUse;
  };

  RefTable();

  // Null when the reference is not in the table (null included). The pointer holds until the
  // next Insert or Erase.
  const Entry* Lookup(Ref ref) const {
    const uintptr_t key = reinterpret_cast<uintptr_t>(ref);
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      const Entry& e = entries_[i];
      if (e.key == key) return key != 0 ? &e : nullptr;
      if (e.key == 0) return nullptr;
    }
  }
  Entry* Lookup(Ref ref) { return const_cast<Entry*>(std::as_const(*this).Lookup(ref)); }
  Object* Find(Ref ref) const {
    const Entry* e = Lookup(ref);
    return e != nullptr ? e->object : nullptr;
  }
  void Insert(const Entry& entry);  // key not 0 and not in the table
  void Erase(Ref ref);
  void Clear();
  size_t size() const { return size_; }

 private:
  size_t Home(uintptr_t key) const {
    return static_cast<size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow();

  std::vector<Entry> entries_;
  size_t mask_ = 0;
  unsigned shift_ = 0;
  size_t size_ = 0;
};
static_assert(sizeof(RefTable::Entry) <= 32, "two entries a cache line");

}  // namespace zuno
