// Row routines for processors with AVX2, picked at run time (HasAvx2) by the routines of
// convert_spans.cpp and masked_rows.cpp, which keep their own loops for the rest. Each gives
// exactly what its portable counterpart gives; it only moves 8 to 32 pixels per step. Built on
// x86-64 with GCC or Clang; elsewhere HasAvx2 is false and nothing here is compiled.
#include "pixels/avx2_rows.h"

#include "pixels/fast_rows.h"
#include "pixels/index_rops.h"

#if BLITFIELD_AVX2_ROWS
#include <immintrin.h>

#include <cstring>

#define AVX2_TARGET __attribute__((target("avx2")))

namespace pixels {

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

namespace {

AVX2_TARGET inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
AVX2_TARGET inline void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Sixteen entries of the 8-bit colour table to their colours: entry 36r + 6g + b is (51r, 51g,
// 51b), entries from 216 on are black. i / 6 and q / 6 are exact as high halves of products for
// every value below 256; the levels become channels through a byte shuffle, in which an index
// with its top bit set gives 0.
AVX2_TARGET inline void Cube16(const uint8_t* s, uint8_t* d) {
  const __m256i i = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  const __m256i sixth = _mm256_set1_epi16(10923);
  const __m256i q = _mm256_mulhi_epu16(i, sixth);
  const __m256i r = _mm256_mulhi_epu16(q, sixth);
  const __m256i six = _mm256_set1_epi16(6);
  const __m256i b = _mm256_sub_epi16(i, _mm256_mullo_epi16(q, six));
  const __m256i g = _mm256_sub_epi16(q, _mm256_mullo_epi16(r, six));
  const __m256i black = _mm256_cmpgt_epi16(i, _mm256_set1_epi16(215));
  const __m256i lowIndex =
      _mm256_or_si256(_mm256_or_si256(b, _mm256_slli_epi16(g, 8)),
                      _mm256_and_si256(black, _mm256_set1_epi16(static_cast<short>(0x8080))));
  const __m256i highIndex = _mm256_or_si256(r, _mm256_and_si256(black, _mm256_set1_epi16(0x0080)));
  const __m256i levels = _mm256_setr_epi8(0, 51, 102, -103, -52, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 51, 102, -103, -52, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i low = _mm256_shuffle_epi8(levels, lowIndex);    // blue, green
  const __m256i high = _mm256_shuffle_epi8(levels, highIndex);  // red, 0
  const __m256i first = _mm256_unpacklo_epi16(low, high);       // pixels 0-3 | 8-11
  const __m256i second = _mm256_unpackhi_epi16(low, high);      // pixels 4-7 | 12-15
  Store(d, _mm256_permute2x128_si256(first, second, 0x20));
  Store(d + 32, _mm256_permute2x128_si256(first, second, 0x31));
}

// Thirty-two mask bits, the first pixel's in the most significant place, as 32 bytes: 0xFF
// where the bit is 1.
AVX2_TARGET inline __m256i ExpandBits32(uint32_t bits) {
  const __m256i x = _mm256_set1_epi32(static_cast<int>(__builtin_bswap32(bits)));
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                          2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i sel = _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1,
                                       -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(x, spread), sel), sel);
}

// Eight mask bits as eight 32-bit lanes: all ones where the bit is 1.
AVX2_TARGET inline __m256i ExpandBits8(unsigned bits) {
  const __m256i sel = _mm256_setr_epi32(128, 64, 32, 16, 8, 4, 2, 1);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), sel), sel);
}

}  // namespace

AVX2_TARGET int64_t Convert8To32Avx2(const uint8_t* src, uint8_t* out, int64_t n) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) Cube16(src + i, out + 4 * i);
  return i;
}

AVX2_TARGET int64_t Convert24To32Avx2(const uint8_t* src, uint8_t* out, int64_t n) {
  // Eight pixels from two 16-byte reads 12 bytes apart: the second ends 4 bytes past the eighth
  // pixel, so two pixels must follow the step.
  const __m256i spread =
      _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2, -128,
                       3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  int64_t i = 0;
  for (; i + 10 <= n; i += 8) {
    const uint8_t* s = src + 3 * i;
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), 1);
    Store(out + 4 * i, _mm256_shuffle_epi8(v, spread));
  }
  return i;
}

namespace {

// For each byte of mask bits, the 24 bytes of eight 24-bit pixels that keep the destination
// (white where a bit is 1), padded to 32.
struct Keep24 {
  alignas(32) uint8_t bytes[256][32];
};
constexpr Keep24 MakeKeep24() {
  Keep24 t{};
  for (int m = 0; m < 256; ++m) {
    for (int k = 0; k < 8; ++k) {
      const uint8_t v = ((m >> (7 - k)) & 1) != 0 ? 0xFF : 0;
      for (int b = 0; b < 3; ++b) t.bytes[m][3 * k + b] = v;
    }
  }
  return t;
}
constexpr Keep24 kKeep24 = MakeKeep24();

// The `width` (up to 32) mask bits of pixels b to b + width - 1 of a mask row, as a number
// whose most significant bit is the first pixel's. One 8-byte read when the row's storage
// holds it (mask rows are padded), else by bytes.
inline uint32_t MaskBitsAt(const uint8_t* row, int64_t b, int64_t stride, int64_t end, int width) {
  uint64_t v;
  if ((b >> 3) + 8 <= stride) {
    std::memcpy(&v, row + (b >> 3), 8);
    v = __builtin_bswap64(v) << (b & 7);
  } else {
    v = FetchBits64(row, b, end);
  }
  return static_cast<uint32_t>(v >> (64 - width));
}

// The mask bits of one row, 32 pixels at a time, taken out 8 at a time.
class Bits8 {
 public:
  Bits8(const uint8_t* row, int64_t mx, int64_t stride, int64_t end)
      : row_(row), mx_(mx), stride_(stride), end_(end) {}
  unsigned At(int64_t i) {  // i a multiple of 8, taken in order
    if ((i & 31) == 0) block_ = MaskBitsAt(row_, mx_ + i, stride_, end_, 32);
    return (block_ >> (24 - (i & 31))) & 0xFFu;
  }

 private:
  const uint8_t* row_;
  int64_t mx_, stride_, end_;
  uint32_t block_ = 0;
};

struct Row {
  const uint8_t* s;
  const uint8_t* mask;
  uint8_t* d;
};

Row RowAt(const MaskedSpans& sp, int64_t row, int bytes) {
  return {sp.in + row * sp.inStride + bytes * sp.ix, sp.mask + row * sp.maskStride,
          sp.dst + row * sp.dstStride + bytes * sp.dx};
}

inline bool BitAt(const uint8_t* row, int64_t x) {
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

}  // namespace

AVX2_TARGET void CopyMasked8Avx2(const MaskedSpans& sp, const IndexRopTables& t) {
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(215));
  const int64_t n = sp.n, end = sp.mx + n;
  for (int64_t row = 0; row < sp.rows; ++row) {
    const Row r = RowAt(sp, row, 1);
    int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
      const __m256i keep = ExpandBits32(MaskBitsAt(r.mask, sp.mx + i, sp.maskStride, end, 32));
      const __m256i sv = Load(r.s + i);
      const __m256i v = _mm256_or_si256(_mm256_and_si256(Load(r.d + i), keep), sv);
      // The select is the rule's result only for cube entries and a source black under white
      // bits; elsewhere the entry tables decide, pixel by pixel.
      const __m256i bad = _mm256_or_si256(_mm256_subs_epu8(v, limit), _mm256_and_si256(sv, keep));
      if (_mm256_testz_si256(bad, bad)) {
        Store(r.d + i, v);
        continue;
      }
      for (int64_t k = i; k < i + 32; ++k) {
        r.d[k] = t.orOf[BitAt(r.mask, sp.mx + k) ? t.same[r.d[k]] : 0][r.s[k]];
      }
    }
    for (; i < n; ++i) r.d[i] = t.orOf[BitAt(r.mask, sp.mx + i) ? t.same[r.d[i]] : 0][r.s[i]];
  }
}

AVX2_TARGET void CopyMasked32Avx2(const MaskedSpans& sp) {
  const __m256i white = _mm256_set1_epi32(0xFFFFFF);
  const int64_t n = sp.n, end = sp.mx + n;
  for (int64_t row = 0; row < sp.rows; ++row) {
    const Row r = RowAt(sp, row, 4);
    int64_t i = 0;
    Bits8 bits(r.mask, sp.mx, sp.maskStride, end);
    for (; i + 8 <= n; i += 8) {
      const __m256i keep = _mm256_and_si256(ExpandBits8(bits.At(i)), white);
      Store(r.d + 4 * i,
            _mm256_or_si256(_mm256_and_si256(Load(r.d + 4 * i), keep), Load(r.s + 4 * i)));
    }
    for (; i < n; ++i) {
      uint32_t dv, sv;
      std::memcpy(&dv, r.d + 4 * i, 4);
      std::memcpy(&sv, r.s + 4 * i, 4);
      dv = (dv & (BitAt(r.mask, sp.mx + i) ? 0xFFFFFFu : 0u)) | sv;
      std::memcpy(r.d + 4 * i, &dv, 4);
    }
  }
}

// Byte k of a 24-bit run of 32 bytes belongs to pixel k / 3: the shuffles that spread one byte
// per pixel over the three bytes of each pixel, for the three 32-byte thirds of 32 pixels.
struct Spread24 {
  alignas(32) uint8_t index[3][32];
};
constexpr Spread24 MakeSpread24() {
  Spread24 t{};
  // Each third reads the pixel bytes from 0, 8 and 16 on, the same 16 in both lanes.
  for (int third = 0; third < 3; ++third) {
    for (int j = 0; j < 32; ++j)
      t.index[third][j] = static_cast<uint8_t>((32 * third + j) / 3 - 8 * third);
  }
  return t;
}
constexpr Spread24 kSpread24 = MakeSpread24();

// Eight 32-bit pixels packed into the low 24 bytes (the top 8 are 0).
AVX2_TARGET inline __m256i Pack24(const uint8_t* s) {
  const __m256i pack =
      _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1, 2, 4,
                       5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 3);  // dword 3 of each lane is 0
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load(s), pack), join);
}

// Thirty-two pixels: 128 source bytes into 96 destination bytes. The packed eights are 3
// qwords each, joined into three full vectors; the keep bytes come from one byte per pixel.
AVX2_TARGET inline void Masked32To24x32(uint32_t bits, const uint8_t* s, uint8_t* d) {
  const __m256i c0 = Pack24(s), c1 = Pack24(s + 32), c2 = Pack24(s + 64), c3 = Pack24(s + 96);
  const __m256i out[3] = {
      _mm256_blend_epi32(c0, _mm256_permute4x64_epi64(c1, _MM_SHUFFLE(0, 0, 0, 0)), 0xC0),
      _mm256_blend_epi32(_mm256_permute4x64_epi64(c1, _MM_SHUFFLE(0, 0, 2, 1)),
                         _mm256_permute4x64_epi64(c2, _MM_SHUFFLE(1, 0, 0, 0)), 0xF0),
      _mm256_blend_epi32(_mm256_permute4x64_epi64(c2, _MM_SHUFFLE(0, 0, 0, 2)),
                         _mm256_permute4x64_epi64(c3, _MM_SHUFFLE(2, 1, 0, 0)), 0xFC)};
  const __m256i perPixel = ExpandBits32(bits);
  const __m256i halves[3] = {_mm256_permute4x64_epi64(perPixel, _MM_SHUFFLE(1, 0, 1, 0)),
                             _mm256_permute4x64_epi64(perPixel, _MM_SHUFFLE(2, 1, 2, 1)),
                             _mm256_permute4x64_epi64(perPixel, _MM_SHUFFLE(3, 2, 3, 2))};
  for (int t = 0; t < 3; ++t) {
    const __m256i keep = _mm256_shuffle_epi8(
        halves[t], _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpread24.index[t])));
    uint8_t* at = d + 32 * t;
    Store(at, _mm256_or_si256(_mm256_and_si256(Load(at), keep), out[t]));
  }
}

AVX2_TARGET void CopyMasked32To24Avx2(const MaskedSpans& sp) {
  // Thirty-two pixels per step, then eights, whose 24 bytes go back as 16 and 8: no store
  // overlaps the next step's read.
  const int64_t n = sp.n, end = sp.mx + n;
  for (int64_t row = 0; row < sp.rows; ++row) {
    const Row r = RowAt(sp, row, 0);
    const uint8_t* s = r.s + 4 * sp.ix;
    uint8_t* d = r.d + 3 * sp.dx;
    int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
      Masked32To24x32(MaskBitsAt(r.mask, sp.mx + i, sp.maskStride, end, 32), s + 4 * i, d + 3 * i);
    }
    Bits8 bits(r.mask, sp.mx, sp.maskStride, end);
    for (; i + 8 <= n; i += 8) {
      const uint8_t* keep = kKeep24.bytes[bits.At(i)];
      const __m256i packed = Pack24(s + 4 * i);
      uint8_t* at = d + 3 * i;
      const __m128i low =
          _mm_or_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(keep))),
                       _mm256_castsi256_si128(packed));
      const __m128i high =
          _mm_or_si128(_mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 16)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keep + 16))),
                       _mm256_extracti128_si256(packed, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), low);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 16), high);
    }
    for (; i < n; ++i) {
      const uint8_t keep = BitAt(r.mask, sp.mx + i) ? 0xFF : 0;
      for (int b = 0; b < 3; ++b) {
        d[3 * i + b] = static_cast<uint8_t>((d[3 * i + b] & keep) | s[4 * i + b]);
      }
    }
  }
}

}  // namespace pixels

#else

namespace pixels {

bool HasAvx2() {
  return false;
}
int64_t Convert8To32Avx2(const uint8_t*, uint8_t*, int64_t) {
  return 0;
}
int64_t Convert24To32Avx2(const uint8_t*, uint8_t*, int64_t) {
  return 0;
}
void CopyMasked8Avx2(const MaskedSpans&, const IndexRopTables&) {}
void CopyMasked32Avx2(const MaskedSpans&) {}
void CopyMasked32To24Avx2(const MaskedSpans&) {}

}  // namespace pixels

#endif
