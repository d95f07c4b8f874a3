// Row routines for processors with AVX2 (pixels/avx2_rows.cpp). Callers ask HasAvx2() first and
// do the rest of a span, and every span where it is false, their own way.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BLITFIELD_AVX2_ROWS 1
#else
#define BLITFIELD_AVX2_ROWS 0
#endif

namespace pixels {

// Whether this processor (and its system) runs AVX2; always false where the routines are not
// built.
bool HasAvx2();

// Depth 8 to 32 and 24 to 32 from the start of the spans, as many pixels as the routine takes in
// whole steps; returns how many it converted.
int64_t Convert8To32Avx2(const uint8_t* src, uint8_t* out, int64_t n);
int64_t Convert24To32Avx2(const uint8_t* src, uint8_t* out, int64_t n);

struct MaskedSpans;
struct IndexRopTables;

// The masked copies of MaskedRowFn (fast_rows.h), every row whole: depth 8 onto 8 (32 pixels
// per step, through the entry tables where the result is not a plain select), 32 onto 32 (8 per
// step) and, converting, 32 onto 24 (32 per step, then 8).
void CopyMasked8Avx2(const MaskedSpans& spans, const IndexRopTables& tables);
void CopyMasked32Avx2(const MaskedSpans& spans);
void CopyMasked32To24Avx2(const MaskedSpans& spans);

}  // namespace pixels
