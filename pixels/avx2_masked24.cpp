// The masked copy of depth 24 onto 24 with AVX2 (CopyMasked_24_to_24_Avx2): 32 pixels (96
// bytes) per step, 8 in rows below 32 and pixel by pixel below 8. (D AND M) OR S done twice
// gives the same, so a row's last step ends at its end and redoes what it overlaps.
#include "pixels/avx2_keep24.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {
namespace {

using namespace avx2;

// Thirty-two pixels, `raw` the four mask bytes as they lie in memory.
AVX2_TARGET inline void Masked24x32(uint32_t raw, const uint8_t* s, uint8_t* d) {
  const __m256i bits = _mm256_set1_epi32(static_cast<int>(raw));
  for (int k = 0; k < 3; ++k) {
    uint8_t* at = d + 32 * k;
    Store(at, _mm256_or_si256(_mm256_and_si256(Load(at), Keep24Of(bits, k)), Load(s + 32 * k)));
  }
}

// Whether 32 pixels of depth 24 are all black: under a white mask they leave the destination
// as it is, the common case of a sprite's clear rows.
AVX2_TARGET inline bool Black24(const uint8_t* s) {
  const __m256i any = _mm256_or_si256(_mm256_or_si256(Load(s), Load(s + 32)), Load(s + 64));
  return _mm256_testz_si256(any, any);
}

// Rows of n >= 32 pixels: steps of 32, the last ending at the row's end. A step whose mask is
// all white over black pixels changes nothing and is left out.
template <MaskRead kRead>
AVX2_TARGET __attribute__((noinline)) void Masked24Rows(const MaskedSpans& sp) {
  const int64_t n = sp.n, rows = sp.rows, mx = sp.mx, end = mx + n, last = n - 32;
  const int64_t sStride = sp.inStride, mStride = sp.maskStride, dStride = sp.dstStride;
  const uint8_t* const s0 = sp.in + 3 * sp.ix;
  const uint8_t* const m0 = sp.mask;
  uint8_t* const d0 = sp.dst + 3 * sp.dx;
  for (int64_t row = 0; row < rows; ++row) {
    const uint8_t* s = s0 + row * sStride;
    const uint8_t* m = m0 + row * mStride;
    uint8_t* d = d0 + row * dStride;
    for (int64_t i = 0;; i += 32) {
      if (i > last) i = last;
      const uint32_t raw = StepRaw<kRead>(m, mx + i, mStride, end);
      if (raw != ~0u || !Black24(s + 3 * i)) Masked24x32(raw, s + 3 * i, d + 3 * i);
      if (i == last) break;
    }
  }
}

// Eight pixels from 24 source bytes.
AVX2_TARGET inline void Masked24x8From(unsigned bits, const uint8_t* s, uint8_t* d) {
  Masked24x8(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 16)), d);
}

}  // namespace

AVX2_TARGET void CopyMasked_24_to_24_Avx2(const MaskedSpans& sp) {
  const int64_t n = sp.n, mx = sp.mx, end = mx + n;
  if (n >= 32) {
    RowsByMaskRead(sp, Masked24Rows<MaskRead::kBytes>, Masked24Rows<MaskRead::kWord>,
                   Masked24Rows<MaskRead::kEdge>);
    return;
  }
  for (int64_t row = 0; row < sp.rows; ++row) {
    const uint8_t* s = sp.in + 3 * sp.ix + row * sp.inStride;
    const uint8_t* m = sp.mask + row * sp.maskStride;
    uint8_t* d = sp.dst + 3 * sp.dx + row * sp.dstStride;
    if (n < 8) {
      for (int64_t i = 0; i < 3 * n; ++i) {
        d[i] = static_cast<uint8_t>((d[i] & (BitAt(m, mx + i / 3) ? 0xFF : 0)) | s[i]);
      }
      continue;
    }
    for (int64_t i = 0;; i += 8) {
      if (i > n - 8) i = n - 8;
      Masked24x8From(MaskBitsAt(m, mx + i, sp.maskStride, end, 8), s + 3 * i, d + 3 * i);
      if (i == n - 8) break;
    }
  }
}

}  // namespace pixels

#endif
