// Rows of bytes moved between blocks that do not overlap: the plain copy of one format. The
// width class is picked once per rectangle, so a sprite's rows go in one or a few unaligned
// vector moves each, the last ending exactly at the row's end (never a byte outside a row).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixels {

// `rows` rows of n bytes (n >= 1), `dStride` and `sStride` bytes apart.
void CopyRows(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
              int64_t rows);

}  // namespace pixels
