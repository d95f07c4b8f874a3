// Clipping of copies and the overlap of source and destination memory.
#include "pixels/copy_rect.h"

namespace pixels {
namespace {

// Address in bits of pixel (x, y).
uint64_t BitAddress(const Surface& s, int64_t x, int64_t y) {
  const uint64_t byte = reinterpret_cast<uintptr_t>(s.bits) + static_cast<uint64_t>(y * s.stride);
  return byte * 8 + static_cast<uint64_t>(x * s.depth);
}

}  // namespace

Overlap SharedOverlap(const Surface& src, const Surface& dst, const CopyRect& r) {
  if (src.depth != dst.depth || src.stride != dst.stride) return Overlap::kForeign;
  // One layout: every destination pixel sits a fixed distance from its source pixel, so
  // walking away from the destination's side reads each source pixel before it is written.
  return BitAddress(dst, r.dx, r.dy) > BitAddress(src, r.sx, r.sy) ? Overlap::kBackward
                                                                   : Overlap::kForward;
}

}  // namespace pixels
