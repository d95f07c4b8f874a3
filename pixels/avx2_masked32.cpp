// The masked copies of 32-bit sources with AVX2: onto depth 32 (CopyMasked_32_to_32_Avx2, 8
// pixels per step) and, converting, onto depth 24 (CopyMasked_32_to_24_Avx2, 32 per step, then
// 8). Both are (D AND M) OR S, which done twice gives the same, so a row's last step may overlap
// the one before it.
#include "pixels/avx2_keep24.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {
namespace {

using namespace avx2;

// Eight 32-bit pixels: the kept ones lose their reserved byte. Done twice it gives the same.
AVX2_TARGET inline void Masked32x8(unsigned bits, const uint8_t* s, uint8_t* d) {
  const __m256i keep = _mm256_and_si256(ExpandBits8(bits), _mm256_set1_epi32(0xFFFFFF));
  Store(d, _mm256_or_si256(_mm256_and_si256(Load(d), keep), Load(s)));
}

}  // namespace

AVX2_TARGET void CopyMasked_32_to_32_Avx2(const MaskedSpans& sp) {
  const int64_t n = sp.n, rows = sp.rows, mx = sp.mx, end = mx + n;
  const uint8_t* const s0 = sp.in + 4 * sp.ix;
  uint8_t* const d0 = sp.dst + 4 * sp.dx;
  for (int64_t row = 0; row < rows; ++row) {
    const uint8_t* s = s0 + row * sp.inStride;
    const uint8_t* m = sp.mask + row * sp.maskStride;
    uint8_t* d = d0 + row * sp.dstStride;
    if (n < 8) {
      for (int64_t i = 0; i < n; ++i) {
        uint32_t dv, sv;
        std::memcpy(&dv, d + 4 * i, 4);
        std::memcpy(&sv, s + 4 * i, 4);
        dv = (dv & (BitAt(m, mx + i) ? 0xFFFFFFu : 0u)) | sv;
        std::memcpy(d + 4 * i, &dv, 4);
      }
      continue;
    }
    // Thirty-two mask bits serve four steps; the last step ends at the row's end and redoes
    // what it overlaps, which leaves those pixels as they are.
    int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
      const uint32_t bits = MaskBitsAt(m, mx + i, sp.maskStride, end, 32);
      for (int q = 0; q < 4; ++q) {
        Masked32x8((bits >> (24 - 8 * q)) & 0xFFu, s + 4 * (i + 8 * q), d + 4 * (i + 8 * q));
      }
    }
    for (; i + 8 <= n; i += 8) {
      Masked32x8(MaskBitsAt(m, mx + i, sp.maskStride, end, 8), s + 4 * i, d + 4 * i);
    }
    if (i < n) {
      const int64_t last = n - 8;
      Masked32x8(MaskBitsAt(m, mx + last, sp.maskStride, end, 8), s + 4 * last, d + 4 * last);
    }
  }
}

namespace {

// Thirty-two 32-bit pixels (eight groups of four, 16 bytes each) go into 96 destination bytes
// as three vectors k of two 16-byte blocks 2k and 2k + 1. Every block draws on two groups, so
// each lane of vector k is two in-lane byte shuffles of two source vectors whose lanes hold
// those groups: vector 0 from groups (0 | 1) and (1 | 2), vector 1 from (2 | 4) and (3 | 5),
// vector 2 from (5 | 6) and (6 | 7). Its keep bytes come from Keep24Of (avx2_keep24.h).
struct Pack24x32 {
  alignas(32) int8_t fromX[3][32];
  alignas(32) int8_t fromY[3][32];
};
constexpr int kGroupX[3][2] = {{0, 1}, {2, 4}, {5, 6}};
constexpr int kGroupY[3][2] = {{1, 2}, {3, 5}, {6, 7}};
constexpr Pack24x32 MakePack24x32() {
  Pack24x32 t{};
  for (int k = 0; k < 3; ++k) {
    for (int lane = 0; lane < 2; ++lane) {
      for (int j = 0; j < 16; ++j) {
        const int at = 16 * (2 * k + lane) + j, pixel = at / 3, channel = at % 3;
        const int group = pixel / 4, byte = 4 * (pixel % 4) + channel, i = 16 * lane + j;
        t.fromX[k][i] = static_cast<int8_t>(group == kGroupX[k][lane] ? byte : -128);
        t.fromY[k][i] = static_cast<int8_t>(group == kGroupY[k][lane] ? byte : -128);
      }
    }
  }
  return t;
}
constexpr Pack24x32 kPack24x32 = MakePack24x32();

// Thirty-two pixels: 128 source bytes into 96 destination bytes, `raw` the four mask bytes as
// they lie in memory. (D AND M) OR S twice gives the same, so steps may overlap.
AVX2_TARGET inline void Masked32To24x32(uint32_t raw, const uint8_t* s, uint8_t* d) {
  const __m256i x[3] = {Load(s), LoadLanes(s + 32, s + 64), Load(s + 80)};
  const __m256i y[3] = {Load(s + 16), LoadLanes(s + 48, s + 80), Load(s + 96)};
  const __m256i bits = _mm256_set1_epi32(static_cast<int>(raw));
  const Pack24x32& t = kPack24x32;
  for (int k = 0; k < 3; ++k) {
    const __m256i packed = _mm256_or_si256(_mm256_shuffle_epi8(x[k], Const(t.fromX[k])),
                                           _mm256_shuffle_epi8(y[k], Const(t.fromY[k])));
    uint8_t* at = d + 32 * k;
    Store(at, _mm256_or_si256(_mm256_and_si256(Load(at), Keep24Of(bits, k)), packed));
  }
}

// Eight 32-bit pixels packed into the low 24 bytes (the top 8 are 0).
AVX2_TARGET inline __m256i Pack24(const uint8_t* s) {
  const __m256i pack =
      _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1, 2, 4,
                       5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 3);  // dword 3 of each lane is 0
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load(s), pack), join);
}

// Eight pixels: 32 source bytes into 24 destination bytes.
AVX2_TARGET inline void Masked32To24x8(unsigned bits, const uint8_t* s, uint8_t* d) {
  const __m256i packed = Pack24(s);
  Masked24x8(bits, _mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1), d);
}

// Whether 32 pixels of depth 32 are all black (reserved bytes aside): under a white mask they
// leave every 24-bit destination pixel as it is, the common case of a sprite's clear rows.
AVX2_TARGET inline bool BlackColours32(const uint8_t* s) {
  const __m256i any = _mm256_or_si256(_mm256_or_si256(Load(s), Load(s + 32)),
                                      _mm256_or_si256(Load(s + 64), Load(s + 96)));
  return _mm256_testz_si256(any, _mm256_set1_epi32(0xFFFFFF));
}

// Rows of n >= 32 pixels: steps of 32, the last ending at the row's end. A step whose mask is
// all white over black pixels changes nothing and is left out.
template <MaskRead kRead>
AVX2_TARGET __attribute__((noinline)) void Masked32To24Rows(const MaskedSpans& sp) {
  const int64_t n = sp.n, rows = sp.rows, mx = sp.mx, end = mx + n;
  const int64_t sStride = sp.inStride, mStride = sp.maskStride, dStride = sp.dstStride;
  const uint8_t* const s0 = sp.in + 4 * sp.ix;
  const uint8_t* const m0 = sp.mask;
  uint8_t* const d0 = sp.dst + 3 * sp.dx;
  const int64_t last = n - 32;
  for (int64_t row = 0; row < rows; ++row) {
    const uint8_t* s = s0 + row * sStride;
    const uint8_t* m = m0 + row * mStride;
    uint8_t* d = d0 + row * dStride;
    for (int64_t i = 0;; i += 32) {
      if (i > last) i = last;
      const uint32_t raw = StepRaw<kRead>(m, mx + i, mStride, end);
      if (raw != ~0u || !BlackColours32(s + 4 * i)) Masked32To24x32(raw, s + 4 * i, d + 3 * i);
      if (i == last) break;
    }
  }
}

}  // namespace

AVX2_TARGET void CopyMasked_32_to_24_Avx2(const MaskedSpans& sp) {
  const int64_t n = sp.n, mx = sp.mx, end = mx + n;
  if (n >= 32) {
    RowsByMaskRead(sp, Masked32To24Rows<MaskRead::kBytes>, Masked32To24Rows<MaskRead::kWord>,
                   Masked32To24Rows<MaskRead::kEdge>);
    return;
  }
  // Narrower rows: steps of eight, the last ending at the row's end, and below eight by pixels.
  for (int64_t row = 0; row < sp.rows; ++row) {
    const uint8_t* s = sp.in + 4 * sp.ix + row * sp.inStride;
    const uint8_t* m = sp.mask + row * sp.maskStride;
    uint8_t* d = sp.dst + 3 * sp.dx + row * sp.dstStride;
    if (n < 8) {
      for (int64_t i = 0; i < n; ++i) {
        const uint8_t keep = BitAt(m, mx + i) ? 0xFF : 0;
        for (int b = 0; b < 3; ++b) {
          d[3 * i + b] = static_cast<uint8_t>((d[3 * i + b] & keep) | s[4 * i + b]);
        }
      }
      continue;
    }
    for (int64_t i = 0;; i += 8) {
      if (i > n - 8) i = n - 8;
      Masked32To24x8(MaskBitsAt(m, mx + i, sp.maskStride, end, 8), s + 4 * i, d + 3 * i);
      if (i == n - 8) break;
    }
  }
}

}  // namespace pixels

#endif
