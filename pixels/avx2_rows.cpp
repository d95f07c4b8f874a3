// AVX2 kernels of the depth tables: the plain row copy and the bulk conversions into 32 bits
// here, the masked copies in avx2_masked8.cpp, avx2_masked24.cpp and avx2_masked32.cpp. Each
// gives exactly what its portable counterpart gives; it only moves 8 to 32 pixels per step.
// Built on x86 (64- and 32-bit) with GCC or Clang; elsewhere only DetectAvx2 (always false) is
// compiled.
#include "pixels/avx2_rows.h"

#include "pixels/avx2_common.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {

bool DetectAvx2() {
  __builtin_cpu_init();  // asked while the library loads, perhaps before libgcc's own set-up
  return __builtin_cpu_supports("avx2");
}

namespace {

using namespace avx2;

// Sixteen entries of the 8-bit colour table to their colours: entry 36r + 6g + b is (51r, 51g,
// 51b), entries from 216 on are black (taken as entry 0). q = i / 6 and r = q / 6 are exact as
// high halves of products for every value below 256, and i + 250q - 1536r is b + 256g, so one
// byte shuffle of the levels gives blue and green and another red. The source's dwords go in
// the order 0, 2, 1, 3 so that the two unpacks give pixels 0-7 and 8-15 in order. by250 and
// by1536 hold those factors.
AVX2_TARGET inline void Cube16(const uint8_t* s, uint8_t* d, __m256i by250, __m256i by1536) {
  const __m128i raw = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                        _MM_SHUFFLE(3, 1, 2, 0));
  const __m256i wide = _mm256_cvtepu8_epi16(raw);
  const __m256i i = _mm256_andnot_si256(_mm256_cmpgt_epi16(wide, _mm256_set1_epi16(215)), wide);
  const __m256i sixth = _mm256_set1_epi16(10923);
  const __m256i q = _mm256_mulhi_epu16(i, sixth);
  const __m256i r = _mm256_mulhi_epu16(q, sixth);
  const __m256i lowIndex = _mm256_sub_epi16(_mm256_add_epi16(i, _mm256_mullo_epi16(q, by250)),
                                            _mm256_mullo_epi16(r, by1536));
  const __m256i levels = _mm256_setr_epi8(0, 51, 102, -103, -52, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 51, 102, -103, -52, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i low = _mm256_shuffle_epi8(levels, lowIndex);  // blue, green
  const __m256i high = _mm256_shuffle_epi8(levels, r);        // red, 0 (r < 6: its high byte is 0)
  Store(d, _mm256_unpacklo_epi16(low, high));                 // pixels 0-3 | 4-7
  Store(d + 32, _mm256_unpackhi_epi16(low, high));            // pixels 8-11 | 12-15
}

// Rows of 65 to 256 bytes.
AVX2_TARGET __attribute__((noinline)) void CopyMidRows(uint8_t* d, int64_t dStride,
                                                       const uint8_t* s, int64_t sStride, size_t n,
                                                       int64_t rows) {
  // Pointer-sized steps: the rows lie in one image, inside the address space.
  const size_t last = n - 32;
  const auto toStep = static_cast<intptr_t>(dStride), fromStep = static_cast<intptr_t>(sStride);
  const uint8_t* from = s;
  uint8_t* to = d;
  for (auto j = static_cast<intptr_t>(rows); j > 0; --j, from += fromStep, to += toStep) {
    for (size_t i = 0; i < last; i += 32) Store(to + i, Load(from + i));
    Store(to + last, Load(from + last));
  }
}

#if BLITFIELD_SSE2_ROWS
// Rows of 16 to 64 bytes in 16-byte moves, the last ending at the row's end. Only where SSE2 is
// not the baseline (32-bit x86): there the portable kernel moves such rows four bytes at a time.
__attribute__((target("sse2"), noinline)) void CopyNarrowRows(uint8_t* d, int64_t dStride,
                                                              const uint8_t* s, int64_t sStride,
                                                              size_t n, int64_t rows) {
  // Pointer-sized steps: the rows lie in one image, inside the address space, and 64-bit
  // counters and strides take four of the eight registers on 32-bit x86.
  const size_t last = n - 16;
  const intptr_t toStep = static_cast<intptr_t>(dStride), fromStep = static_cast<intptr_t>(sStride);
  const uint8_t* from = s;
  uint8_t* to = d;
  for (intptr_t j = static_cast<intptr_t>(rows); j > 0; --j, from += fromStep, to += toStep) {
    for (size_t i = 0; i < last; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + last),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last)));
  }
}
#endif

}  // namespace

// Not itself for AVX2, so that the narrow rows of sprites reach the portable kernel without an
// AVX2 function's frame.
void CopyRows_Avx2(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
                   int64_t rows) {
#if BLITFIELD_SSE2_ROWS
  if (n >= 16 && n <= 64) {
    CopyNarrowRows(d, dStride, s, sStride, n, rows);
    return;
  }
#endif
  // Shorter rows measure faster in 16-byte moves, which cross fewer cache lines; longer ones go
  // by memcpy.
  if (n <= 64 || n > 256) {
    CopyRows(d, dStride, s, sStride, n, rows);
  } else {
    CopyMidRows(d, dStride, s, sStride, n, rows);
  }
}

AVX2_TARGET void Convert_8_to_32_Avx2(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox,
                                      int64_t n) {
  // Sixteen pixels per step, the last step ending at the span's end (it writes again what the
  // one before wrote, the same values).
  if (n < 16) {
    Convert_8_to_32(row, sx, to, ox, n);
    return;
  }
  const uint8_t* src = row + sx;
  uint8_t* out = to + 4 * ox;
  // Opaque factors: as constants the compiler turns each product into a chain of shifts.
  __m256i by250 = _mm256_set1_epi16(250), by1536 = _mm256_set1_epi16(1536);
  asm("" : "+x"(by250), "+x"(by1536));
  for (int64_t i = 0;; i += 16) {
    if (i > n - 16) i = n - 16;
    Cube16(src + i, out + 4 * i, by250, by1536);
    if (i == n - 16) break;
  }
}

namespace {

// Eight 16-bit pixels as eight 32-bit ones, as the portable kernel widens them: each 5-bit
// channel at the top of its byte, its top three bits repeated below, bit 15 dropped.
AVX2_TARGET inline void Widen16Step(const uint8_t* s, uint8_t* d) {
  const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  const __m256i red = _mm256_slli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x7C00)), 9);
  const __m256i green = _mm256_slli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x3E0)), 6);
  const __m256i blue = _mm256_slli_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x1F)), 3);
  const __m256i x = _mm256_or_si256(_mm256_or_si256(red, green), blue);
  const __m256i low = _mm256_and_si256(_mm256_srli_epi32(x, 5), _mm256_set1_epi32(0x070707));
  Store(d, _mm256_or_si256(x, low));
}

}  // namespace

AVX2_TARGET void Convert_16_to_32_Avx2(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox,
                                       int64_t n) {
  // Sixteen pixels per step in two halves, the last step ending at the span's end; spans of 8
  // to 15 pixels in two halves that overlap.
  if (n < 8) {
    Convert_16_to_32(row, sx, to, ox, n);
    return;
  }
  const uint8_t* src = row + 2 * sx;
  uint8_t* out = to + 4 * ox;
  if (n < 16) {
    Widen16Step(src, out);
    Widen16Step(src + 2 * (n - 8), out + 4 * (n - 8));
    return;
  }
  for (int64_t i = 0;; i += 16) {
    if (i > n - 16) i = n - 16;
    Widen16Step(src + 2 * i, out + 4 * i);
    Widen16Step(src + 2 * i + 16, out + 4 * i + 32);
    if (i == n - 16) break;
  }
}

namespace {

// Pixels i to i + 7 of a 24-bit span into 32 bits, pixels 4-7 read from `second` bytes on.
AVX2_TARGET inline void Spread24Step(const uint8_t* src, uint8_t* out, int64_t i, int64_t second,
                                     __m256i order) {
  const uint8_t* s = src + 3 * i;
  const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(s + second),
                                        reinterpret_cast<const __m128i*>(s));
  Store(out + 4 * i, _mm256_shuffle_epi8(v, order));
}

}  // namespace

AVX2_TARGET void Convert_24_to_32_Avx2(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox,
                                       int64_t n) {
  // Eight pixels from two 16-byte reads: pixels 0-3 from the first 12 bytes of one at the
  // step's start, pixels 4-7 from the first 12 of one 12 bytes on (which reads 4 bytes past the
  // eighth pixel, so two pixels must follow) or, for the last steps, from the last 12 of one 8
  // bytes on, the very last step ending at the span's end. The 12-byte form measures faster.
  const __m256i spread =
      _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2, -128,
                       3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  const __m256i spreadEnd =
      _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 4, 5, 6, -128,
                       7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
  if (n < 8) {
    Convert_24_to_32(row, sx, to, ox, n);
    return;
  }
  const uint8_t* src = row + 3 * sx;
  uint8_t* out = to + 4 * ox;
  int64_t i = 0;
  for (; i + 10 <= n; i += 8) Spread24Step(src, out, i, 12, spread);
  if (n - i > 8) {  // nine left
    Spread24Step(src, out, i, 8, spreadEnd);
    i += 8;
  }
  if (i < n) Spread24Step(src, out, n - 8, 8, spreadEnd);
}

}  // namespace pixels

#else

namespace pixels {

bool DetectAvx2() {
  return false;
}

}  // namespace pixels

#endif
