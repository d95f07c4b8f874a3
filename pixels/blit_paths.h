// How clipped copies run: the fast paths, the copy of a source aside when it shares memory with
// its destination through another layout, and the dispatch between fast and generic paths.
#pragma once

#include <cstdint>
#include <memory>

#include "pixels/copy_rect.h"
#include "pixels/pixels.h"

namespace pixels {

// A clipped copy by the generic or the fast path, whatever memory src and dst share.
void BlitClipped(const Surface& src, const Surface& dst, const CopyRect& r, Rop rop, bool generic);

// The fast copy of a clipped rectangle, walked in the order that `overlap` asks for (not
// kForeign).
void FastBlitRect(const Surface& src, const Surface& dst, const CopyRect& r, Rop rop,
                  Overlap overlap);

// The fast masked copy; source, mask and destination do not share memory.
void FastMaskedRect(const Surface& src, const Surface& mask, const Surface& dst, const CopyRect& r);

// The r.w x r.h source rectangle of r copied into a store of its own at (0, 0).
struct AsideCopy {
  std::unique_ptr<uint8_t[]> store;
  Surface view;
};
// False when there is no memory for it.
bool CopyAside(const Surface& src, const CopyRect& r, bool generic, AsideCopy* out);

}  // namespace pixels
