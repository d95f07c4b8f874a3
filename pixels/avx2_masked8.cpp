// The masked copy of depth 8 onto 8 with AVX2 (CopyMasked_8_to_8_Avx2): 32 pixels per step (16
// in rows below 32, pixel by pixel below 16) through a plain select where that is the rule's
// result, through the entry tables where it is not.
#include "pixels/avx2_common.h"
#include "pixels/index_rops.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {
namespace {

using namespace avx2;

// Lanes from `first` on (0 to 32) of a 32-byte vector: 0xFF there, 0 before.
AVX2_TARGET inline __m256i LanesFrom(int64_t first) {
  const __m256i iota = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  return _mm256_cmpgt_epi8(iota, _mm256_set1_epi8(static_cast<char>(first - 1)));
}

// Pixels `first` to `count` - 1 of a step by the entry tables, bit 31 of `bits` the step's
// first pixel (kept out of line: the select loops keep their registers).
__attribute__((noinline)) void MaskedIndexes(uint32_t bits, const uint8_t* s, uint8_t* d, int first,
                                             int count = 32) {
  const IndexRopTables& t = IndexRops();
  for (int k = first; k < count; ++k) {
    d[k] = t.orOf[(bits >> (31 - k)) & 1 ? t.same[d[k]] : 0][s[k]];
  }
}

// Thirty-two pixels of depth 8 whose lanes `fresh` are still to do (the others already hold
// their result and are written back unchanged). The select is the rule's result only for cube
// entries and a source black under white bits; elsewhere the entry tables decide. False when
// those have to.
template <bool kWhole>
AVX2_TARGET inline bool Select8x32(__m256i keep, const uint8_t* s, uint8_t* d, __m256i fresh) {
  const __m256i sv = Load(s), dv = Load(d);
  const __m256i v = _mm256_or_si256(_mm256_and_si256(dv, keep), sv);
  __m256i bad = _mm256_or_si256(_mm256_subs_epu8(v, _mm256_set1_epi8(static_cast<char>(215))),
                                _mm256_and_si256(sv, keep));
  if (!kWhole) bad = _mm256_and_si256(bad, fresh);
  if (!_mm256_testz_si256(bad, bad)) return false;
  Store(d, kWhole ? v : _mm256_blendv_epi8(dv, v, fresh));
  return true;
}

// The same for 16 pixels, the lanes of `keep` and `fresh` those of the low halves.
AVX2_TARGET inline bool Select8x16(__m128i keep, const uint8_t* s, uint8_t* d, __m128i fresh) {
  const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i v = _mm_or_si128(_mm_and_si128(dv, keep), sv);
  const __m128i bad =
      _mm_and_si128(_mm_or_si128(_mm_subs_epu8(v, _mm_set1_epi8(static_cast<char>(215))),
                                 _mm_and_si128(sv, keep)),
                    fresh);
  if (!_mm_testz_si128(bad, bad)) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(dv, v, fresh));
  return true;
}

// Rows of 16 to 31 pixels (a sprite cut by an edge): two steps of 16, the second ending at the
// row's end and doing only the lanes the first left.
AVX2_TARGET __attribute__((noinline)) void Masked8Rows16(const MaskedSpans& sp) {
  // Pointer-sized values, as in Masked8Rows32.
  const auto n = static_cast<intptr_t>(sp.n), mx = static_cast<intptr_t>(sp.mx);
  const intptr_t end = mx + n;
  const auto sStride = static_cast<intptr_t>(sp.inStride);
  const auto mStride = static_cast<intptr_t>(sp.maskStride);
  const auto dStride = static_cast<intptr_t>(sp.dstStride);
  const uint8_t* s = sp.in + sp.ix;
  const uint8_t* m = sp.mask;
  uint8_t* d = sp.dst + sp.dx;
  const intptr_t tail = n - 16;
  const int first = static_cast<int>(16 - tail);
  const __m128i all = _mm_set1_epi8(-1);
  const __m128i fresh = _mm256_castsi256_si128(LanesFrom(first));
  for (auto row = static_cast<intptr_t>(sp.rows); row > 0;
       --row, s += sStride, m += mStride, d += dStride) {
    const uint32_t head = MaskBitsAt(m, mx, mStride, end, 32);
    if (!Select8x16(_mm256_castsi256_si128(ExpandBits32(head)), s, d, all)) {
      MaskedIndexes(head, s, d, 0, 16);
    }
    const uint32_t rest = MaskBitsAt(m, mx + tail, mStride, end, 32);
    if (!Select8x16(_mm256_castsi256_si128(ExpandBits32(rest)), s + tail, d + tail, fresh)) {
      MaskedIndexes(rest, s + tail, d + tail, first, 16);
    }
  }
}

// Rows of n >= 32 pixels of depth 8. The last step of a row ends at the row's end, doing only
// the lanes the others left.
template <MaskRead kRead>
AVX2_TARGET __attribute__((noinline)) void Masked8Rows(const MaskedSpans& sp) {
  // Stores through d could reach sp as far as the compiler knows: everything in locals. Every
  // value is bounded by an image, so pointer-sized (see Masked8Rows32).
  const auto n = static_cast<intptr_t>(sp.n), mx = static_cast<intptr_t>(sp.mx);
  const intptr_t end = mx + n;
  const auto sStride = static_cast<intptr_t>(sp.inStride);
  const auto mStride = static_cast<intptr_t>(sp.maskStride);
  const auto dStride = static_cast<intptr_t>(sp.dstStride);
  const uint8_t* s = sp.in + sp.ix;
  const uint8_t* m = sp.mask;
  uint8_t* d = sp.dst + sp.dx;
  const intptr_t whole = n / 32 * 32, tail = n - 32;
  const int first = static_cast<int>(whole - tail);
  const __m256i fresh = LanesFrom(first);
  for (auto row = static_cast<intptr_t>(sp.rows); row > 0;
       --row, s += sStride, m += mStride, d += dStride) {
    for (intptr_t i = 0; i < whole; i += 32) {
      const uint32_t bits = StepBits<kRead>(m, mx + i, mStride, end);
      if (!Select8x32<true>(ExpandBits32(bits), s + i, d + i, fresh)) {
        MaskedIndexes(bits, s + i, d + i, 0);
      }
    }
    if (whole < n) {
      const uint32_t bits = StepBits<kRead>(m, mx + tail, mStride, end);
      if (!Select8x32<false>(ExpandBits32(bits), s + tail, d + tail, fresh)) {
        MaskedIndexes(bits, s + tail, d + tail, first);
      }
    }
  }
}

// Rows of exactly 32 pixels, a sprite's width: one step per row and few values to keep.
template <MaskRead kRead>
AVX2_TARGET __attribute__((noinline)) void Masked8Rows32(const MaskedSpans& sp) {
  // Pointers advanced by pointer-sized strides (the spans lie in images, inside the address
  // space): on 32-bit x86 a 64-bit counter and products of 64-bit strides would hold half of the
  // eight registers. The whole-byte and one-word reads start at the row's byte of mx.
  const bool fromByte = kRead != MaskRead::kEdge;
  const int64_t mx = fromByte ? sp.mx & 7 : sp.mx, end = mx + 32;
  const auto sStride = static_cast<intptr_t>(sp.inStride);
  const auto mStride = static_cast<intptr_t>(sp.maskStride);
  const auto dStride = static_cast<intptr_t>(sp.dstStride);
  const uint8_t* s = sp.in + sp.ix;
  const uint8_t* m = sp.mask + (fromByte ? sp.mx >> 3 : 0);
  uint8_t* d = sp.dst + sp.dx;
  const __m256i all = _mm256_set1_epi8(-1);
  for (auto row = static_cast<intptr_t>(sp.rows); row > 0;
       --row, s += sStride, m += mStride, d += dStride) {
    __m256i keep;
    if constexpr (kRead == MaskRead::kBytes) {
      uint32_t raw;
      std::memcpy(&raw, m, 4);
      keep = ExpandRaw32(raw);
      if (!Select8x32<true>(keep, s, d, all)) MaskedIndexes(__builtin_bswap32(raw), s, d, 0);
    } else {
      const uint32_t bits = StepBits<kRead>(m, mx, mStride, end);
      if (!Select8x32<true>(ExpandBits32(bits), s, d, all)) MaskedIndexes(bits, s, d, 0);
    }
  }
}

template <MaskRead kRead>
AVX2_TARGET void Masked8Wide(const MaskedSpans& sp) {
  if (sp.n == 32) {
    Masked8Rows32<kRead>(sp);
  } else {
    Masked8Rows<kRead>(sp);
  }
}

}  // namespace

AVX2_TARGET void CopyMasked_8_to_8_Avx2(const MaskedSpans& sp) {
  const int64_t n = sp.n, mx = sp.mx;
  if (n >= 32) {
    RowsByMaskRead(sp, Masked8Wide<MaskRead::kBytes>, Masked8Wide<MaskRead::kWord>,
                   Masked8Wide<MaskRead::kEdge>);
    return;
  }
  if (n >= 16) {
    Masked8Rows16(sp);
    return;
  }
  const IndexRopTables& t = IndexRops();
  for (int64_t row = 0; row < sp.rows; ++row) {
    const uint8_t* s = sp.in + sp.ix + row * sp.inStride;
    const uint8_t* m = sp.mask + row * sp.maskStride;
    uint8_t* d = sp.dst + sp.dx + row * sp.dstStride;
    for (int64_t i = 0; i < n; ++i) d[i] = t.orOf[BitAt(m, mx + i) ? t.same[d[i]] : 0][s[i]];
  }
}

}  // namespace pixels

#endif
