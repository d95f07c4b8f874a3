// MayOverlap, four partners at a time with AVX2 where the processor has it (chosen at run time),
// one at a time elsewhere. Partner k passes when (bx - x + bw) <= (width + bw) and the same for
// y, compared unsigned: for rectangles that are not apart the left side lies in [0, width + bw]
// exactly, whatever the wrap.
#include "engine/rect_scan.h"

#include <cstddef>
#include <cstring>

#include "pixels/avx2_rows.h"

#if BLITFIELD_AVX2_ROWS
#include <immintrin.h>
#endif

namespace blitfield {

namespace {

uint32_t Passes(uint32_t d, uint32_t limit) noexcept {
  return d <= limit ? 1u : 0u;
}

uint32_t MayOverlapPlain(const SpriteData* const* record, const int32_t* size, uint32_t from,
                         uint32_t count, int32_t x, int32_t y, int32_t width,
                         int32_t height) noexcept {
  uint32_t bits = 0;
  for (uint32_t t = from; t < count; ++t) {
    const auto bw = static_cast<uint32_t>(size[2 * t]), bh = static_cast<uint32_t>(size[2 * t + 1]);
    const uint32_t dx = static_cast<uint32_t>(record[t]->x) - static_cast<uint32_t>(x) + bw;
    const uint32_t dy = static_cast<uint32_t>(record[t]->y) - static_cast<uint32_t>(y) + bh;
    bits |= (Passes(dx, static_cast<uint32_t>(width) + bw) &
             Passes(dy, static_cast<uint32_t>(height) + bh))
            << t;
  }
  return bits;
}

#if BLITFIELD_AVX2_ROWS

#define RECT_SCAN_AVX2 __attribute__((target("avx2")))

// Each record starts with x and y, read together as one 64-bit lane (four plain loads cost less
// than a gather here).
RECT_SCAN_AVX2 uint32_t MayOverlapAvx2(const SpriteData* const* record, const int32_t* size,
                                       uint32_t count, int32_t x, int32_t y, int32_t width,
                                       int32_t height) noexcept {
  static_assert(offsetof(SpriteData, x) == 0 && offsetof(SpriteData, y) == 4);
  const __m256i at = _mm256_setr_epi32(x, y, x, y, x, y, x, y);
  const __m256i extent =
      _mm256_setr_epi32(width, height, width, height, width, height, width, height);
  uint32_t bits = 0;
  uint32_t t = 0;
  for (; t + 4 <= count; t += 4) {
    long long q[4];
    for (int k = 0; k < 4; ++k) std::memcpy(&q[k], record[t + k], 8);
    const __m256i xy = _mm256_setr_epi64x(q[0], q[1], q[2], q[3]);
    const __m256i sizes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(size + 2 * t));
    const __m256i d = _mm256_add_epi32(_mm256_sub_epi32(xy, at), sizes);
    const __m256i limit = _mm256_add_epi32(extent, sizes);
    const __m256i ok = _mm256_cmpeq_epi32(_mm256_min_epu32(d, limit), d);
    // Bits 2k and 2k + 1: x and y of partner k; both must pass.
    auto m = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(ok)));
    m = m & (m >> 1) & 0x55u;
    m = (m | (m >> 1)) & 0x33u;
    m = (m | (m >> 2)) & 0x0Fu;
    bits |= m << t;
  }
  return bits | MayOverlapPlain(record, size, t, count, x, y, width, height);
}

#endif

}  // namespace

uint32_t MayOverlap(const SpriteData* const* record, const int32_t* size, uint32_t count, int32_t x,
                    int32_t y, int32_t width, int32_t height) noexcept {
#if BLITFIELD_AVX2_ROWS
  if (pixels::HasAvx2()) return MayOverlapAvx2(record, size, count, x, y, width, height);
#endif
  return MayOverlapPlain(record, size, 0, count, x, y, width, height);
}

}  // namespace blitfield
