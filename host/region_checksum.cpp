/*
 * Folds the pixels of a clipped rectangle into one 64-bit value, row by row from the top, so the
 * result depends on the order of the colours as well as on the colours themselves. The running
 * value passes through the row routine that suits the depth and on to the next row. Neither the
 * size nor the position of the rectangle is mixed in.
 */
#include "host/region_checksum.h"

#include <algorithm>
#include <cstring>

namespace zuno {
namespace {

constexpr uint64_t kPrime = 0x100000001B3ull;

inline uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * kPrime;
  return h ^ (h >> 29);
}

uint64_t Row32(uint64_t h, const uint8_t* p, int32_t pixels) {
  constexpr uint64_t kColours = 0x00FFFFFF00FFFFFFull;
  int32_t x = 0;
  for (; x + 2 <= pixels; x += 2) {
    uint64_t v;
    std::memcpy(&v, p + 4 * x, sizeof v);
    h = Mix(h, v & kColours);
  }
  // An odd width leaves one pixel over: with 5 pixels the loop takes x = 0 and 2, and this step
  // takes x = 4.
  if (x < pixels) {
    uint32_t v;
    std::memcpy(&v, p + 4 * x, sizeof v);
    h = Mix(h, v & 0x00FFFFFFu);
  }
  return h;
}

uint64_t RowBytes(uint64_t h, const uint8_t* p, int64_t bytes) {
  for (int64_t i = 0; i < bytes; ++i) h = Mix(h, p[i]);
  return h;
}

}  // namespace

Region Union(const Region& a, const Region& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Region{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

Region Clip(const Region& r, int32_t width, int32_t height) {
  Region c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
           std::min(r.bottom, height)};
  return c.empty() ? Region{} : c;
}

uint64_t RegionChecksum(const pixels::Surface& s, const Region& region) {
  const Region r = Clip(region, s.width, s.height);
  uint64_t h = 0xCBF29CE484222325ull;
  // With nothing to read, the result is the bare starting value.
  if (r.empty() || s.bits == nullptr) return h;
  const int32_t bytesPerPixel = s.depth / 8;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint8_t* row = s.bits + int64_t{y} * s.stride;
    if (s.depth == 32) {
      h = Row32(h, row + int64_t{4} * r.left, r.right - r.left);
    } else {
      h = RowBytes(h, row + int64_t{bytesPerPixel} * r.left,
                   int64_t{bytesPerPixel} * (r.right - r.left));
    }
  }
  return h;
}

}  // namespace zuno
