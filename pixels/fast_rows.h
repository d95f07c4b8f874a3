// Row routines of the fast paths, picked once per copy from tables keyed by formats, so that no
// inner loop calls a function per pixel. A span is n pixels of a row starting at pixel x; at
// depth 1 that pixel is bit 7 - (x & 7) of byte x >> 3.
//
// Each table row holds a kernel's portable and AVX2 forms (pixels/kernel_variant.h). Kernels are
// named by operation, source and destination: Convert_8_to_32, CopyMasked_32_to_24 (the mask
// of a masked copy is always 1 bit), the AVX2 form with the suffix _Avx2; the grids that
// templates fill take the depths as arguments (Convert<From, To>, Combine<Depth, Rop>).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pixels/copy_rows.h"
#include "pixels/kernel_variant.h"
#include "pixels/pixels.h"

namespace pixels {

// Converts n source pixels into the destination's format at pixel `ox` of `out`.
using ConvertRowFn = void (*)(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);
// Applies one raster operation to n destination pixels from n pixels already in its format.
// At depth 1 the two spans share their bit phase: (ix & 7) == (dx & 7).
using CombineRowFn = void (*)(const uint8_t* in, int64_t ix, uint8_t* dst, int64_t dx, int64_t n);
// The masked copy of `rows` rows of n pixels already in the destination's format, mask bits
// from `mx` on. The three stores never share memory. Pointer-sized values: each is a clipped
// place, size or stride inside a store.
struct MaskedSpans {
  const uint8_t* in;
  intptr_t inStride;
  intptr_t ix;
  const uint8_t* mask;
  intptr_t maskStride;
  intptr_t mx;
  uint8_t* dst;
  intptr_t dstStride;
  intptr_t dx;
  intptr_t n;
  intptr_t rows;
};
using MaskedRowFn = void (*)(const MaskedSpans& spans);

// The depth tables, for supported depths: a row's two columns, and the kernel of the column
// that this process runs.
const KernelRow<ConvertRowFn>& ConvertKernels(int32_t from, int32_t to);
const KernelRow<CombineRowFn>& CombineKernels(int32_t depth, Rop rop);
// Each depth onto itself, and 32 onto 24 converting as it goes; null for the other pairs, whose
// sources go through a conversion first.
const KernelRow<MaskedRowFn>& MaskedKernels(int32_t from, int32_t to);

inline ConvertRowFn ConvertPath(int32_t from, int32_t to) {
  return ConvertKernels(from, to).Chosen();
}
inline CombineRowFn CombinePath(int32_t depth, Rop rop) {
  return CombineKernels(depth, rop).Chosen();
}
inline MaskedRowFn MaskedPath(int32_t from, int32_t to) {
  return MaskedKernels(from, to).Chosen();
}

// The portable kernels of the conversions that every frame moves in bulk (convert_spans.cpp).
void Convert_8_to_32(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);
void Convert_16_to_32(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);
void Convert_24_to_32(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);
void Convert_32_to_24(const uint8_t* src, int64_t sx, uint8_t* out, int64_t ox, int64_t n);

// Conversions run in chunks through a buffer on the stack.
inline constexpr int64_t kChunk = 1024;
inline constexpr size_t kChunkBytes = kChunk * 4 + 8;

constexpr int DepthSlot(int32_t depth) {
  return depth == 1 ? 0 : depth == 8 ? 1 : depth == 16 ? 2 : depth == 24 ? 3 : 4;
}

// Eight bits of a bit row from bit `b` on, the first in the most significant place, reading no
// byte at or past bit `end`. `b` may lie up to 7 bits before the row (those bits read as 0).
inline uint8_t FetchBits8(const uint8_t* row, int64_t b, int64_t end) {
  if (b < 0) return static_cast<uint8_t>(row[0] >> -b);
  const int64_t k = b >> 3;
  const int shift = static_cast<int>(b & 7);
  unsigned v = static_cast<unsigned>(row[k]) << shift;
  if (shift != 0 && (k + 1) * 8 < end) v |= static_cast<unsigned>(row[k + 1]) >> (8 - shift);
  return static_cast<uint8_t>(v);
}

// The same for 64 bits: whole words where the row allows, bytes near its end.
inline uint64_t FetchBits64(const uint8_t* row, int64_t b, int64_t end) {
  const int64_t k = b >> 3;
  const int shift = static_cast<int>(b & 7);
  const int64_t endByte = (end + 7) >> 3;
  uint64_t v = 0;
  if (k + 9 <= endByte) {
    std::memcpy(&v, row + k, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    v <<= shift;
    if (shift != 0) v |= uint64_t{row[k + 8]} >> (8 - shift);
    return v;
  }
  for (int q = 0; q < 8 && k + q < endByte; ++q) v |= uint64_t{row[k + q]} << (56 - 8 * q);
  v <<= shift;
  if (shift != 0 && k + 8 < endByte) v |= uint64_t{row[k + 8]} >> (8 - shift);
  return v;
}

}  // namespace pixels
