// OpaqueOverlap. A mask row's word, its bytes swapped, holds the row's first pixel in its top bit;
// shifted left by the window's first column it holds the window's columns in its top w bits, and
// a pixel is opaque in both where neither word has that bit set. Four rows of each mask are one
// 32-byte load, so a 32-row window takes eight steps; the last step takes the window's last four
// rows, some of them tested twice.
#include "engine/opaque_overlap.h"

#include "pixels/kernel_variant.h"

#if BLITFIELD_AVX2_ROWS
#include <immintrin.h>
#endif

namespace blitfield {

namespace {

#if BLITFIELD_AVX2_ROWS

// A mask of one word a row, rows side by side, holding the window [x, x + w) x [y, y + h) of at
// least four rows.
bool FourRowsFit(const pixels::Surface* m, int32_t x, int32_t y, int32_t w, int32_t h) noexcept {
  return m != nullptr && m->bits != nullptr && m->depth == 1 && m->stride == 8 && m->width <= 64 &&
         x >= 0 && y >= 0 && w > 0 && h >= 4 && w <= m->width - x && h <= m->height - y;
}

__attribute__((target("avx2"))) bool FourRows(const pixels::Surface& a, int32_t ax, int32_t ay,
                                              const pixels::Surface& b, int32_t bx, int32_t by,
                                              int32_t w, int32_t h) noexcept {
  const __m256i swap = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                        5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m128i shiftA = _mm_cvtsi32_si128(ax), shiftB = _mm_cvtsi32_si128(bx);
  const __m256i inside = _mm256_set1_epi64x(static_cast<long long>(~uint64_t{0} << (64 - w)));
  const uint8_t* rowsA = a.bits + 8 * int64_t{ay};
  const uint8_t* rowsB = b.bits + 8 * int64_t{by};
  for (int32_t j = 0;; j += 4) {
    if (j > h - 4) j = h - 4;
    const __m256i wa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowsA + 8 * j));
    const __m256i wb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rowsB + 8 * j));
    const __m256i set = _mm256_or_si256(_mm256_sll_epi64(_mm256_shuffle_epi8(wa, swap), shiftA),
                                        _mm256_sll_epi64(_mm256_shuffle_epi8(wb, swap), shiftB));
    // Carry clear: some bit of `inside` is clear in `set`.
    if (_mm256_testc_si256(set, inside) == 0) return true;
    if (j == h - 4) return false;
  }
}

#endif

}  // namespace

bool OpaqueOverlap(const pixels::Surface* a, int32_t ax, int32_t ay, const pixels::Surface* b,
                   int32_t bx, int32_t by, int32_t w, int32_t h) noexcept {
#if BLITFIELD_AVX2_ROWS
  if (pixels::ChosenVariant() == pixels::KernelVariant::kAvx2 && FourRowsFit(a, ax, ay, w, h) &&
      FourRowsFit(b, bx, by, w, h))
    return FourRows(*a, ax, ay, *b, bx, by, w, h);
#endif
  return pixels::AnyOpaqueInBoth(a, ax, ay, b, bx, by, w, h);
}

}  // namespace blitfield
