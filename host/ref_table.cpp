// Linear probing at most half full; erasing shifts the rest of the run back, so that no entry is
// ever a tombstone and a miss ends at the first empty one.
#include "host/ref_table.h"

namespace zuno {
namespace {

constexpr unsigned kFirstBits = 6;

}  // namespace

RefTable::RefTable() {
  entries_.resize(size_t{1} << kFirstBits);
  mask_ = entries_.size() - 1;
  shift_ = 64 - kFirstBits;
}

void RefTable::Insert(const Entry& entry) {
  if (2 * (size_ + 1) > entries_.size()) Grow();
  size_t i = Home(entry.key);
  while (entries_[i].key != 0) i = (i + 1) & mask_;
  entries_[i] = entry;
  ++size_;
}

void RefTable::Erase(Ref ref) {
  const uintptr_t key = reinterpret_cast<uintptr_t>(ref);
  if (key == 0) return;
  size_t i = Home(key);
  while (entries_[i].key != key) {
    if (entries_[i].key == 0) return;
    i = (i + 1) & mask_;
  }
  // Every later entry of the run whose home is not between the hole and itself moves into it.
  for (size_t j = (i + 1) & mask_; entries_[j].key != 0; j = (j + 1) & mask_) {
    const size_t home = Home(entries_[j].key);
    if (((j - home) & mask_) >= ((j - i) & mask_)) {
      entries_[i] = entries_[j];
      i = j;
    }
  }
  entries_[i] = Entry{};
  --size_;
}

void RefTable::Clear() {
  for (Entry& e : entries_) e = Entry{};
  size_ = 0;
}

void RefTable::Grow() {
  std::vector<Entry> old(entries_.size() * 2);
  old.swap(entries_);
  mask_ = entries_.size() - 1;
  --shift_;
  size_ = 0;
  for (const Entry& e : old) {
    if (e.key != 0) Insert(e);
  }
}

}  // namespace zuno
