// BitBlt between memory DCs with the four raster operations that blitfield uses; the pixel
// work, clipping and overlap are the pixels library's. Into a depth-8 bitmap, AND, OR and NOT
// act on the stored indices, as on Windows (platform/index_blit.h).
//
// Limits: a negative width or height (which Windows takes as a mirrored copy) is refused, and
// the default bitmap of a fresh DC is never drawn into. The call is still TRUE when the
// rectangle is clipped away.
#include "platform/blit_observer.h"
#include "platform/gdi_objects.h"
#include "platform/index_blit.h"

namespace {

bool RopOf(DWORD rop, pixels::Rop* out) noexcept {
  switch (rop) {
    case SRCCOPY:
      *out = pixels::Rop::kSrcCopy;
      return true;
    case SRCAND:
      *out = pixels::Rop::kSrcAnd;
      return true;
    case SRCPAINT:
      *out = pixels::Rop::kSrcPaint;
      return true;
    case NOTSRCCOPY:
      *out = pixels::Rop::kNotSrcCopy;
      return true;
    default:
      return false;
  }
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  pixels::Rop op{};
  if (!RopOf(rop, &op) || cx < 0 || cy < 0) return FALSE;
  bool writable = false;
  const pixels::Surface* to = standin::SelectedSurface(dest, &writable);
  const pixels::Surface* from = standin::SelectedSurface(src, nullptr);
  if (to == nullptr || from == nullptr) return FALSE;
  if (writable && to->depth == 8 && op != pixels::Rop::kSrcCopy) {
    if (!standin::BlitOnIndices(*from, x1, y1, cx, cy, *to, x, y, op)) return FALSE;
  } else if (writable) {
    pixels::Blit(*from, x1, y1, cx, cy, *to, x, y, op);
  }
  standin::ObserveBlit(dest, x, y, cx, cy, src, x1, y1, rop);
  return TRUE;
}
