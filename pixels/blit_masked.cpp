// BlitMasked: clipped to the source, its mask and the destination; a source or mask that shares
// memory with the destination is copied aside first.
#include <algorithm>

#include "pixels/blit_paths.h"
#include "pixels/generic.h"

namespace pixels {
namespace {

void MaskedClipped(bool generic, const Surface& src, const Surface& mask, const Surface& dst,
                   const CopyRect& r) {
  if (generic) {
    generic::MaskedRect(src, mask, dst, r);
  } else {
    FastMaskedRect(src, mask, dst, r);
  }
}

// A source or mask sharing memory with the destination: both copied aside first.
void MaskedAside(bool generic, const Surface& src, const Surface& mask, const Surface& dst,
                 CopyRect r) {
  AsideCopy srcAside;
  AsideCopy maskAside;
  if (!CopyAside(src, r, generic, &srcAside) || !CopyAside(mask, r, generic, &maskAside)) return;
  r.sx = 0;
  r.sy = 0;
  MaskedClipped(generic, srcAside.view, maskAside.view, dst, r);
}

// Always inline: out of line, each copy would pass its ten arguments twice (on 32-bit x86, all
// on the stack), once to BlitMasked and once again to here.
__attribute__((always_inline)) inline void MaskedWith(bool generic, const Surface& src,
                                                      const Surface& mask, int32_t sx, int32_t sy,
                                                      int32_t w, int32_t h, const Surface& dst,
                                                      int32_t dx, int32_t dy) {
  if (!IsUsable(src) || !IsUsable(mask) || mask.depth != 1 || !IsUsable(dst)) return;
  CopyRect r;
  if (!ClipCopy(std::min(src.width, mask.width), std::min(src.height, mask.height), sx, sy, w, h,
                dst.width, dst.height, dx, dy, &r)) {
    return;
  }
  if (StoresApart(src, dst) && StoresApart(mask, dst)) {
    MaskedClipped(generic, src, mask, dst, r);
  } else {
    MaskedAside(generic, src, mask, dst, r);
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
