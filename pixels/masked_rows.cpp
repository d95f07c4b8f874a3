// The portable kernels of the masked copy of a span under a 1-bit mask: one per depth onto
// itself (CopyMasked_8_to_8: a span already in the destination's format), and one that converts
// as it goes (CopyMasked_32_to_24: a 32-bit sprite into a 24-bit frame buffer); and their table.
// Each pixel becomes (D AND M) OR S, where M is white where the mask is white and black
// elsewhere: exactly SRCAND of the mask followed by SRCPAINT of the source.
//
// The mask row is read 64 bits at a time. Depths 16, 24 and 32 select whole 64-bit words through
// a table of eight mask bits; with SSE2 depth 8 selects sixteen pixels per step and depth 32
// four (the AVX2 kernels, pixels/avx2_rows.h, 32 and eight; theirs for depth 16 takes 32). Where
// SSE2 is the baseline the portable kernels use it; elsewhere (32-bit x86) the SSE2 column has
// those steps. Depth 8 selects only where the result is plain (every entry in the cube and the
// source black under the white bits), which is the rule's own result there; elsewhere it goes
// through the entry tables.
#include <array>

#include "pixels/avx2_rows.h"
#include "pixels/fast_rows.h"
#include "pixels/index_rops.h"
#include "pixels/pixel_rules.h"

#if defined(__SSE2__)
#define MASKED_SSE2 1
#define SSE2_TARGET
#elif BLITFIELD_SSE2_ROWS
#define MASKED_SSE2 1
#define SSE2_TARGET __attribute__((target("sse2")))
#else
#define MASKED_SSE2 0
#endif

#if MASKED_SSE2
#include <emmintrin.h>
#endif

namespace pixels {
namespace {

// Whether the portable kernels take the SSE2 steps (SSE2 is the baseline).
#if defined(__SSE2__)
constexpr bool kBaselineSse2 = true;
#else
constexpr bool kBaselineSse2 = false;
#endif

// Eight pixels of depth D take D bytes, which is D / 8 words.
template <int D>
using Words = std::array<uint64_t, D / 8>;

// For each byte of mask bits, the stored white of D where a bit is 1 and 0 where it is 0, laid
// out as the eight pixels lie in memory. Depth 8 takes 0xFF: there it selects whole bytes.
template <int D>
constexpr std::array<Words<D>, 256> MakeKeep() {
  constexpr int kBytes = D / 8;
  constexpr uint32_t kWhite = D == 8 ? 0xFF : rules::WhiteRaw(D);
  std::array<Words<D>, 256> table{};
  for (int m = 0; m < 256; ++m) {
    std::array<uint8_t, 8 * kBytes> bytes{};
    for (int k = 0; k < 8; ++k) {
      if (((m >> (7 - k)) & 1) == 0) continue;
      for (int b = 0; b < kBytes; ++b) bytes[k * kBytes + b] = uint8_t(kWhite >> (8 * b));
    }
    for (int w = 0; w < kBytes; ++w) {
      std::array<uint8_t, 8> part{};
      for (int b = 0; b < 8; ++b) part[b] = bytes[8 * w + b];
      table[m][w] = std::bit_cast<uint64_t>(part);
    }
  }
  return table;
}
template <int D>
constexpr std::array<Words<D>, 256> kKeep = MakeKeep<D>();

inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void StoreWord(uint8_t* p, uint64_t v) {
  std::memcpy(p, &v, 8);
}

// The mask bits of one row, fetched a word at a time: Byte(i) is the eight bits of pixels i to
// i + 7 (i a multiple of 8), the first pixel in the most significant place.
class MaskBits {
 public:
  MaskBits(const uint8_t* row, int64_t mx, int64_t n) : row_(row), mx_(mx), end_(mx + n) {}
  uint8_t Byte(int64_t i) {
    if ((i & 63) == 0) word_ = FetchBits64(row_, mx_ + i, end_);
    return static_cast<uint8_t>(word_ >> (56 - (i & 63)));
  }
  uint16_t Pair(int64_t i) {  // i a multiple of 16: pixels i to i + 15
    if ((i & 63) == 0) word_ = FetchBits64(row_, mx_ + i, end_);
    return static_cast<uint16_t>(word_ >> (48 - (i & 63)));
  }
  bool At(int64_t i) const {
    const int64_t x = mx_ + i;
    return (row_[x >> 3] >> (7 - (x & 7))) & 1;
  }

 private:
  const uint8_t* row_;
  int64_t mx_, end_;
  uint64_t word_ = 0;
};

// Whether a word holds an entry from 216 on (one of the repeated blacks): a byte with its top
// bit set whose low seven bits are at least 88.
inline bool HasRepeatedBlack(uint64_t w) {
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  return (w & ((w & kLow) + 0x2828282828282828ull) & kHigh) != 0;
}

// Depth 8 by the entry tables: AND with white keeps an entry (the repeated blacks become 0),
// AND with black gives 0, and OR then adds the source's colour.
inline uint8_t MaskedIndex(const IndexRopTables& t, bool white, uint8_t d, uint8_t s) {
  return t.orOf[white ? t.same[d] : 0][s];
}

// Eight pixels of depth 8. With plain cube entries in the result and a source that is black
// under the white mask bits, the tables reduce to a select.
inline void Masked8(const IndexRopTables& t, uint8_t bits, const uint8_t* s, uint8_t* d) {
  const uint64_t keep = kKeep<8>[bits][0];
  const uint64_t sw = LoadWord(s), dw = LoadWord(d);
  const uint64_t r = (dw & keep) | sw;
  if ((sw & keep) == 0 && !HasRepeatedBlack(r)) {
    StoreWord(d, r);
    return;
  }
  for (int k = 0; k < 8; ++k) d[k] = MaskedIndex(t, (bits >> (7 - k)) & 1, d[k], s[k]);
}

#if MASKED_SSE2
// Sixteen mask bits, the first pixel's in the most significant place, as sixteen bytes: 0xFF
// where the bit is 1.
SSE2_TARGET inline __m128i ExpandBits16(uint16_t bits) {
  __m128i x = _mm_cvtsi32_si128((bits >> 8) | ((bits & 0xFF) << 8));
  x = _mm_unpacklo_epi8(x, x);
  x = _mm_unpacklo_epi16(x, x);
  x = _mm_unpacklo_epi32(x, x);
  const __m128i sel = _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm_cmpeq_epi8(_mm_and_si128(x, sel), sel);
}

// Sixteen pixels of depth 8; false (nothing written) where the select would not be the rule's.
SSE2_TARGET inline bool Select8x16(uint16_t bits, const uint8_t* s, uint8_t* d) {
  const __m128i keep = ExpandBits16(bits);
  const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i r = _mm_or_si128(_mm_and_si128(dv, keep), sv);
  const __m128i bad = _mm_or_si128(_mm_subs_epu8(r, _mm_set1_epi8(static_cast<char>(215))),
                                   _mm_and_si128(sv, keep));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xFFFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), r);
  return true;
}

// Four pixels of depth 32 from the top four of `bits`: the kept ones lose their reserved byte.
SSE2_TARGET inline void Select32x4(unsigned bits, const uint8_t* s, uint8_t* d) {
  const __m128i sel = _mm_setr_epi32(8, 4, 2, 1);
  const __m128i white =
      _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(bits)), sel), sel);
  const __m128i keep = _mm_and_si128(white, _mm_set1_epi32(0xFFFFFF));
  const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(dv, keep), sv));
}
#endif

// Wide: with the SSE2 steps, for a caller built for SSE2.
template <bool kWide>
__attribute__((always_inline)) inline void Masked8Rows(const MaskedSpans& spans) {
  const IndexRopTables& t = IndexRops();
  const int64_t n = spans.n;
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* __restrict s = spans.in + row * spans.inStride + spans.ix;
    uint8_t* __restrict d = spans.dst + row * spans.dstStride + spans.dx;
    MaskBits mask(spans.mask + row * spans.maskStride, spans.mx, n);
    int64_t i = 0;
#if MASKED_SSE2
    if constexpr (kWide) {
      for (; i + 16 <= n; i += 16) {
        const uint16_t bits = mask.Pair(i);
        if (Select8x16(bits, s + i, d + i)) continue;
        Masked8(t, static_cast<uint8_t>(bits >> 8), s + i, d + i);
        Masked8(t, static_cast<uint8_t>(bits), s + i + 8, d + i + 8);
      }
    }
#endif
    for (; i + 8 <= n; i += 8) Masked8(t, mask.Byte(i), s + i, d + i);
    for (; i < n; ++i) d[i] = MaskedIndex(t, mask.At(i), d[i], s[i]);
  }
}

void CopyMasked_8_to_8(const MaskedSpans& spans) {
  Masked8Rows<kBaselineSse2>(spans);
}

// The last pixels of a row, one at a time.
template <int D>
void MaskedTail(MaskBits& mask, int64_t i, int64_t n, const uint8_t* s, uint8_t* d) {
  constexpr int kBytes = D / 8;
  constexpr uint32_t kWhite = rules::WhiteRaw(D);
  for (; i < n; ++i) {
    const uint32_t keep = mask.At(i) ? kWhite : 0;
    for (int b = 0; b < kBytes; ++b) {
      const int64_t at = kBytes * i + b;
      d[at] = static_cast<uint8_t>((d[at] & (keep >> (8 * b))) | s[at]);
    }
  }
}

template <int D, bool kWide>
__attribute__((always_inline)) inline void CopyMaskedWords(const MaskedSpans& spans) {
  constexpr int kBytes = D / 8;
  const int64_t n = spans.n;
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* __restrict s = spans.in + row * spans.inStride + kBytes * spans.ix;
    uint8_t* __restrict d = spans.dst + row * spans.dstStride + kBytes * spans.dx;
    MaskBits mask(spans.mask + row * spans.maskStride, spans.mx, n);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const uint8_t bits = mask.Byte(i);
      uint8_t* dd = d + kBytes * i;
      const uint8_t* ss = s + kBytes * i;
#if MASKED_SSE2
      if constexpr (D == 32 && kWide) {
        Select32x4(bits >> 4, ss, dd);
        Select32x4(bits & 15u, ss + 16, dd + 16);
        continue;
      }
#endif
      const Words<D>& keep = kKeep<D>[bits];
      for (int w = 0; w < kBytes; ++w) {
        StoreWord(dd + 8 * w, (LoadWord(dd + 8 * w) & keep[w]) | LoadWord(ss + 8 * w));
      }
    }
    MaskedTail<D>(mask, i, n, s, d);
  }
}

void CopyMasked_16_to_16(const MaskedSpans& spans) {
  CopyMaskedWords<16, false>(spans);
}
void CopyMasked_24_to_24(const MaskedSpans& spans) {
  CopyMaskedWords<24, false>(spans);
}
void CopyMasked_32_to_32(const MaskedSpans& spans) {
  CopyMaskedWords<32, kBaselineSse2>(spans);
}

#if BLITFIELD_SSE2_ROWS
// The SSE2 column: the same kernels with the SSE2 steps, built for SSE2 alone.
SSE2_TARGET void CopyMasked_8_to_8_Sse2(const MaskedSpans& spans) {
  Masked8Rows<true>(spans);
}
SSE2_TARGET void CopyMasked_32_to_32_Sse2(const MaskedSpans& spans) {
  CopyMaskedWords<32, true>(spans);
}
#endif

// Eight 32-bit pixels packed into the three words of eight 24-bit pixels, the reserved bytes
// dropped.
inline void Pack8To24(const uint8_t* s, uint64_t out[3]) {
  const uint64_t a = LoadWord(s), b = LoadWord(s + 8), c = LoadWord(s + 16), e = LoadWord(s + 24);
  constexpr uint64_t kPixel = 0xFFFFFF;
  const uint64_t p0 = a & kPixel, p1 = (a >> 32) & kPixel, p2 = b & kPixel, p3 = (b >> 32) & kPixel;
  const uint64_t p4 = c & kPixel, p5 = (c >> 32) & kPixel, p6 = e & kPixel, p7 = (e >> 32) & kPixel;
  out[0] = p0 | (p1 << 24) | (p2 << 48);
  out[1] = (p2 >> 16) | (p3 << 8) | (p4 << 32) | (p5 << 56);
  out[2] = (p5 >> 8) | (p6 << 16) | (p7 << 40);
}

void CopyMasked_32_to_24(const MaskedSpans& spans) {
  const int64_t n = spans.n;
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* __restrict s = spans.in + row * spans.inStride + 4 * spans.ix;
    uint8_t* __restrict d = spans.dst + row * spans.dstStride + 3 * spans.dx;
    MaskBits mask(spans.mask + row * spans.maskStride, spans.mx, n);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const Words<24>& keep = kKeep<24>[mask.Byte(i)];
      uint64_t packed[3];
      Pack8To24(s + 4 * i, packed);
      uint8_t* dd = d + 3 * i;
      for (int w = 0; w < 3; ++w) {
        StoreWord(dd + 8 * w, (LoadWord(dd + 8 * w) & keep[w]) | packed[w]);
      }
    }
    for (; i < n; ++i) {
      const uint8_t* ss = s + 4 * i;
      uint8_t* dd = d + 3 * i;
      const uint8_t keep = mask.At(i) ? 0xFF : 0;
      for (int b = 0; b < 3; ++b) dd[b] = static_cast<uint8_t>((dd[b] & keep) | ss[b]);
    }
  }
}

void CopyMasked_1_to_1(const MaskedSpans& spans) {
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* in = spans.in + row * spans.inStride;
    const MaskBits mask(spans.mask + row * spans.maskStride, spans.mx, spans.n);
    uint8_t* dst = spans.dst + row * spans.dstStride;
    for (int64_t i = 0; i < spans.n; ++i) {
      const int64_t x = spans.dx + i;
      const unsigned bit = 0x80u >> (x & 7);
      const bool keep = mask.At(i) && (dst[x >> 3] & bit) != 0;
      const int64_t ix = spans.ix + i;
      const bool on = keep || ((in[ix >> 3] >> (7 - (ix & 7))) & 1) != 0;
      dst[x >> 3] = static_cast<uint8_t>(on ? dst[x >> 3] | bit : dst[x >> 3] & ~bit);
    }
  }
}

// [source][destination], in the order 1, 8, 16, 24, 32.
constexpr auto kMaskedPaths = [] {
  std::array<std::array<KernelRow<MaskedRowFn>, 5>, 5> t{};
  const auto at = [&t](int32_t from, int32_t to) -> auto& {
    return t[DepthSlot(from)][DepthSlot(to)];
  };
  at(1, 1) = {&CopyMasked_1_to_1, nullptr};
  at(8, 8) = {&CopyMasked_8_to_8, BLITFIELD_AVX2_KERNEL(CopyMasked_8_to_8_Avx2),
              BLITFIELD_SSE2_KERNEL(CopyMasked_8_to_8_Sse2)};
  at(16, 16) = {&CopyMasked_16_to_16, BLITFIELD_AVX2_KERNEL(CopyMasked_16_to_16_Avx2)};
  at(24, 24) = {&CopyMasked_24_to_24, BLITFIELD_AVX2_KERNEL(CopyMasked_24_to_24_Avx2)};
  at(32, 32) = {&CopyMasked_32_to_32, BLITFIELD_AVX2_KERNEL(CopyMasked_32_to_32_Avx2),
                BLITFIELD_SSE2_KERNEL(CopyMasked_32_to_32_Sse2)};
  at(32, 24) = {&CopyMasked_32_to_24, BLITFIELD_AVX2_KERNEL(CopyMasked_32_to_24_Avx2)};
  return t;
}();

}  // namespace

const KernelRow<MaskedRowFn>& MaskedKernels(int32_t from, int32_t to) {
  return kMaskedPaths[DepthSlot(from)][DepthSlot(to)];
}

}  // namespace pixels
