// LastMayOverlap, from the top down: eight partners at a time with AVX2 where the processor has
// it (the pixel kernels' column, chosen once), the last few of a run of eight or more as the
// lowest eight with the ones above them masked out; one at a time elsewhere and for shorter runs.
// Partner k passes when (bx - x + bw) <= (width + bw) and the same for y, compared unsigned: for
// rectangles that are not apart the left side lies in [0, width + bw] exactly, whatever the wrap.
#include "engine/rect_scan.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "pixels/kernel_variant.h"

#if BLITFIELD_AVX2_ROWS
#include <immintrin.h>
#endif

namespace blitfield {

namespace {

bool Passes(const SpriteData* s, const int32_t* size, int32_t x, int32_t y, int32_t width,
            int32_t height) noexcept {
  const auto bw = static_cast<uint32_t>(size[0]), bh = static_cast<uint32_t>(size[1]);
  const uint32_t dx = static_cast<uint32_t>(s->x) - static_cast<uint32_t>(x) + bw;
  const uint32_t dy = static_cast<uint32_t>(s->y) - static_cast<uint32_t>(y) + bh;
  return dx <= static_cast<uint32_t>(width) + bw && dy <= static_cast<uint32_t>(height) + bh;
}

}  // namespace

namespace rect_scan {

#if BLITFIELD_AVX2_ROWS

#define RECT_SCAN_AVX2 __attribute__((target("avx2")))

namespace {

// Partners t .. t + 3 as four bits. Each record starts with x and y, read together as one
// 64-bit lane (four plain loads cost less than a gather here).
RECT_SCAN_AVX2 inline uint32_t FourBits(const SpriteData* const* record, const int32_t* size,
                                        uint32_t t, __m256i at, __m256i extent) noexcept {
  static_assert(offsetof(SpriteData, x) == 0 && offsetof(SpriteData, y) == 4);
  long long q[4];
  for (int k = 0; k < 4; ++k) std::memcpy(&q[k], record[t + k], 8);
  const __m256i xy = _mm256_setr_epi64x(q[0], q[1], q[2], q[3]);
  const __m256i sizes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(size + 2 * size_t{t}));
  const __m256i d = _mm256_add_epi32(_mm256_sub_epi32(xy, at), sizes);
  const __m256i limit = _mm256_add_epi32(extent, sizes);
  const __m256i ok = _mm256_cmpeq_epi32(_mm256_min_epu32(d, limit), d);
  // Lane k holds x in its low half and y in its high half: both pass when the high half of
  // ok & (ok << 32) is set, whose sign bit is lane k's bit.
  const __m256i both = _mm256_and_si256(ok, _mm256_slli_epi64(ok, 32));
  return static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(both)));
}

// FourBits for partners of one size: `base` is that size less the rectangle's corner, `limit`
// the extent plus that size, both in every lane.
RECT_SCAN_AVX2 inline uint32_t FourBitsSame(const SpriteData* const* record, uint32_t t,
                                            __m256i base, __m256i limit) noexcept {
  long long q[4];
  for (int k = 0; k < 4; ++k) std::memcpy(&q[k], record[t + k], 8);
  const __m256i d = _mm256_add_epi32(_mm256_setr_epi64x(q[0], q[1], q[2], q[3]), base);
  const __m256i ok = _mm256_cmpeq_epi32(_mm256_min_epu32(d, limit), d);
  const __m256i both = _mm256_and_si256(ok, _mm256_slli_epi64(ok, 32));
  return static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(both)));
}

}  // namespace

RECT_SCAN_AVX2 int64_t LastSameAvx2(const SpriteData* const* record, uint32_t count, int32_t x,
                                    int32_t y, int32_t width, int32_t height, int32_t bw,
                                    int32_t bh) noexcept {
  const __m256i size = _mm256_setr_epi32(bw, bh, bw, bh, bw, bh, bw, bh);
  const __m256i base = _mm256_sub_epi32(size, _mm256_setr_epi32(x, y, x, y, x, y, x, y));
  const __m256i limit = _mm256_add_epi32(
      size, _mm256_setr_epi32(width, height, width, height, width, height, width, height));
  uint32_t t = count;
  while (t >= 8) {
    t -= 8;
    const uint32_t bits =
        FourBitsSame(record, t, base, limit) | FourBitsSame(record, t + 4, base, limit) << 4;
    if (bits != 0) return t + std::bit_width(bits) - 1;
  }
  if (t == 0) return -1;
  if (count < 8) return LastSamePlain(record, t, x, y, width, height, bw, bh);
  // The lowest eight once more, those from t up (which failed just now) masked out.
  const uint32_t low =
      (FourBitsSame(record, 0, base, limit) | FourBitsSame(record, 4, base, limit) << 4) &
      ((1u << t) - 1);
  return int64_t{std::bit_width(low)} - 1;
}

RECT_SCAN_AVX2 int64_t LastAvx2(const SpriteData* const* record, const int32_t* size,
                                uint32_t count, int32_t x, int32_t y, int32_t width,
                                int32_t height) noexcept {
  const __m256i at = _mm256_setr_epi32(x, y, x, y, x, y, x, y);
  const __m256i extent =
      _mm256_setr_epi32(width, height, width, height, width, height, width, height);
  uint32_t t = count;
  while (t >= 8) {
    t -= 8;
    const uint32_t bits =
        FourBits(record, size, t, at, extent) | FourBits(record, size, t + 4, at, extent) << 4;
    if (bits != 0) return t + std::bit_width(bits) - 1;
  }
  if (t == 0) return -1;
  if (count < 8) return LastPlain(record, size, t, x, y, width, height);
  // The lowest eight once more, those from t up (which failed just now) masked out.
  const uint32_t low =
      (FourBits(record, size, 0, at, extent) | FourBits(record, size, 4, at, extent) << 4) &
      ((1u << t) - 1);
  return int64_t{std::bit_width(low)} - 1;
}

#endif

int64_t LastPlain(const SpriteData* const* record, const int32_t* size, uint32_t count, int32_t x,
                  int32_t y, int32_t width, int32_t height) noexcept {
  for (uint32_t t = count; t-- > 0;) {
    if (Passes(record[t], size + 2 * size_t{t}, x, y, width, height)) return t;
  }
  return -1;
}

int64_t LastSamePlain(const SpriteData* const* record, uint32_t count, int32_t x, int32_t y,
                      int32_t width, int32_t height, int32_t bw, int32_t bh) noexcept {
  const int32_t size[2] = {bw, bh};
  for (uint32_t t = count; t-- > 0;) {
    if (Passes(record[t], size, x, y, width, height)) return t;
  }
  return -1;
}

}  // namespace rect_scan
}  // namespace blitfield
