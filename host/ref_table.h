// The live objects by reference: an open-addressing table keyed by the reference's value, so that
// the checks on every entry call cost a multiply and a probe or two. It never reads through a
// reference; a dead or made-up one is only compared. Each entry also carries what the argument
// checks ask of an object (kind, class, serial number), so that checking a reference touches the
// table only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/zunohost.h"

namespace zuno {

struct Object;
struct ClassEntry;

class RefTable {
 public:
  struct Entry {
    uintptr_t key = 0;  // 0: empty
    Object* object = nullptr;
    const ClassEntry* cls = nullptr;  // instances
    int id = 0;
    ObjectKind kind = ObjectKind::kInstance;
  };

  RefTable();

  // Null when the reference is not in the table (null included).
  const Entry* Lookup(Ref ref) const {
    const uintptr_t key = reinterpret_cast<uintptr_t>(ref);
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      const Entry& e = entries_[i];
      if (e.key == key) return key != 0 ? &e : nullptr;
      if (e.key == 0) return nullptr;
    }
  }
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

}  // namespace zuno
