// BlockCopy: the plain copy of one format that Blitter::Copy reaches through pixels::Blit
// (clipped to both stores, whole rows moved by the row kernel), with its checks made once.
#include "gfx/block_copy.h"

#include <cstddef>

#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "pixels/copy_rect.h"

namespace blitfield {

BlockCopy::BlockCopy(const Blitter* blitter, const OffscreenImage* source, int32_t offsetX,
                     int32_t offsetY, OffscreenImage* dest) noexcept
    : blitter_(blitter), source_(source), dest_(dest), offsetX_(offsetX), offsetY_(offsetY) {
  if (pixels::kGenericPixels || blitter == nullptr || source == nullptr || dest == nullptr) return;
  if (source->HasMask()) return;
  to_ = dest->Pixels();
  from_ = source->PixelsFor(to_.depth);
  if (!pixels::IsUsable(from_) || !pixels::IsUsable(to_)) return;
  if (from_.depth != to_.depth || to_.depth % 8 != 0 || !pixels::StoresApart(from_, to_)) return;
  rows_ = pixels::CopyRowsPath();
}

void BlockCopy::Copy(int32_t x, int32_t y, int32_t w, int32_t h) const noexcept {
  // The sums wrap as the int32_t arguments of a Blitter::Copy would.
  const auto sx = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(offsetX_));
  const auto sy = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(offsetY_));
  if (rows_ == nullptr) {
    if (blitter_ != nullptr) blitter_->Copy(source_, sx, sy, w, h, dest_, x, y);
    return;
  }
  pixels::CopyRect r;
  if (!pixels::ClipCopy(from_.width, from_.height, sx, sy, w, h, to_.width, to_.height, x, y, &r)) {
    return;
  }
  const int64_t bytes = to_.depth / 8;
  rows_(pixels::RowOf(to_, r.dy) + r.dx * bytes, to_.stride,
        pixels::RowOf(from_, r.sy) + r.sx * bytes, from_.stride, static_cast<size_t>(r.w * bytes),
        r.h);
}

}  // namespace blitfield
