// Scratch storage for the passes that refill their arrays every frame: an array that grows
// without throwing and frees itself. Reserve keeps no contents (every user refills what it
// reads); ReserveKeeping keeps the first elements, for arrays filled while they grow. A failed
// growth leaves the old room as it was and the caller takes its null path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

namespace blitfield {

template <typename T>
class ScratchArray {
 public:
  ScratchArray() = default;
  ~ScratchArray() { delete[] data_; }
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;

  // Room for at least `n` elements (their values unspecified); false when memory runs out.
  bool Reserve(size_t n) noexcept { return ReserveKeeping(n, 0); }

  // As Reserve, and the first `keep` elements (keep <= capacity()) keep their values.
  bool ReserveKeeping(size_t n, size_t keep) noexcept {
    if (n <= capacity_) return true;
    if (n > kMaxElements) return false;  // the byte count would not fit in size_t
    T* fresh = new (std::nothrow) T[n];
    if (fresh == nullptr) return false;
    std::copy(data_, data_ + keep, fresh);
    delete[] data_;
    data_ = fresh;
    capacity_ = n;
    return true;
  }

  size_t capacity() const noexcept { return capacity_; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  // The storage as a plain pointer, for the loops that hold it in a local or hand it on; its
  // built-in subscript takes every index type. Two conversions, so `delete` on one is refused.
  operator T*() noexcept { return data_; }
  operator const T*() const noexcept { return data_; }

 private:
  static constexpr size_t kMaxElements = ~size_t{0} / sizeof(T);
  T* data_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace blitfield
