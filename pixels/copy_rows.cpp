// Plain row copies by width class. A row of n bytes, W <= n <= 2W, goes as the first W bytes and
// the last W bytes (overlapping in the middle); up to 128 bytes as W = 32 pieces; longer rows by
// memcpy. The AVX2 kernel (pixels/avx2_rows.cpp) moves rows of 65 to 256 bytes in 32-byte
// registers.
#include "pixels/copy_rows.h"

#include <cstring>

#include "pixels/avx2_rows.h"

namespace pixels {
namespace {

// Copies n bytes between blocks that do not overlap. memcpy, except for blocks of a kilobyte and
// more whose addresses lie within 64 bytes of the same offset in a page (page-aligned stores
// copied at the same coordinates): there the string-move path of some C libraries runs at a
// tenth of its speed on some processors, so those go in 64-byte pieces.
void CopyLongBytes(uint8_t* d, const uint8_t* s, size_t n) {
  const uintptr_t apart = (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s)) & 4095;
  if (n < 1024 || (apart >= 64 && apart <= 4096 - 64)) {
    std::memcpy(d, s, n);
    return;
  }
  size_t i = 0;
  for (; i + 64 <= n; i += 64) std::memcpy(d + i, s + i, 64);
  std::memcpy(d + i, s + i, n - i);
}

template <size_t W>
inline void Move(uint8_t* d, const uint8_t* s) {
  std::memcpy(d, s, W);
}

// Rows of W to 2W bytes: two moves each.
template <size_t W>
void HeadTailRows(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
                  int64_t rows) {
  const size_t last = n - W;
  for (int64_t j = 0; j < rows; ++j) {
    uint8_t* to = d + j * dStride;
    const uint8_t* from = s + j * sStride;
    Move<W>(to, from);
    Move<W>(to + last, from + last);
  }
}

// Rows of 32 to 128 bytes: 32-byte pieces, the last ending at the row's end.
void PieceRows(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
               int64_t rows) {
  const size_t last = n - 32;
  for (int64_t j = 0; j < rows; ++j) {
    uint8_t* to = d + j * dStride;
    const uint8_t* from = s + j * sStride;
    for (size_t i = 0; i < last; i += 32) Move<32>(to + i, from + i);
    Move<32>(to + last, from + last);
  }
}

}  // namespace

void CopyRows(uint8_t* d, int64_t dStride, const uint8_t* s, int64_t sStride, size_t n,
              int64_t rows) {
  if (n >= 32 && n <= 128) {
    PieceRows(d, dStride, s, sStride, n, rows);
  } else if (n >= 16 && n <= 32) {
    HeadTailRows<16>(d, dStride, s, sStride, n, rows);
  } else if (n >= 8 && n < 16) {
    HeadTailRows<8>(d, dStride, s, sStride, n, rows);
  } else if (n >= 4 && n < 8) {
    HeadTailRows<4>(d, dStride, s, sStride, n, rows);
  } else if (n < 4) {
    for (int64_t j = 0; j < rows; ++j) {
      for (size_t i = 0; i < n; ++i) d[j * dStride + i] = s[j * sStride + i];
    }
  } else {
    for (int64_t j = 0; j < rows; ++j) CopyLongBytes(d + j * dStride, s + j * sStride, n);
  }
}

}  // namespace pixels
