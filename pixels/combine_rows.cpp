// The raster operations on a span already in the destination's format, one routine per depth
// and operation (Combine<Depth, Rop>): byte-wise on stored bits at 1, 16, 24 and 32 (a byte of
// each pixel meets the same byte of its source), through the entry tables at 8.
#include <array>

#include "pixels/fast_rows.h"
#include "pixels/index_rops.h"
#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

template <Rop R>
inline uint8_t OnByte(uint8_t d, uint8_t s) {
  return static_cast<uint8_t>(rules::RopOnBits(R, d, s, 0xFF));
}

// Depth 1: whole bytes, the first and last limited to the span's bits.
template <Rop R>
void CombineBits(const uint8_t* in, int64_t ix, uint8_t* dst, int64_t dx, int64_t n) {
  const uint8_t* s = in + (ix >> 3);
  uint8_t* d = dst + (dx >> 3);
  const int64_t first = dx & 7;
  const int64_t end = first + n;
  const int64_t last = (end - 1) >> 3;
  for (int64_t q = 0; q <= last; ++q) {
    unsigned keep = 0;
    if (q == 0) keep |= ~(0xFFu >> first) & 0xFFu;
    if (q == last && (end & 7) != 0) keep |= 0xFFu >> (end & 7);
    d[q] = static_cast<uint8_t>((d[q] & keep) | (OnByte<R>(d[q], s[q]) & ~keep));
  }
}

template <Rop R>
void CombineIndices(const uint8_t* in, int64_t ix, uint8_t* dst, int64_t dx, int64_t n) {
  const uint8_t* s = in + ix;
  uint8_t* d = dst + dx;
  const IndexRopTables& t = IndexRops();
  if constexpr (R == Rop::kSrcAnd) {
    for (int64_t i = 0; i < n; ++i) d[i] = t.andOf[d[i]][s[i]];
  } else if constexpr (R == Rop::kSrcPaint) {
    for (int64_t i = 0; i < n; ++i) d[i] = t.orOf[d[i]][s[i]];
  } else {
    for (int64_t i = 0; i < n; ++i) d[i] = t.notOf[s[i]];
  }
}

template <int D, Rop R>
void Combine(const uint8_t* in, int64_t ix, uint8_t* dst, int64_t dx, int64_t n) {
  constexpr int kBytes = D / 8;
  if constexpr (D == 1) {
    CombineBits<R>(in, ix, dst, dx, n);
  } else if constexpr (R == Rop::kSrcCopy) {
    std::memmove(dst + kBytes * dx, in + kBytes * ix, static_cast<size_t>(n * kBytes));
  } else if constexpr (D == 8) {
    CombineIndices<R>(in, ix, dst, dx, n);
  } else {
    const uint8_t* s = in + kBytes * ix;
    uint8_t* d = dst + kBytes * dx;
    for (int64_t i = 0; i < n * kBytes; ++i) d[i] = OnByte<R>(d[i], s[i]);
  }
}

// No operation has an AVX2 kernel: every processor runs these.
template <int D>
constexpr std::array<KernelRow<CombineRowFn>, 4> kOn = {
    KernelRow<CombineRowFn>{&Combine<D, Rop::kSrcCopy>, nullptr},
    KernelRow<CombineRowFn>{&Combine<D, Rop::kSrcAnd>, nullptr},
    KernelRow<CombineRowFn>{&Combine<D, Rop::kSrcPaint>, nullptr},
    KernelRow<CombineRowFn>{&Combine<D, Rop::kNotSrcCopy>, nullptr}};

// [depth][operation], depths in the order 1, 8, 16, 24, 32 and operations as in Rop.
constexpr std::array<std::array<KernelRow<CombineRowFn>, 4>, 5> kCombinePaths = {
    kOn<1>, kOn<8>, kOn<16>, kOn<24>, kOn<32>};

}  // namespace

const KernelRow<CombineRowFn>& CombineKernels(int32_t depth, Rop rop) {
  return kCombinePaths[DepthSlot(depth)][static_cast<int>(rop)];
}

}  // namespace pixels
