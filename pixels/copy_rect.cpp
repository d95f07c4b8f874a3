// Clipping of copies and the overlap of source and destination memory.
#include "pixels/copy_rect.h"

#include <algorithm>

namespace pixels {
namespace {

// First and one-past-last address of a store's pixels, widened so that bit addresses fit.
struct Extent {
  uint64_t begin;
  uint64_t end;
};

Extent ExtentOf(const Surface& s) {
  const uint64_t begin = reinterpret_cast<uintptr_t>(s.bits);
  const int64_t bytes = int64_t{s.height - 1} * s.stride + RowBytes(s.width, s.depth);
  return {begin, begin + static_cast<uint64_t>(bytes)};
}

// Address in bits of pixel (x, y).
uint64_t BitAddress(const Surface& s, int64_t x, int64_t y) {
  const uint64_t byte = reinterpret_cast<uintptr_t>(s.bits) + static_cast<uint64_t>(y * s.stride);
  return byte * 8 + static_cast<uint64_t>(x * s.depth);
}

}  // namespace

bool ClipAxis(int64_t from, int64_t size, int64_t srcExtent, int64_t to, int64_t dstExtent,
              int64_t* outFrom, int64_t* outTo, int64_t* outSize) {
  const int64_t lo = std::max({int64_t{0}, -from, -to});
  const int64_t hi = std::min({size, srcExtent - from, dstExtent - to});
  if (hi <= lo) return false;
  *outFrom = from + lo;
  *outTo = to + lo;
  *outSize = hi - lo;
  return true;
}

bool ClipCopy(int64_t srcW, int64_t srcH, int64_t sx, int64_t sy, int64_t w, int64_t h,
              int64_t dstW, int64_t dstH, int64_t dx, int64_t dy, CopyRect* out) {
  CopyRect r;
  if (!ClipAxis(sx, w, srcW, dx, dstW, &r.sx, &r.dx, &r.w)) return false;
  if (!ClipAxis(sy, h, srcH, dy, dstH, &r.sy, &r.dy, &r.h)) return false;
  *out = r;
  return true;
}

Overlap OverlapOf(const Surface& src, const Surface& dst, const CopyRect& r) {
  const Extent a = ExtentOf(src);
  const Extent b = ExtentOf(dst);
  if (a.end <= b.begin || b.end <= a.begin) return Overlap::kNone;
  if (src.depth != dst.depth || src.stride != dst.stride) return Overlap::kForeign;
  // One layout: every destination pixel sits a fixed distance from its source pixel, so
  // walking away from the destination's side reads each source pixel before it is written.
  return BitAddress(dst, r.dx, r.dy) > BitAddress(src, r.sx, r.sy) ? Overlap::kBackward
                                                                   : Overlap::kForward;
}

}  // namespace pixels
