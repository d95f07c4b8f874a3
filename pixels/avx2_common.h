// Helpers of the AVX2 kernels (avx2_rows.cpp, avx2_masked8.cpp, avx2_masked24.cpp,
// avx2_masked32.cpp): unaligned moves, mask bits expanded to bytes or lanes, and the reads of a
// step's mask bits.
// Only for those files, and only where BLITFIELD_AVX2_ROWS is 1.
#pragma once

#include "pixels/avx2_rows.h"

#if BLITFIELD_AVX2_ROWS
#include <immintrin.h>

#include <cstring>

#include "pixels/fast_rows.h"

#define AVX2_TARGET __attribute__((target("avx2")))

namespace pixels::avx2 {

AVX2_TARGET inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
AVX2_TARGET inline void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
// Sixteen bytes at `low` in the low lane, sixteen at `high` in the high one.
AVX2_TARGET inline __m256i LoadLanes(const uint8_t* low, const uint8_t* high) {
  return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high),
                             reinterpret_cast<const __m128i*>(low));
}

// From `raw`, the four mask bytes as they lie in memory (the first in the low byte).
AVX2_TARGET inline __m256i ExpandRaw32(uint32_t raw) {
  const __m256i x = _mm256_set1_epi32(static_cast<int>(raw));
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                          2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i sel = _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1,
                                       -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(x, spread), sel), sel);
}
AVX2_TARGET inline __m256i ExpandBits32(uint32_t bits) {
  return ExpandRaw32(__builtin_bswap32(bits));
}

// Eight mask bits as eight 32-bit lanes: all ones where the bit is 1.
AVX2_TARGET inline __m256i ExpandBits8(unsigned bits) {
  const __m256i sel = _mm256_setr_epi32(128, 64, 32, 16, 8, 4, 2, 1);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), sel), sel);
}

// The `width` (up to 32) mask bits of pixels b to b + width - 1 of a mask row, as a number
// whose most significant bit is the first pixel's. One 8-byte read when the row's storage
// holds it (mask rows are padded), else by bytes.
inline uint32_t MaskBitsAt(const uint8_t* row, int64_t b, int64_t stride, int64_t end, int width) {
  uint64_t v;
  if ((b >> 3) + 8 <= stride) {
    std::memcpy(&v, row + (b >> 3), 8);
    v = __builtin_bswap64(v) << (b & 7);
  } else {
    v = FetchBits64(row, b, end);
  }
  return static_cast<uint32_t>(v >> (64 - width));
}

inline bool BitAt(const uint8_t* row, int64_t x) {
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// How a routine reads a step's 32 mask bits: four whole bytes (the step starts on a byte), one
// 8-byte read, or near the row's storage end byte by byte.
enum class MaskRead { kBytes, kWord, kEdge };

// The fastest read that every 32-pixel step of these spans (at least 32 pixels wide) allows:
// each step's bits lie at most at byte (mx + n - 32) / 8 of a mask row.
inline MaskRead MaskReadFor(const MaskedSpans& sp) {
  const int64_t lastByte = (sp.mx + sp.n - 32) >> 3;
  if ((sp.mx & 7) == 0 && (sp.n & 7) == 0 && lastByte + 4 <= sp.maskStride) return MaskRead::kBytes;
  if (lastByte + 8 <= sp.maskStride) return MaskRead::kWord;
  return MaskRead::kEdge;
}

// Runs the row kernel that MaskReadFor picks for these spans: one instance of a kernel
// template per mask read.
using SpanRows = void (*)(const MaskedSpans&);
inline void RowsByMaskRead(const MaskedSpans& sp, SpanRows bytes, SpanRows word, SpanRows edge) {
  switch (MaskReadFor(sp)) {
    case MaskRead::kBytes:
      return bytes(sp);
    case MaskRead::kWord:
      return word(sp);
    case MaskRead::kEdge:
      return edge(sp);
  }
}

inline uint32_t LoadRaw32(const uint8_t* p) {
  uint32_t raw;
  std::memcpy(&raw, p, 4);
  return raw;
}

template <MaskRead kRead>
inline uint32_t StepBits(const uint8_t* row, int64_t b, int64_t stride, int64_t end) {
  if constexpr (kRead == MaskRead::kBytes) {
    return __builtin_bswap32(LoadRaw32(row + (b >> 3)));
  } else if constexpr (kRead == MaskRead::kWord) {
    uint64_t v;
    std::memcpy(&v, row + (b >> 3), 8);
    return static_cast<uint32_t>((__builtin_bswap64(v) << (b & 7)) >> 32);
  } else {
    return MaskBitsAt(row, b, stride, end, 32);
  }
}

}  // namespace pixels::avx2

#endif
