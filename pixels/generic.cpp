// Pixel by pixel, with no shortcut: each pixel is loaded, converted, combined and stored by the
// rules alone.
#include "pixels/generic.h"

#include "pixels/pixel_rules.h"

namespace pixels::generic {
namespace {

using rules::ApplyRop;
using rules::ConvertRaw;
using rules::LoadRaw;
using rules::StoreRaw;

// A clear mask bit means opaque, and a null mask is opaque everywhere.
bool OpaqueAt(const Surface* m, int64_t x, int64_t y) {
  return m == nullptr || LoadRaw(RowOf(*m, y), x, 1) == 0;
}

}  // namespace

// Rows and columns both reverse when `backward` is set, since source and destination may be one
// store. Moving three pixels one place right within a row must go 2, 1, 0; going forward, pixel 0
// would overwrite pixel 1 before it was read.
void BlitRect(const Surface& src, const Surface& dst, const CopyRect& r, Rop rop, bool backward) {
  for (int64_t k = 0; k < r.h; ++k) {
    const int64_t j = backward ? r.h - 1 - k : k;
    const uint8_t* from = RowOf(src, r.sy + j);
    uint8_t* to = RowOf(dst, r.dy + j);
    for (int64_t q = 0; q < r.w; ++q) {
      const int64_t i = backward ? r.w - 1 - q : q;
      const uint32_t s = ConvertRaw(LoadRaw(from, r.sx + i, src.depth), src.depth, dst.depth);
      const uint32_t d = LoadRaw(to, r.dx + i, dst.depth);
      StoreRaw(to, r.dx + i, dst.depth, ApplyRop(rop, d, s, dst.depth));
    }
  }
}

void MaskedRect(const Surface& src, const Surface& mask, const Surface& dst, const CopyRect& r) {
  const int32_t depth = dst.depth;
  for (int64_t j = 0; j < r.h; ++j) {
    const uint8_t* from = RowOf(src, r.sy + j);
    const uint8_t* over = RowOf(mask, r.sy + j);
    uint8_t* to = RowOf(dst, r.dy + j);
    for (int64_t i = 0; i < r.w; ++i) {
      // The mask bit is widened to the destination's depth so that it can be ANDed with a whole
      // pixel.
      const uint32_t m = ConvertRaw(LoadRaw(over, r.sx + i, 1), 1, depth);
      const uint32_t s = ConvertRaw(LoadRaw(from, r.sx + i, src.depth), src.depth, depth);
      uint32_t d = LoadRaw(to, r.dx + i, depth);
      d = ApplyRop(Rop::kSrcAnd, d, m, depth);
      // The source is ORed in whatever the mask bit says, so under a set bit only a source pixel
      // of 0 is sure to leave the destination as it was.
      d = ApplyRop(Rop::kSrcPaint, d, s, depth);
      StoreRaw(to, r.dx + i, depth, d);
    }
  }
}

// `raw` must already be in the surface's format, as nothing is converted here.
void FillRect(const Surface& s, const CopyRect& r, uint32_t raw) {
  for (int64_t j = 0; j < r.h; ++j) {
    uint8_t* row = RowOf(s, r.dy + j);
    for (int64_t i = 0; i < r.w; ++i) StoreRaw(row, r.dx + i, s.depth, raw);
  }
}

void BlackenWhite(const Surface& image) {
  const int32_t depth = image.depth;
  for (int64_t y = 0; y < image.height; ++y) {
    uint8_t* row = RowOf(image, y);
    for (int64_t x = 0; x < image.width; ++x) {
      const uint32_t d = LoadRaw(row, x, depth);
      // A pixel that converts to 1 at depth 1 gives 0 here, and the AND below then clears it. Each
      // result depends on its own pixel alone, so working in place is fine.
      const uint32_t temp = ApplyRop(Rop::kNotSrcCopy, 0, ConvertRaw(d, depth, 1), 1);
      StoreRaw(row, x, depth, ApplyRop(Rop::kSrcAnd, d, ConvertRaw(temp, 1, depth), depth));
    }
  }
}

// i and j are window positions, and each mask adds its own offset: with ax = -5, window column 7
// reads column 2 of `a`. Nothing is clipped here, so the ranges must already lie inside every mask
// that isn't null. An empty range gives false.
bool AnyOpaque(const Surface* a, int64_t ax, int64_t ay, const Surface* b, int64_t bx, int64_t by,
               int64_t i0, int64_t i1, int64_t j0, int64_t j1) {
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      if (OpaqueAt(a, ax + i, ay + j) && OpaqueAt(b, bx + i, by + j)) return true;
    }
  }
  return false;
}

}  // namespace pixels::generic
