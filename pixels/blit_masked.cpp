// BlitMasked: clipped to the source, its mask and the destination; a source or mask that shares
// memory with the destination is copied aside first.
#include <algorithm>

#include "pixels/blit_paths.h"
#include "pixels/generic.h"

namespace pixels {
namespace {

void MaskedWith(bool generic, const Surface& src, const Surface& mask, int32_t sx, int32_t sy,
                int32_t w, int32_t h, const Surface& dst, int32_t dx, int32_t dy) {
  if (!IsUsable(src) || !IsUsable(mask) || mask.depth != 1 || !IsUsable(dst)) return;
  CopyRect r;
  if (!ClipCopy(std::min(src.width, mask.width), std::min(src.height, mask.height), sx, sy, w, h,
                dst.width, dst.height, dx, dy, &r)) {
    return;
  }
  Surface from = src;
  Surface over = mask;
  AsideCopy srcAside;
  AsideCopy maskAside;
  if (OverlapOf(src, dst, r) != Overlap::kNone || OverlapOf(mask, dst, r) != Overlap::kNone) {
    if (!CopyAside(src, r, generic, &srcAside) || !CopyAside(mask, r, generic, &maskAside)) {
      return;
    }
    from = srcAside.view;
    over = maskAside.view;
    r.sx = 0;
    r.sy = 0;
  }
  if (generic) {
    generic::MaskedRect(from, over, dst, r);
  } else {
    FastMaskedRect(from, over, dst, r);
  }
}

}  // namespace

void BlitMasked(const Surface& src, const Surface& mask, int32_t sx, int32_t sy, int32_t w,
                int32_t h, const Surface& dst, int32_t dx, int32_t dy) {
  MaskedWith(kGenericPixels, src, mask, sx, sy, w, h, dst, dx, dy);
}

void GenericBlitMasked(const Surface& src, const Surface& mask, int32_t sx, int32_t sy, int32_t w,
                       int32_t h, const Surface& dst, int32_t dx, int32_t dy) {
  MaskedWith(true, src, mask, sx, sy, w, h, dst, dx, dy);
}

}  // namespace pixels
