// The masked copy of 16-bit spans onto depth 16 with AVX2 (CopyMasked_16_to_16_Avx2): 32 pixels
// per step (two vectors of 16) for each read of 32 mask bits, 16 in rows below 32 pixels, pixel
// by pixel below 16. (D AND M) OR S done twice gives the same, so a row's last step may overlap
// the one before it. Every step is stored, even under a white mask over black pixels: the AND
// with white clears bit 15 of the destination.
#include "pixels/avx2_common.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {
namespace {

using namespace avx2;

// Sixteen mask bits, the first pixel's in the most significant place, as sixteen 16-bit lanes:
// the stored white (0x7FFF) where the bit is 1, 0 where it is 0.
AVX2_TARGET inline __m256i Keep16(unsigned bits) {
  const __m256i sel =
      _mm256_setr_epi16(static_cast<int16_t>(0x8000), 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200,
                        0x100, 0x80, 0x40, 0x20, 0x10, 0x8, 0x4, 0x2, 0x1);
  const __m256i set =
      _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(static_cast<int16_t>(bits)), sel), sel);
  return _mm256_and_si256(set, _mm256_set1_epi16(0x7FFF));
}

AVX2_TARGET inline void Masked16x16(unsigned bits, const uint8_t* s, uint8_t* d) {
  Store(d, _mm256_or_si256(_mm256_and_si256(Load(d), Keep16(bits)), Load(s)));
}

// Rows below 16 pixels, one pixel at a time.
void NarrowRows(const MaskedSpans& sp) {
  for (int64_t row = 0; row < sp.rows; ++row) {
    const uint8_t* s = sp.in + 2 * sp.ix + row * sp.inStride;
    const uint8_t* m = sp.mask + row * sp.maskStride;
    uint8_t* d = sp.dst + 2 * sp.dx + row * sp.dstStride;
    for (int64_t i = 0; i < sp.n; ++i) {
      uint16_t dv, sv;
      std::memcpy(&dv, d + 2 * i, 2);
      std::memcpy(&sv, s + 2 * i, 2);
      dv = static_cast<uint16_t>((dv & (BitAt(m, sp.mx + i) ? 0x7FFFu : 0u)) | sv);
      std::memcpy(d + 2 * i, &dv, 2);
    }
  }
}

// Thirty-two pixels, `bits` their mask bits (the first pixel's in bit 31).
AVX2_TARGET inline void Masked16x32(uint32_t bits, const uint8_t* s, uint8_t* d) {
  Masked16x16(bits >> 16, s, d);
  Masked16x16(bits & 0xFFFFu, s + 32, d + 32);
}

// Rows of n >= 32 pixels: steps of 32, the last ending at the row's end.
template <MaskRead kRead>
AVX2_TARGET __attribute__((noinline)) void Masked16Rows(const MaskedSpans& sp) {
  const int64_t n = sp.n, rows = sp.rows, mx = sp.mx, end = mx + n;
  const int64_t sStride = sp.inStride, mStride = sp.maskStride, dStride = sp.dstStride;
  const uint8_t* const s0 = sp.in + 2 * sp.ix;
  const uint8_t* const m0 = sp.mask;
  uint8_t* const d0 = sp.dst + 2 * sp.dx;
  const int64_t last = n - 32;
  for (int64_t row = 0; row < rows; ++row) {
    const uint8_t* s = s0 + row * sStride;
    const uint8_t* m = m0 + row * mStride;
    uint8_t* d = d0 + row * dStride;
    for (int64_t i = 0;; i += 32) {
      if (i > last) i = last;
      Masked16x32(StepBits<kRead>(m, mx + i, mStride, end), s + 2 * i, d + 2 * i);
      if (i == last) break;
    }
  }
}

}  // namespace

AVX2_TARGET void CopyMasked_16_to_16_Avx2(const MaskedSpans& sp) {
  const int64_t n = sp.n, mx = sp.mx, end = mx + n;
  if (n >= 32) {
    RowsByMaskRead(sp, Masked16Rows<MaskRead::kBytes>, Masked16Rows<MaskRead::kWord>,
                   Masked16Rows<MaskRead::kEdge>);
    return;
  }
  if (n < 16) {
    NarrowRows(sp);
    return;
  }
  // Rows of 16 to 31 pixels: a step at the start and one ending at the row's end.
  for (int64_t row = 0; row < sp.rows; ++row) {
    const uint8_t* s = sp.in + 2 * sp.ix + row * sp.inStride;
    const uint8_t* m = sp.mask + row * sp.maskStride;
    uint8_t* d = sp.dst + 2 * sp.dx + row * sp.dstStride;
    const int64_t last = n - 16;
    Masked16x16(MaskBitsAt(m, mx, sp.maskStride, end, 16), s, d);
    Masked16x16(MaskBitsAt(m, mx + last, sp.maskStride, end, 16), s + 2 * last, d + 2 * last);
  }
}

}  // namespace pixels

#endif
