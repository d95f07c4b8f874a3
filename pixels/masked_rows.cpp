// The masked copy of a span, one routine per destination depth (CopyMasked_1_to_<Depth>: a
// 1-bit mask over a span already in the destination's format). Each pixel becomes
// (D AND M) OR S, where M is white where the mask is white and black elsewhere: exactly SRCAND of
// the mask followed by SRCPAINT of the source. Eight pixels go at once, as whole 64-bit words
// selected through a table of the eight mask bits.
#include <array>

#include "pixels/fast_rows.h"
#include "pixels/index_rops.h"
#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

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

// Whether a word holds an entry from 216 on (one of the repeated blacks): a byte with its top
// bit set whose low seven bits are at least 88.
inline bool HasRepeatedBlack(uint64_t w) {
  constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  return (w & ((w & kLow) + 0x2828282828282828ull) & kHigh) != 0;
}

inline bool MaskBitAt(const uint8_t* mask, int64_t x) {
  return (mask[x >> 3] >> (7 - (x & 7))) & 1;
}

// Depth 8 by the entry tables: AND with white keeps an entry (the repeated blacks become 0),
// AND with black gives 0, and OR then adds the source's colour.
inline uint8_t MaskedIndex(const IndexRopTables& t, bool white, uint8_t d, uint8_t s) {
  return t.orOf[white ? t.same[d] : 0][s];
}

void CopyMasked_1_to_8(const MaskedSpans& spans) {
  const IndexRopTables& t = IndexRops();
  const int64_t n = spans.n;
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* __restrict s = spans.in + row * spans.inStride + spans.ix;
    const uint8_t* __restrict mask = spans.mask + row * spans.maskStride;
    uint8_t* __restrict d = spans.dst + row * spans.dstStride + spans.dx;
    const int64_t mx = spans.mx;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const uint8_t bits = FetchBits8(mask, mx + i, mx + n);
      const uint64_t keep = kKeep<8>[bits][0];
      const uint64_t sw = LoadWord(s + i), dw = LoadWord(d + i);
      // With plain cube entries and a source that is black under the white mask bits, the
      // tables reduce to a select.
      if ((sw & keep) == 0 && !HasRepeatedBlack(sw) && !HasRepeatedBlack(dw)) {
        StoreWord(d + i, (dw & keep) | sw);
        continue;
      }
      for (int k = 0; k < 8; ++k) {
        d[i + k] = MaskedIndex(t, (bits >> (7 - k)) & 1, d[i + k], s[i + k]);
      }
    }
    for (; i < n; ++i) d[i] = MaskedIndex(t, MaskBitAt(mask, mx + i), d[i], s[i]);
  }
}

template <int D>
void CopyMaskedWords(const MaskedSpans& spans) {
  constexpr int kBytes = D / 8;
  constexpr uint32_t kWhite = rules::WhiteRaw(D);
  const int64_t n = spans.n;
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* __restrict s = spans.in + row * spans.inStride + kBytes * spans.ix;
    const uint8_t* __restrict mask = spans.mask + row * spans.maskStride;
    uint8_t* __restrict d = spans.dst + row * spans.dstStride + kBytes * spans.dx;
    const int64_t mx = spans.mx;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const Words<D>& keep = kKeep<D>[FetchBits8(mask, mx + i, mx + n)];
      uint64_t sw[kBytes], dw[kBytes];
      std::memcpy(sw, s + kBytes * i, 8 * kBytes);
      std::memcpy(dw, d + kBytes * i, 8 * kBytes);
      for (int w = 0; w < kBytes; ++w) dw[w] = (dw[w] & keep[w]) | sw[w];
      std::memcpy(d + kBytes * i, dw, 8 * kBytes);
    }
    for (; i < n; ++i) {
      const uint32_t keep = MaskBitAt(mask, mx + i) ? kWhite : 0;
      for (int b = 0; b < kBytes; ++b) {
        const int64_t at = kBytes * i + b;
        d[at] = static_cast<uint8_t>((d[at] & (keep >> (8 * b))) | s[at]);
      }
    }
  }
}

void CopyMasked_1_to_1(const MaskedSpans& spans) {
  for (int64_t row = 0; row < spans.rows; ++row) {
    const uint8_t* in = spans.in + row * spans.inStride;
    const uint8_t* mask = spans.mask + row * spans.maskStride;
    uint8_t* dst = spans.dst + row * spans.dstStride;
    for (int64_t i = 0; i < spans.n; ++i) {
      const int64_t x = spans.dx + i;
      const unsigned bit = 0x80u >> (x & 7);
      const bool keep = MaskBitAt(mask, spans.mx + i) && (dst[x >> 3] & bit) != 0;
      const bool on = keep || MaskBitAt(in, spans.ix + i);
      dst[x >> 3] = static_cast<uint8_t>(on ? dst[x >> 3] | bit : dst[x >> 3] & ~bit);
    }
  }
}

// By destination depth, in the order 1, 8, 16, 24, 32.
constexpr std::array<MaskedRowFn, 5> kMaskedPaths = {&CopyMasked_1_to_1, &CopyMasked_1_to_8,
                                                     &CopyMaskedWords<16>, &CopyMaskedWords<24>,
                                                     &CopyMaskedWords<32>};

}  // namespace

MaskedRowFn MaskedPath(int32_t depth) {
  return kMaskedPaths[DepthSlot(depth)];
}

}  // namespace pixels
