// Row routines for processors with AVX2 (pixels/avx2_rows.cpp, avx2_masked8.cpp,
// avx2_masked32.cpp). Callers ask HasAvx2() first and do every span where it is false, and
// whatever a routine leaves, their own way.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BLITFIELD_AVX2_ROWS 1
#else
#define BLITFIELD_AVX2_ROWS 0
#endif

namespace pixels {

// Whether this processor (and its system) runs AVX2; always false where the routines are not
// built. Asked once per copy, so inline.
bool DetectAvx2();
inline bool HasAvx2() {
  static const bool has = DetectAvx2();
  return has;
}

// Depth 8 to 32 and 24 to 32 from the start of the spans, every pixel of spans of at least 16
// (8) pixels, the last step overlapping the one before; returns how many it converted (n or 0).
// Reads and writes nothing outside the spans; src and out must not overlap.
int64_t Convert8To32Avx2(const uint8_t* src, uint8_t* out, int64_t n);
int64_t Convert24To32Avx2(const uint8_t* src, uint8_t* out, int64_t n);

// `rows` rows of n bytes (32 <= n <= 256) between blocks that do not overlap, in 32-byte moves,
// the last ending at the row's end.
void CopyRowsAvx2(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
                  int64_t rows);

struct MaskedSpans;

// The masked copies of MaskedRowFn (fast_rows.h), every row whole: depth 8 onto 8 (32 pixels
// per step, through the entry tables where the result is not a plain select), 24 onto 24 (32
// per step; rows below 32 pixels 8 per step), 32 onto 32 (8 per step) and, converting, 32 onto
// 24 (as 24 onto 24). A row's last step ends at its end: nothing outside the spans is read or
// written.
void CopyMasked8Avx2(const MaskedSpans& spans);
void CopyMasked24Avx2(const MaskedSpans& spans);
void CopyMasked32Avx2(const MaskedSpans& spans);
void CopyMasked32To24Avx2(const MaskedSpans& spans);

}  // namespace pixels
