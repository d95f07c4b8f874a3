// Which bytes of 24-bit pixels keep the destination under a mask (white where a bit is 1): for
// eight pixels from a table, for 32 pixels (96 bytes, three vectors) from the four mask bytes.
// Only for the AVX2 masked copies into depth 24 (avx2_masked32.cpp, avx2_masked24.cpp).
#pragma once

#include "pixels/avx2_common.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels::avx2 {

// For each byte of mask bits, the 24 bytes of eight 24-bit pixels, padded to 32.
struct Keep24x8 {
  alignas(32) uint8_t bytes[256][32];
};
constexpr Keep24x8 MakeKeep24x8() {
  Keep24x8 t{};
  for (int m = 0; m < 256; ++m) {
    for (int k = 0; k < 8; ++k) {
      const uint8_t v = ((m >> (7 - k)) & 1) != 0 ? 0xFF : 0;
      for (int b = 0; b < 3; ++b) t.bytes[m][3 * k + b] = v;
    }
  }
  return t;
}
inline constexpr Keep24x8 kKeep24x8 = MakeKeep24x8();

// For each byte of the three vectors of 32 pixels: which of the four mask bytes (broadcast to
// every lane) holds its pixel's bit, and which bit that is.
struct Keep24x32 {
  alignas(32) int8_t maskByte[3][32];
  alignas(32) int8_t maskBit[3][32];
};
constexpr Keep24x32 MakeKeep24x32() {
  Keep24x32 t{};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 32; ++i) {
      const int pixel = (32 * k + i) / 3;
      t.maskByte[k][i] = static_cast<int8_t>(pixel / 8);
      t.maskBit[k][i] = static_cast<int8_t>(0x80 >> (pixel % 8));
    }
  }
  return t;
}
inline constexpr Keep24x32 kKeep24x32 = MakeKeep24x32();

AVX2_TARGET inline __m256i Const(const int8_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

// Vector k of the keep bytes of 32 pixels, `bits` the four mask bytes in every lane.
AVX2_TARGET inline __m256i Keep24Of(__m256i bits, int k) {
  const __m256i sel = Const(kKeep24x32.maskBit[k]);
  return _mm256_cmpeq_epi8(
      _mm256_and_si256(_mm256_shuffle_epi8(bits, Const(kKeep24x32.maskByte[k])), sel), sel);
}

// Eight pixels, 24 bytes: (D AND keep) OR source, the source's bytes 0 to 15 in `low` and 16 to
// 23 in the low half of `high`; in moves of 16 and 8 bytes.
AVX2_TARGET inline void Masked24x8(unsigned bits, __m128i low, __m128i high, uint8_t* d) {
  const uint8_t* keep = kKeep24x8.bytes[bits];
  const __m128i a =
      _mm_or_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(keep))),
                   low);
  const __m128i b =
      _mm_or_si128(_mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 16)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep + 16))),
                   high);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), b);
}

// The four mask bytes of a step of 32 pixels from pixel b on, as they lie in memory.
template <MaskRead kRead>
inline uint32_t StepRaw(const uint8_t* row, int64_t b, int64_t stride, int64_t end) {
  if constexpr (kRead == MaskRead::kBytes) {
    return LoadRaw32(row + (b >> 3));
  } else {
    return __builtin_bswap32(StepBits<kRead>(row, b, stride, end));
  }
}

}  // namespace pixels::avx2

#endif
