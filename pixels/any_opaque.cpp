// AnyOpaqueInBoth: two masks compared a 64-bit word of each bit row at a time; a pixel is opaque
// in both where neither word has its bit set.
#include <algorithm>
#include <bit>
#include <cstring>

#include "pixels/copy_rect.h"
#include "pixels/fast_rows.h"
#include "pixels/generic.h"

namespace pixels {
namespace {

const Surface* Readable(const Surface* m) {
  return m != nullptr && IsUsable(*m) && m->depth == 1 ? m : nullptr;
}

// Narrows window columns [lo, hi) to those that lie inside a mask placed at `at`.
void Narrow(const Surface* m, int64_t at, int64_t extent, int64_t* lo, int64_t* hi) {
  if (m == nullptr) return;
  *lo = std::max(*lo, -at);
  *hi = std::min(*hi, extent - at);
}

bool AnyOpaqueWords(const Surface* a, int64_t ax, int64_t ay, const Surface* b, int64_t bx,
                    int64_t by, int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
  for (int64_t j = j0; j < j1; ++j) {
    const uint8_t* rowA = a != nullptr ? RowOf(*a, ay + j) : nullptr;
    const uint8_t* rowB = b != nullptr ? RowOf(*b, by + j) : nullptr;
    for (int64_t i = i0; i < i1; i += 64) {
      const int64_t n = std::min<int64_t>(64, i1 - i);
      const uint64_t inside = n == 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> n);
      const uint64_t wa = rowA != nullptr ? FetchBits64(rowA, ax + i, ax + i1) : 0;
      const uint64_t wb = rowB != nullptr ? FetchBits64(rowB, bx + i, bx + i1) : 0;
      if ((~(wa | wb) & inside) != 0) return true;
    }
  }
  return false;
}

// Masks at most 64 pixels wide with rows of at least 8 bytes: one word per row of each, the
// window's first column moved to the top bit. Bits beyond a row's width never reach the window,
// which lies inside both masks.
bool NarrowMasks(const Surface* a, const Surface* b) {
  return a != nullptr && b != nullptr && a->width <= 64 && b->width <= 64 && a->stride >= 8 &&
         b->stride >= 8;
}

uint64_t RowWord(const Surface& m, int64_t y) {
  uint64_t v;
  std::memcpy(&v, RowOf(m, y), 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

bool AnyOpaqueNarrow(const Surface& a, int64_t ax, int64_t ay, const Surface& b, int64_t bx,
                     int64_t by, int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
  const auto shiftA = static_cast<int>(ax + i0), shiftB = static_cast<int>(bx + i0);
  const uint64_t inside = ~uint64_t{0} << (64 - (i1 - i0));
  for (int64_t j = j0; j < j1; ++j) {
    if ((~((RowWord(a, ay + j) << shiftA) | (RowWord(b, by + j) << shiftB)) & inside) != 0)
      return true;
  }
  return false;
}

}  // namespace

bool AnyOpaqueInBoth(const Surface* a, int32_t ax, int32_t ay, const Surface* b, int32_t bx,
                     int32_t by, int32_t w, int32_t h) {
  a = Readable(a);
  b = Readable(b);
  // Only the part of the window that lies inside both masks is looked at.
  int64_t i0 = 0, i1 = w, j0 = 0, j1 = h;
  Narrow(a, ax, a != nullptr ? a->width : 0, &i0, &i1);
  Narrow(b, bx, b != nullptr ? b->width : 0, &i0, &i1);
  Narrow(a, ay, a != nullptr ? a->height : 0, &j0, &j1);
  Narrow(b, by, b != nullptr ? b->height : 0, &j0, &j1);
  if (i1 <= i0 || j1 <= j0) return false;
  if (a == nullptr && b == nullptr) return true;
  if (kGenericPixels) return generic::AnyOpaque(a, ax, ay, b, bx, by, i0, i1, j0, j1);
  if (NarrowMasks(a, b)) return AnyOpaqueNarrow(*a, ax, ay, *b, bx, by, i0, i1, j0, j1);
  return AnyOpaqueWords(a, ax, ay, b, bx, by, i0, i1, j0, j1);
}

}  // namespace pixels
