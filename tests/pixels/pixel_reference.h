// Test support for the pixel library: surfaces that own exactly stride x height bytes (so that
// ASan reports any byte read or written past the last row), and a reference for every pixel
// rule written out plainly, independent of the library's own code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pixels/pixels.h"

namespace pixels_test {

using pixels::Rgb;
using pixels::Rop;
using pixels::Surface;

inline constexpr int32_t kDepths[] = {1, 8, 16, 24, 32};
inline constexpr Rop kRops[] = {Rop::kSrcCopy, Rop::kSrcAnd, Rop::kSrcPaint, Rop::kNotSrcCopy};
inline constexpr Rgb kWhite{255, 255, 255};

inline const char* RopName(Rop rop) {
  switch (rop) {
    case Rop::kSrcCopy:
      return "SrcCopy";
    case Rop::kSrcAnd:
      return "SrcAnd";
    case Rop::kSrcPaint:
      return "SrcPaint";
    default:
      return "NotSrcCopy";
  }
}

// A store of its own. `stride` -1 takes the tightest rows, otherwise the given stride.
struct Image {
  std::vector<uint8_t> bytes;
  Surface s;
  Image(int32_t width, int32_t height, int32_t depth, int32_t stride = -1) {
    const int32_t tight = static_cast<int32_t>((int64_t{width} * depth + 7) / 8);
    s = Surface{nullptr, width, height, stride < 0 ? tight : stride, depth};
    bytes.assign(static_cast<size_t>(s.stride) * static_cast<size_t>(height), 0);
    s.bits = bytes.data();
  }
  Image(const Image& o) : bytes(o.bytes), s(o.s) { s.bits = bytes.data(); }
  Image& operator=(const Image&) = delete;
};

inline uint32_t RawAt(const Surface& s, int64_t x, int64_t y) {
  const uint8_t* row = s.bits + y * s.stride;
  if (s.depth == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
  uint32_t v = 0;
  const int bytes = s.depth / 8;
  for (int i = 0; i < bytes; ++i) v |= uint32_t{row[x * bytes + i]} << (8 * i);
  return v;
}

inline void PutRaw(const Surface& s, int64_t x, int64_t y, uint32_t v) {
  uint8_t* row = s.bits + y * s.stride;
  if (s.depth == 1) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    row[x / 8] = static_cast<uint8_t>(v ? row[x / 8] | bit : row[x / 8] & ~bit);
    return;
  }
  const int bytes = s.depth / 8;
  for (int i = 0; i < bytes; ++i) row[x * bytes + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline Rgb CubeColour(int index) {
  if (index >= 216) return Rgb{};
  return Rgb{uint8_t(51 * (index / 36)), uint8_t(51 * ((index / 6) % 6)),
             uint8_t(51 * (index % 6))};
}

// The nearest table entry by squared distance over all 256 entries, ties to the lower index.
inline uint8_t NearestByDistance(Rgb c) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const Rgb e = CubeColour(i);
    const int dr = c.r - e.r, dg = c.g - e.g, db = c.b - e.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

inline uint32_t StoredBits(int32_t depth) {
  return depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
}

inline uint32_t WhiteOf(int32_t depth) {
  switch (depth) {
    case 1:
      return 1;
    case 8:
      return 215;
    case 16:
      return 0x7FFF;
    default:
      return 0xFFFFFF;
  }
}

inline bool IsWhite(uint32_t v, int32_t depth) {
  switch (depth) {
    case 1:
      return v == 1;
    case 8:
      return v == 215;
    case 16:
      return (v & 0x7FFF) == 0x7FFF;
    default:
      return (v & 0xFFFFFF) == 0xFFFFFF;
  }
}

inline Rgb ColourOf(uint32_t v, int32_t depth) {
  auto widen = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
  switch (depth) {
    case 1:
      return v ? kWhite : Rgb{};
    case 8:
      return CubeColour(static_cast<int>(v));
    case 16:
      return Rgb{widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)};
    default:
      return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
}

inline uint32_t FromColour(Rgb c, int32_t depth) {
  switch (depth) {
    case 1:
      return c == kWhite ? 1 : 0;
    case 8:
      return NearestByDistance(c);
    case 16:
      return uint32_t(c.r / 8) << 10 | uint32_t(c.g / 8) << 5 | uint32_t(c.b / 8);
    default:
      return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  }
}

inline uint32_t Convert(uint32_t v, int32_t from, int32_t to) {
  if (from == to) return v;
  if (to == 1) return IsWhite(v, from) ? 1 : 0;
  if (from == 1) return v ? WhiteOf(to) : 0;
  return FromColour(ColourOf(v, from), to);
}

inline uint32_t OnBits(Rop rop, uint32_t d, uint32_t s) {
  switch (rop) {
    case Rop::kSrcCopy:
      return s;
    case Rop::kSrcAnd:
      return d & s;
    case Rop::kSrcPaint:
      return d | s;
    default:
      return ~s;
  }
}

inline uint32_t ApplyRop(Rop rop, uint32_t d, uint32_t s, int32_t depth) {
  if (depth != 8) return OnBits(rop, d, s) & StoredBits(depth);
  if (rop == Rop::kSrcCopy) return s;
  const Rgb a = ColourOf(d, 8), b = ColourOf(s, 8);
  auto ch = [rop](uint8_t x, uint8_t y) { return uint8_t(OnBits(rop, x, y)); };
  return NearestByDistance(Rgb{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)});
}

// What Blit must leave in dst, computed pixel by pixel over the destination from an untouched
// copy of the source (so overlapping copies come out as if copied aside).
inline void ReferenceBlit(const Image& srcCopy, int64_t sx, int64_t sy, int64_t w, int64_t h,
                          const Surface& dst, int64_t dx, int64_t dy, Rop rop) {
  const Surface& src = srcCopy.s;
  for (int64_t y = std::max<int64_t>(0, dy); y < std::min<int64_t>(dst.height, dy + h); ++y) {
    for (int64_t x = std::max<int64_t>(0, dx); x < std::min<int64_t>(dst.width, dx + w); ++x) {
      const int64_t fx = sx + (x - dx), fy = sy + (y - dy);
      if (fx < 0 || fy < 0 || fx >= src.width || fy >= src.height) continue;
      const uint32_t s = Convert(RawAt(src, fx, fy), src.depth, dst.depth);
      PutRaw(dst, x, y, ApplyRop(rop, RawAt(dst, x, y), s, dst.depth));
    }
  }
}

// Stored values that a test should meet often: black, white, near-white and the reserved bits.
inline uint32_t InterestingRaw(std::mt19937& rng, int32_t depth) {
  const uint32_t any = static_cast<uint32_t>(rng()) & StoredBits(depth);
  switch (rng() % 6) {
    case 0:
      return 0;
    case 1:
      return WhiteOf(depth);
    case 2:
      return depth == 8 ? 214 : depth == 16 ? 0xFFFF : depth == 32 ? 0xFFFFFFFF : 0xFFFFFE;
    case 3:
      return depth == 8 ? static_cast<uint32_t>(216 + rng() % 40) : 0;
    default:
      return any;
  }
}

// Random bytes everywhere (padding included, so that a copy that writes it shows), then
// interesting values in the pixels.
inline void FillRandom(Image& image, std::mt19937& rng) {
  for (uint8_t& b : image.bytes) b = static_cast<uint8_t>(rng());
  for (int32_t y = 0; y < image.s.height; ++y) {
    for (int32_t x = 0; x < image.s.width; ++x) {
      PutRaw(image.s, x, y, InterestingRaw(rng, image.s.depth));
    }
  }
}

}  // namespace pixels_test
