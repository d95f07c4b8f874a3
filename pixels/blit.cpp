// Blit: clip, then hand the copy to the generic or the fast path in an order that reads every
// source pixel before it is overwritten.
#include "pixels/blit_paths.h"
#include "pixels/generic.h"

namespace pixels {
namespace {

void BlitWith(bool generic, const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
              const Surface& dst, int32_t dx, int32_t dy, Rop rop) {
  if (!IsUsable(src) || !IsUsable(dst)) return;
  CopyRect r;
  if (!ClipCopy(src.width, src.height, sx, sy, w, h, dst.width, dst.height, dx, dy, &r)) return;
  BlitClipped(src, dst, r, rop, generic);
}

}  // namespace

void BlitClipped(const Surface& src, const Surface& dst, const CopyRect& r, Rop rop, bool generic) {
  const Overlap overlap = OverlapOf(src, dst, r);
  if (overlap == Overlap::kForeign) {
    AsideCopy aside;
    if (!CopyAside(src, r, generic, &aside)) return;
    BlitClipped(aside.view, dst, CopyRect{0, 0, r.dx, r.dy, r.w, r.h}, rop, generic);
    return;
  }
  if (generic) {
    generic::BlitRect(src, dst, r, rop, overlap == Overlap::kBackward);
  } else {
    FastBlitRect(src, dst, r, rop, overlap);
  }
}

void Blit(const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, const Surface& dst,
          int32_t dx, int32_t dy, Rop rop) {
  BlitWith(kGenericPixels, src, sx, sy, w, h, dst, dx, dy, rop);
}

void GenericBlit(const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 const Surface& dst, int32_t dx, int32_t dy, Rop rop) {
  BlitWith(true, src, sx, sy, w, h, dst, dx, dy, rop);
}

}  // namespace pixels
