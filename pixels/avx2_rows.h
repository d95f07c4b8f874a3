// The AVX2 column of the depth tables (pixels/kernel_variant.h): kernels for processors with
// AVX2 (pixels/avx2_rows.cpp, avx2_masked8.cpp, avx2_masked16.cpp, avx2_masked24.cpp,
// avx2_masked32.cpp, avx2_runs.cpp). Each has the contract of the portable kernel of its name
// without _Avx2 and gives exactly its bytes; it only moves 8 to 32 pixels per step. Declared only
// where they are built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/kernel_variant.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {

struct MaskedSpans;

// ConvertRowFn (fast_rows.h): 16 pixels per step (8 from depth 24), the last step overlapping
// the one before; spans shorter than a step (than 8 pixels from depth 16) by the portable kernel.
// Read and write nothing outside the spans.
void Convert_8_to_32_Avx2(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);
void Convert_16_to_32_Avx2(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);
void Convert_24_to_32_Avx2(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);

// CopyRowsFn (copy_rows.h): rows of 65 to 256 bytes in 32-byte moves, the last ending at the
// row's end; other widths by the portable kernel.
void CopyRows_Avx2(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
                   int64_t rows);

// MaskedRowFn (fast_rows.h), every row whole: 8 onto 8 (32 pixels per step, through the entry
// tables where the result is not a plain select), 16 onto 16 (32 per step; rows below 32 pixels
// 16 per step), 24 onto 24 (32 per step; rows below 32 pixels 8 per step), 32 onto 32 (8 per
// step) and, converting, 32 onto 24 (as 24 onto 24). A row's last step ends at its end: nothing
// outside the spans is read or written.
void CopyMasked_8_to_8_Avx2(const MaskedSpans& spans);
void CopyMasked_16_to_16_Avx2(const MaskedSpans& spans);
void CopyMasked_24_to_24_Avx2(const MaskedSpans& spans);
void CopyMasked_32_to_32_Avx2(const MaskedSpans& spans);
void CopyMasked_32_to_24_Avx2(const MaskedSpans& spans);

// RunRowsFn (mask_runs.h): each opaque run in moves of 32 bytes, shorter ones in two overlapping
// moves; nothing outside the runs is read or written.
struct RunSpans;
void CopyRuns_Avx2(const RunSpans& spans);

}  // namespace pixels

#endif
