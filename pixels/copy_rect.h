// Rectangles of a copy after clipping, and the checks every operation makes before it touches a
// store: that the surface can be read or written at all, where its rows are, and whether the
// source and the destination share memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pixels/pixels.h"

namespace pixels {

#ifdef BLITFIELD_GENERIC_PIXELS
inline constexpr bool kGenericPixels = true;
#else
inline constexpr bool kGenericPixels = false;
#endif

// A copy of w x h pixels from (sx, sy) to (dx, dy), wholly inside both surfaces.
struct CopyRect {
  int64_t sx = 0;
  int64_t sy = 0;
  int64_t dx = 0;
  int64_t dy = 0;
  int64_t w = 0;
  int64_t h = 0;
};

// Bytes that hold the pixels of one row (without padding).
constexpr int64_t RowBytes(int64_t width, int32_t depth) {
  return (width * depth + 7) / 8;
}

// A surface with bits, a supported depth, a positive size and rows long enough for its width.
// Always inline, as every copy asks it of each store.
__attribute__((always_inline)) inline bool IsUsable(const Surface& s) {
  // Depths 1, 8, 16, 24 and 32, less one, as bits of one 32-bit word: a single test in place of
  // five, and no 64-bit shift on 32-bit x86.
  constexpr uint32_t kDepthsLessOne = (1u << 0) | (1u << 7) | (1u << 15) | (1u << 23) | (1u << 31);
  const int32_t d = s.depth;
  const uint32_t k = static_cast<uint32_t>(d) - 1;
  return s.bits != nullptr && k < 32 && ((kDepthsLessOne >> k) & 1) != 0 && s.width > 0 &&
         s.height > 0 && s.stride >= RowBytes(s.width, d);
}

inline uint8_t* RowOf(const Surface& s, int64_t y) {
  return s.bits + static_cast<ptrdiff_t>(y * s.stride);
}

// Clips one axis: [from, from + size) of a source of extent `srcExtent` onto a destination of
// extent `dstExtent` at `to`. False when nothing is left.
inline bool ClipAxis(int64_t from, int64_t size, int64_t srcExtent, int64_t to, int64_t dstExtent,
                     int64_t* outFrom, int64_t* outTo, int64_t* outSize) {
  // Plain selects rather than std::max({...}): the three values stay in registers.
  const int64_t lo = std::max(std::max(-from, -to), int64_t{0});
  const int64_t hi = std::min(std::min(srcExtent - from, dstExtent - to), size);
  if (hi <= lo) return false;
  *outFrom = from + lo;
  *outTo = to + lo;
  *outSize = hi - lo;
  return true;
}

// The part of the w x h copy from (sx, sy) of a srcW x srcH source to (dx, dy) of a dstW x dstH
// destination that lies inside both. False when nothing is left (including w or h below 1).
inline bool ClipCopy(int64_t srcW, int64_t srcH, int64_t sx, int64_t sy, int64_t w, int64_t h,
                     int64_t dstW, int64_t dstH, int64_t dx, int64_t dy, CopyRect* out) {
  CopyRect r;
  if (!ClipAxis(sx, w, srcW, dx, dstW, &r.sx, &r.dx, &r.w)) return false;
  if (!ClipAxis(sy, h, srcH, dy, dstH, &r.sy, &r.dy, &r.h)) return false;
  *out = r;
  return true;
}

// ClipCopy of 32-bit values, as the operations pass them. A copy wholly inside both surfaces,
// the usual one, is found in 32-bit compares, none of which wraps (each difference is of an
// extent and a position below it, both at least 0); any other goes through the 64-bit clip.
// Always inline: out of line, the call would cost more than the test.
__attribute__((always_inline)) inline bool ClipCopy(int32_t srcW, int32_t srcH, int32_t sx,
                                                    int32_t sy, int32_t w, int32_t h, int32_t dstW,
                                                    int32_t dstH, int32_t dx, int32_t dy,
                                                    CopyRect* out) {
  const auto inside = [](int32_t from, int32_t size, int32_t extent) {
    return from >= 0 && from < extent && size > 0 && size <= extent - from;
  };
  if (inside(sx, w, srcW) && inside(dx, w, dstW) && inside(sy, h, srcH) && inside(dy, h, dstH)) {
    *out = CopyRect{sx, sy, dx, dy, w, h};
    return true;
  }
  return ClipCopy(int64_t{srcW}, int64_t{srcH}, int64_t{sx}, int64_t{sy}, int64_t{w}, int64_t{h},
                  int64_t{dstW}, int64_t{dstH}, int64_t{dx}, int64_t{dy}, out);
}

// How a copy must run so that it reads every source pixel before it is overwritten.
enum class Overlap : uint8_t {
  kNone,      // separate memory: any order
  kForward,   // one view of one store: top row first, left to right
  kBackward,  // one view of one store: bottom row first, right to left
  kForeign,   // shared memory seen through different layouts: copy the source aside first
};
// OverlapOf for stores whose bytes meet.
Overlap SharedOverlap(const Surface& src, const Surface& dst, const CopyRect& r);

// Whether the pixel bytes of two usable stores lie apart (always inline: every copy asks it, and
// on 32-bit x86 the compiler would keep it out of line).
__attribute__((always_inline)) inline bool StoresApart(const Surface& a, const Surface& b) {
  const auto begin = [](const Surface& s) { return reinterpret_cast<uintptr_t>(s.bits); };
  const auto end = [&](const Surface& s) {
    const int64_t bytes = int64_t{s.height - 1} * s.stride + RowBytes(s.width, s.depth);
    return begin(s) + static_cast<uint64_t>(bytes);
  };
  return end(a) <= begin(b) || end(b) <= begin(a);
}

inline Overlap OverlapOf(const Surface& src, const Surface& dst, const CopyRect& r) {
  return StoresApart(src, dst) ? Overlap::kNone : SharedOverlap(src, dst, r);
}

}  // namespace pixels
