// Fill: one stored value written over a clipped rectangle; the first row is built pixel by
// pixel and the others copied from it.
#include <cstring>

#include "pixels/copy_rect.h"
#include "pixels/fast_rows.h"
#include "pixels/generic.h"
#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

// Bit 7 of a byte is its leftmost pixel, so the two edge bytes are masked and the bytes between
// written whole. With r.dx = 3 and r.w = 7, end is 10: byte 0 gets span 0x1F and byte 1 gets 0xC0.
// A rectangle within one byte takes both masks. r.w must be at least 1.
void FillBits(const Surface& s, const CopyRect& r, bool white) {
  const int64_t end = r.dx + r.w;
  for (int64_t j = 0; j < r.h; ++j) {
    uint8_t* row = RowOf(s, r.dy + j);
    for (int64_t q = r.dx >> 3; q <= (end - 1) >> 3; ++q) {
      unsigned span = 0xFF;
      if (q == r.dx >> 3) span &= 0xFFu >> (r.dx & 7);
      // When end falls on a byte boundary the last byte is full; without the second test, the
      // shift by 0 would clear its whole span.
      if (q == (end - 1) >> 3 && (end & 7) != 0) span &= ~(0xFFu >> (end & 7));
      row[q] = static_cast<uint8_t>(white ? row[q] | span : row[q] & ~span);
    }
  }
}

void FillBytes(const Surface& s, const CopyRect& r, uint32_t raw) {
  const int64_t bytes = s.depth / 8;
  uint8_t* first = RowOf(s, r.dy) + r.dx * bytes;
  if (bytes == 1) {
    std::memset(first, static_cast<int>(raw), static_cast<size_t>(r.w));
  } else {
    for (int64_t i = 0; i < r.w; ++i) rules::StoreRaw(first, i, s.depth, raw);
  }
  if (r.h > 1) {
    // A source stride of 0 rereads the finished first row for every later one.
    CopyRowsPath()(first + s.stride, s.stride, first, 0, static_cast<size_t>(r.w * bytes), r.h - 1);
  }
}

}  // namespace

void Fill(const Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, Rgb colour) {
  if (!IsUsable(s)) return;
  CopyRect r;
  // Clipping the rectangle as a copy onto itself trims both positions alike, so x = -2, w = 5
  // becomes r.dx = 0, r.w = 3.
  if (!ClipCopy(s.width, s.height, x, y, w, h, s.width, s.height, x, y, &r)) return;
  const uint32_t raw = rules::RawFromRgb(colour, s.depth);
  if (kGenericPixels) {
    generic::FillRect(s, r, raw);
  } else if (s.depth == 1) {
    FillBits(s, r, raw != 0);
  } else {
    FillBytes(s, r, raw);
  }
}

}  // namespace pixels
