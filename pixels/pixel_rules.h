// The fate of one pixel: stored ("raw") values of each format, conversions between formats and
// the raster operations. The generic path applies these pixel by pixel and is the reference the
// fast paths are tested against; the fast paths use them only outside their inner loops.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"

namespace pixels::rules {

// Stored bits of a pixel at each depth; NOT acts on all of them (reserved bits included).
constexpr uint32_t StoredBits(int32_t depth) {
  switch (depth) {
    case 1:
      return 0x1;
    case 8:
      return 0xFF;
    case 16:
      return 0xFFFF;
    case 24:
      return 0xFFFFFF;
    default:
      return 0xFFFFFFFF;
  }
}

// White in each format: 1; entry 215; all three 5-bit channels at 31; B, G, R at 255 (the
// reserved bits of depths 16 and 32 stay 0).
constexpr uint32_t WhiteRaw(int32_t depth) {
  switch (depth) {
    case 1:
      return 1;
    case 8:
      return kWhiteIndex;
    case 16:
      return 0x7FFF;
    default:
      return 0xFFFFFF;
  }
}

// Whether a stored value is white in its own format; the reserved bits play no part.
constexpr bool IsWhiteRaw(uint32_t v, int32_t depth) {
  switch (depth) {
    case 1:
      return (v & 1) != 0;
    case 8:
      return v == kWhiteIndex;
    case 16:
      return (v & 0x7FFF) == 0x7FFF;
    default:
      return (v & 0xFFFFFF) == 0xFFFFFF;
  }
}

constexpr uint8_t Widen5(uint32_t c) {
  return static_cast<uint8_t>((c << 3) | (c >> 2));
}

inline uint32_t LoadRaw(const uint8_t* row, int64_t x, int32_t depth) {
  switch (depth) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
      return row[x];
    case 16:
      return row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
    case 24: {
      const uint8_t* p = row + 3 * x;
      return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
    default: {
      const uint8_t* p = row + 4 * x;
      return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    }
  }
}

inline void StoreRaw(uint8_t* row, int64_t x, int32_t depth, uint32_t v) {
  switch (depth) {
    case 1: {
      const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      return;
    }
    case 8:
      row[x] = static_cast<uint8_t>(v);
      return;
    default: {
      const int bytes = depth / 8;
      uint8_t* p = row + bytes * x;
      for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
      return;
    }
  }
}

inline Rgb RgbFromRaw(uint32_t v, int32_t depth) {
  switch (depth) {
    case 1:
      return (v & 1) ? Rgb{255, 255, 255} : Rgb{};
    case 8:
      return TableColour(static_cast<uint8_t>(v));
    case 16:
      return Rgb{Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31)};
    default:
      return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v)};
  }
}

inline uint32_t RawFromRgb(Rgb c, int32_t depth) {
  switch (depth) {
    case 1:
      return c == Rgb{255, 255, 255} ? 1u : 0u;
    case 8:
      return NearestIndex(c);
    case 16:
      return (uint32_t{c.r} >> 3 << 10) | (uint32_t{c.g} >> 3 << 5) | (uint32_t{c.b} >> 3);
    default:
      return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  }
}

// A stored value of depth `from` as the value of depth `to`.
inline uint32_t ConvertRaw(uint32_t v, int32_t from, int32_t to) {
  if (from == to) return v;
  if (to == 1) return IsWhiteRaw(v, from) ? 1u : 0u;
  if (from == 1) return (v & 1) ? WhiteRaw(to) : 0u;
  return RawFromRgb(RgbFromRaw(v, from), to);
}

// Each raster operation as D' = (D & A) ^ X, where A and X are each 0, S or NOT S.
enum class Term : uint8_t { kZero, kSrc, kNotSrc };
struct RopTerms {
  Term a;
  Term x;
};
inline constexpr RopTerms kRopTerms[] = {
    /* kSrcCopy    D = S       */ {Term::kZero, Term::kSrc},
    /* kSrcAnd     D = D & S   */ {Term::kSrc, Term::kZero},
    /* kSrcPaint   D = D | S   */ {Term::kNotSrc, Term::kSrc},
    /* kNotSrcCopy D = NOT S   */ {Term::kZero, Term::kNotSrc},
};

constexpr uint32_t TermValue(Term t, uint32_t s) {
  return t == Term::kZero ? 0u : t == Term::kSrc ? s : ~s;
}

// The operation on stored bits, limited to `bits`.
constexpr uint32_t RopOnBits(Rop rop, uint32_t d, uint32_t s, uint32_t bits) {
  const RopTerms& t = kRopTerms[static_cast<int>(rop)];
  return ((d & TermValue(t.a, s)) ^ TermValue(t.x, s)) & bits;
}

// At depth 8 the operation acts on the colours of the entries and the result goes back to the
// nearest entry. A plain copy keeps the index as it is.
inline uint8_t RopOnIndices(Rop rop, uint8_t d, uint8_t s) {
  if (rop == Rop::kSrcCopy) return s;
  const Rgb cd = TableColour(d);
  const Rgb cs = TableColour(s);
  auto channel = [rop](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(RopOnBits(rop, a, b, 0xFF));
  };
  return NearestIndex(Rgb{channel(cd.r, cs.r), channel(cd.g, cs.g), channel(cd.b, cs.b)});
}

// The operation on two stored values of `depth`, the source already in that format.
inline uint32_t ApplyRop(Rop rop, uint32_t d, uint32_t s, int32_t depth) {
  if (depth == 8) return RopOnIndices(rop, static_cast<uint8_t>(d), static_cast<uint8_t>(s));
  return RopOnBits(rop, d, s, StoredBits(depth));
}

}  // namespace pixels::rules
