// The fast copy: whole rows moved at once for one format, otherwise per row a conversion into a
// buffer in the destination's format followed by the raster operation, both picked once per
// copy from the tables of fast_rows.h.
#include <algorithm>

#include "pixels/blit_paths.h"
#include "pixels/fast_rows.h"

namespace pixels {
namespace {

// One format, plain copy: a block move per row. Rows of one store go in an order that reads
// none after it was overwritten, and by memmove, as a row may overlap itself.
void MoveRows(const Surface& src, const Surface& dst, const CopyRect& r, Overlap overlap) {
  const int64_t bytes = dst.depth / 8;
  const auto n = static_cast<size_t>(r.w * bytes);
  uint8_t* first = RowOf(dst, r.dy) + r.dx * bytes;
  const uint8_t* from = RowOf(src, r.sy) + r.sx * bytes;
  if (overlap == Overlap::kNone) {
    CopyRowsPath()(first, dst.stride, from, src.stride, n, r.h);
    return;
  }
  for (int64_t k = 0; k < r.h; ++k) {
    const int64_t j = overlap == Overlap::kBackward ? r.h - 1 - k : k;
    std::memmove(first + j * dst.stride, from + j * src.stride, n);
  }
}

}  // namespace

void FastBlitRect(const Surface& src, const Surface& dst, const CopyRect& r, Rop rop,
                  Overlap overlap) {
  const bool backward = overlap == Overlap::kBackward;
  const bool sameFormat = src.depth == dst.depth;
  if (sameFormat && dst.depth != 1 && rop == Rop::kSrcCopy) {
    MoveRows(src, dst, r, overlap);
    return;
  }
  const ConvertRowFn convert = ConvertPath(src.depth, dst.depth);
  if (rop == Rop::kSrcCopy && overlap == Overlap::kNone && dst.depth != 1) {
    // Converted straight into the destination row (a 1-bit row takes whole bytes, so not there).
    for (int64_t j = 0; j < r.h; ++j) {
      convert(RowOf(src, r.sy + j), r.sx, RowOf(dst, r.dy + j), r.dx, r.w);
    }
    return;
  }
  const CombineRowFn combine = CombinePath(dst.depth, rop);
  // Straight from the source row when nothing needs converting or realigning and the
  // destination cannot overwrite source pixels still to be read.
  const bool direct =
      sameFormat && overlap == Overlap::kNone && (dst.depth != 1 || ((r.sx - r.dx) & 7) == 0);
  alignas(8) uint8_t buffer[kChunkBytes];
  const int64_t chunks = (r.w + kChunk - 1) / kChunk;
  for (int64_t k = 0; k < r.h; ++k) {
    const int64_t j = backward ? r.h - 1 - k : k;
    const uint8_t* from = RowOf(src, r.sy + j);
    uint8_t* to = RowOf(dst, r.dy + j);
    if (direct) {
      combine(from, r.sx, to, r.dx, r.w);
      continue;
    }
    for (int64_t c = 0; c < chunks; ++c) {
      const int64_t at = (backward ? chunks - 1 - c : c) * kChunk;
      const int64_t n = std::min(kChunk, r.w - at);
      const int64_t phase = dst.depth == 1 ? (r.dx + at) & 7 : 0;
      convert(from, r.sx + at, buffer, phase, n);
      combine(buffer, phase, to, r.dx + at, n);
    }
  }
}

void FastMaskedRect(const Surface& src, const Surface& mask, const Surface& dst,
                    const CopyRect& r) {
  const uint8_t* firstMask = RowOf(mask, r.sy);
  uint8_t* firstDst = RowOf(dst, r.dy);
  // Inside the stores: each value fits a pointer-sized one.
  const auto sx = static_cast<intptr_t>(r.sx), dx = static_cast<intptr_t>(r.dx);
  const auto w = static_cast<intptr_t>(r.w), h = static_cast<intptr_t>(r.h);
  const MaskedSpans all{RowOf(src, r.sy), src.stride, sx, firstMask, mask.stride, sx, firstDst,
                        dst.stride,       dx,         w,  h};
  // One format, or a 32-bit sprite onto a 24-bit frame buffer: straight to the kernel.
  if (const MaskedRowFn direct = MaskedPath(src.depth, dst.depth); direct != nullptr) {
    direct(all);
    return;
  }
  const MaskedRowFn masked = MaskedPath(dst.depth, dst.depth);
  const ConvertRowFn convert = ConvertPath(src.depth, dst.depth);
  alignas(8) uint8_t buffer[kChunkBytes];
  for (int64_t j = 0; j < r.h; ++j) {
    const uint8_t* from = RowOf(src, r.sy + j);
    for (int64_t at = 0; at < r.w; at += kChunk) {
      const int64_t n = std::min(kChunk, r.w - at);
      convert(from, r.sx + at, buffer, 0, n);
      masked(MaskedSpans{buffer, 0, 0, firstMask + j * mask.stride, mask.stride,
                         static_cast<intptr_t>(sx + at), firstDst + j * dst.stride, dst.stride,
                         static_cast<intptr_t>(dx + at), static_cast<intptr_t>(n), 1});
    }
  }
}

}  // namespace pixels
