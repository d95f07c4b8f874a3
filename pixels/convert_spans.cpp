// Word-wide conversions for the spans that every frame moves in bulk: depth 8 to 32 (an 8-bit
// view into the 32-bit window), 16 to 32 (a 16-bit view into the window), 24 to 32 (the view of
// a field of depth 32 into the window) and 32 to 24 (a 32-bit sprite into a 24-bit frame
// buffer). Each gives exactly what the per-pixel rule gives; they only move more pixels per step.
//
// These are the portable kernels: depth 8 to 32 two pixels per step through the table, the
// others four. The AVX2 ones (pixels/avx2_rows.cpp) go 8 or 16 pixels per step.
#include <array>
#include <cstring>

#include "pixels/fast_rows.h"

namespace pixels {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Two 16-bit pixels, in the low 16 bits of each half of `pair`, as two 32-bit ones: each 5-bit
// channel at the top of its byte, its top three bits repeated below (the widening of 5 bits to
// 8); bit 15 of each pixel dropped.
inline uint64_t Widen16Pair(uint64_t pair) {
  const uint64_t x = ((pair & 0x00007C0000007C00) << 9) | ((pair & 0x000003E0000003E0) << 6) |
                     ((pair & 0x0000001F0000001F) << 3);
  return x | ((x >> 5) & 0x0007070700070707);
}

constexpr uint32_t CubeRaw(uint32_t i) {
  return i >= 216 ? 0 : (51u * (i / 36) << 16) | (51u * (i / 6 % 6) << 8) | (51u * (i % 6));
}

}  // namespace

void Convert_8_to_32(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox, int64_t n) {
  static constexpr auto kTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) t[i] = CubeRaw(i);
    return t;
  }();
  const uint8_t* src = row + sx;
  uint8_t* out = to + 4 * ox;
  int64_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const uint64_t pair = kTable[src[i]] | (uint64_t{kTable[src[i + 1]]} << 32);
    std::memcpy(out + 4 * i, &pair, 8);
  }
  for (; i < n; ++i) Store32(out + 4 * i, kTable[src[i]]);
}

// Four 16-bit pixels are one word in, two out: each pair widened in the two halves of a word.
void Convert_16_to_32(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox, int64_t n) {
  const uint8_t* src = row + 2 * sx;
  uint8_t* out = to + 4 * ox;
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t w;
    std::memcpy(&w, src + 2 * i, 8);
    const uint64_t low = Widen16Pair((w & 0xFFFF) | ((w & 0xFFFF0000) << 16));
    const uint64_t high = Widen16Pair(((w >> 32) & 0xFFFF) | ((w >> 48) << 32));
    std::memcpy(out + 4 * i, &low, 8);
    std::memcpy(out + 4 * i + 8, &high, 8);
  }
  for (; i < n; ++i) {
    const uint8_t* s = src + 2 * i;
    Store32(out + 4 * i, static_cast<uint32_t>(Widen16Pair(s[0] | (uint32_t{s[1]} << 8))));
  }
}

// Four pixels are twelve bytes: three words in, four out, and back.
void Convert_24_to_32(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox, int64_t n) {
  const uint8_t* src = row + 3 * sx;
  uint8_t* out = to + 4 * ox;
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t* s = src + 3 * i;
    const uint32_t a = Load32(s), b = Load32(s + 4), c = Load32(s + 8);
    uint8_t* d = out + 4 * i;
    Store32(d, a & 0xFFFFFF);
    Store32(d + 4, ((a >> 24) | (b << 8)) & 0xFFFFFF);
    Store32(d + 8, ((b >> 16) | (c << 16)) & 0xFFFFFF);
    Store32(d + 12, c >> 8);
  }
  for (; i < n; ++i) {
    const uint8_t* s = src + 3 * i;
    Store32(out + 4 * i, s[0] | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16));
  }
}

void Convert_32_to_24(const uint8_t* row, int64_t sx, uint8_t* to, int64_t ox, int64_t n) {
  const uint8_t* src = row + 4 * sx;
  uint8_t* out = to + 3 * ox;
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t* s = src + 4 * i;
    const uint32_t p0 = Load32(s) & 0xFFFFFF, p1 = Load32(s + 4) & 0xFFFFFF;
    const uint32_t p2 = Load32(s + 8) & 0xFFFFFF, p3 = Load32(s + 12) & 0xFFFFFF;
    uint8_t* d = out + 3 * i;
    Store32(d, p0 | (p1 << 24));
    Store32(d + 4, (p1 >> 8) | (p2 << 16));
    Store32(d + 8, (p2 >> 16) | (p3 << 8));
  }
  for (; i < n; ++i) {
    const uint8_t* s = src + 4 * i;
    uint8_t* d = out + 3 * i;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
}

}  // namespace pixels
