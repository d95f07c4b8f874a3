// Word-wide conversions for the three spans that every frame moves in bulk: depth 8 to 32 (an
// 8-bit view into the 32-bit window), 24 to 32 (the view of a field of depth 32 into the window)
// and 32 to 24 (a 32-bit sprite into a 24-bit frame buffer). Each gives exactly what the
// per-pixel rule gives; they only move more pixels per step.
//
// Depth 8 to 32 computes the entry's colour from the cube instead of reading a table: entry
// 36r + 6g + b is (51r, 51g, 51b), entries from 216 on are black. With SSE2 sixteen entries go
// at once; elsewhere four pixels per step through the table.
#include <array>
#include <cstring>

#include "pixels/fast_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

constexpr uint32_t CubeRaw(uint32_t i) {
  return i >= 216 ? 0 : (51u * (i / 36) << 16) | (51u * (i / 6 % 6) << 8) | (51u * (i % 6));
}

#if defined(__SSE2__)
// Eight entries (16-bit lanes) to their colours: the high lanes hold red, the low lanes blue and
// green. i / 36 and t / 6 are exact as high halves of products for every i < 256.
inline void CubeColours(__m128i i, __m128i* bg, __m128i* red) {
  const __m128i r = _mm_mulhi_epu16(i, _mm_set1_epi16(1821));
  const __m128i t = _mm_sub_epi16(i, _mm_mullo_epi16(r, _mm_set1_epi16(36)));
  const __m128i g = _mm_mulhi_epu16(t, _mm_set1_epi16(10923));
  const __m128i b = _mm_sub_epi16(t, _mm_mullo_epi16(g, _mm_set1_epi16(6)));
  const __m128i k51 = _mm_set1_epi16(51);
  const __m128i inCube = _mm_cmplt_epi16(i, _mm_set1_epi16(216));
  const __m128i lowPair =
      _mm_or_si128(_mm_mullo_epi16(b, k51), _mm_slli_epi16(_mm_mullo_epi16(g, k51), 8));
  *bg = _mm_and_si128(lowPair, inCube);
  *red = _mm_and_si128(_mm_mullo_epi16(r, k51), inCube);
}

inline void Expand16(const uint8_t* s, uint8_t* d) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i zero = _mm_setzero_si128();
  __m128i bg, red;
  CubeColours(_mm_unpacklo_epi8(v, zero), &bg, &red);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, red));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(bg, red));
  CubeColours(_mm_unpackhi_epi8(v, zero), &bg, &red);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_unpacklo_epi16(bg, red));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), _mm_unpackhi_epi16(bg, red));
}
#endif

}  // namespace

void Convert8To32Span(const uint8_t* src, uint8_t* out, int64_t n) {
  static constexpr auto kTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) t[i] = CubeRaw(i);
    return t;
  }();
  int64_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) Expand16(src + i, out + 4 * i);
#endif
  for (; i < n; ++i) Store32(out + 4 * i, kTable[src[i]]);
}

// Four pixels are twelve bytes: three words in, four out, and back.
void Convert24To32Span(const uint8_t* src, uint8_t* out, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t* s = src + 3 * i;
    const uint32_t a = Load32(s), b = Load32(s + 4), c = Load32(s + 8);
    uint8_t* d = out + 4 * i;
    Store32(d, a & 0xFFFFFF);
    Store32(d + 4, ((a >> 24) | (b << 8)) & 0xFFFFFF);
    Store32(d + 8, ((b >> 16) | (c << 16)) & 0xFFFFFF);
    Store32(d + 12, c >> 8);
  }
  for (; i < n; ++i) {
    const uint8_t* s = src + 3 * i;
    Store32(out + 4 * i, s[0] | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16));
  }
}

void Convert32To24Span(const uint8_t* src, uint8_t* out, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t* s = src + 4 * i;
    const uint32_t p0 = Load32(s) & 0xFFFFFF, p1 = Load32(s + 4) & 0xFFFFFF;
    const uint32_t p2 = Load32(s + 8) & 0xFFFFFF, p3 = Load32(s + 12) & 0xFFFFFF;
    uint8_t* d = out + 3 * i;
    Store32(d, p0 | (p1 << 24));
    Store32(d + 4, (p1 >> 8) | (p2 << 16));
    Store32(d + 8, (p2 >> 16) | (p3 << 8));
  }
  for (; i < n; ++i) {
    const uint8_t* s = src + 4 * i;
    uint8_t* d = out + 3 * i;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
}

}  // namespace pixels
