// The source rectangle is converted into a depth-8 store of its own first, which also makes a
// copy within one bitmap read every source pixel before it is overwritten.
#include "platform/index_blit.h"

#include <memory>
#include <new>

#include "pixels/copy_rect.h"

namespace standin {
namespace {

// Both rows hold one byte per pixel and there are no bounds checks here, so count must already be
// clipped to both.
void CombineRow(const uint8_t* from, uint8_t* to, int64_t count, pixels::Rop rop) noexcept {
  for (int64_t x = 0; x < count; ++x) {
    switch (rop) {
      case pixels::Rop::kSrcAnd:
        to[x] = static_cast<uint8_t>(to[x] & from[x]);
        break;
      case pixels::Rop::kSrcPaint:
        to[x] = static_cast<uint8_t>(to[x] | from[x]);
        break;
      case pixels::Rop::kNotSrcCopy:
        // The operand is widened to int before the complement, and the cast keeps the low eight
        // bits: index 0x0F becomes 0xF0.
        to[x] = static_cast<uint8_t>(~from[x]);
        break;
      case pixels::Rop::kSrcCopy:
        return;
    }
  }
}

}  // namespace

bool BlitOnIndices(const pixels::Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                   const pixels::Surface& dst, int32_t dx, int32_t dy, pixels::Rop rop) noexcept {
  pixels::CopyRect r;
  // True here means that nothing failed, not that pixels changed. Below this test, r holds the
  // clipped rectangle.
  if (rop == pixels::Rop::kSrcCopy || dst.depth != 8 || !pixels::IsUsable(src) ||
      !pixels::IsUsable(dst) ||
      !pixels::ClipCopy(src.width, src.height, sx, sy, w, h, dst.width, dst.height, dx, dy, &r)) {
    return true;
  }
  // Rounds the row up to a multiple of four bytes: a width of 5 gives 8, and 8 stays 8.
  const int64_t stride = (r.w + 3) / 4 * 4;
  // A throwing new would end the program, since this function is noexcept; nothrow lets it return
  // false instead.
  std::unique_ptr<uint8_t[]> store(new (std::nothrow) uint8_t[static_cast<size_t>(stride * r.h)]);
  if (!store) return false;
  const pixels::Surface aside{store.get(), static_cast<int32_t>(r.w), static_cast<int32_t>(r.h),
                              static_cast<int32_t>(stride), 8};
  pixels::Blit(src, static_cast<int32_t>(r.sx), static_cast<int32_t>(r.sy),
               static_cast<int32_t>(r.w), static_cast<int32_t>(r.h), aside, 0, 0,
               pixels::Rop::kSrcCopy);
  for (int64_t y = 0; y < r.h; ++y) {
    // The copy starts at (0, 0) in aside, so its row y pairs with destination row r.dy + y; r.dx
    // can be added as bytes because the depth is 8.
    CombineRow(pixels::RowOf(aside, y), pixels::RowOf(dst, r.dy + y) + r.dx, r.w, rop);
  }
  return true;
}

}  // namespace standin
