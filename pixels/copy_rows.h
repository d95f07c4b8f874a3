// Rows of bytes moved between blocks that do not overlap: the plain copy of one format. The
// width class is picked once per rectangle, so a sprite's rows go in one or a few unaligned
// vector moves each, the last ending exactly at the row's end (never a byte outside a row).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/avx2_rows.h"
#include "pixels/kernel_variant.h"

namespace pixels {

// `rows` rows of n bytes (n >= 1), `dStride` and `sStride` bytes apart.
using CopyRowsFn = void (*)(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride,
                            size_t n, int64_t rows);

// The portable kernel; CopyRowsPath gives the one of the column that this process runs (inline:
// sprites' rows are short, and every one of their copies asks it).
void CopyRows(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
              int64_t rows);
inline constexpr KernelRow<CopyRowsFn> kCopyRowsKernels = {&CopyRows,
                                                           BLITFIELD_AVX2_KERNEL(CopyRows_Avx2)};
inline CopyRowsFn CopyRowsPath() {
  return kCopyRowsKernels.Chosen();
}

}  // namespace pixels
