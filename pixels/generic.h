// The generic path: every operation pixel by pixel, straight from the rules of pixel_rules.h.
// It is what BLITFIELD_GENERIC_PIXELS builds use for everything, and the reference that the
// fast paths are tested against.
#pragma once

#include <cstdint>

#include "pixels/copy_rect.h"
#include "pixels/pixels.h"

namespace pixels {

// Blit and BlitMasked, always by the generic path (same contracts).
void GenericBlit(const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 const Surface& dst, int32_t dx, int32_t dy, Rop rop);
void GenericBlitMasked(const Surface& src, const Surface& mask, int32_t sx, int32_t sy, int32_t w,
                       int32_t h, const Surface& dst, int32_t dx, int32_t dy);

namespace generic {

// The clipped copy; `backward` walks from the bottom-right pixel.
void BlitRect(const Surface& src, const Surface& dst, const CopyRect& r, Rop rop, bool backward);
// The clipped masked copy (mask at the source's coordinates) as SRCAND of the mask and then
// SRCPAINT of the source, pixel by pixel. Source, mask and destination do not share memory.
void MaskedRect(const Surface& src, const Surface& mask, const Surface& dst, const CopyRect& r);
// Stores `raw` into the w x h rectangle at (dx, dy) of r.
void FillRect(const Surface& s, const CopyRect& r, uint32_t raw);
// The image's part of building a mask: each pixel ANDed with the inverse of its own whiteness.
void BlackenWhite(const Surface& image);
// AnyOpaqueInBoth over window columns [i0, i1) and rows [j0, j1), masks usable or null.
bool AnyOpaque(const Surface* a, int64_t ax, int64_t ay, const Surface* b, int64_t bx, int64_t by,
               int64_t i0, int64_t i1, int64_t j0, int64_t j1);

}  // namespace generic
}  // namespace pixels
