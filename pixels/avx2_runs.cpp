// The copy of a masked image's opaque runs with AVX2 (CopyRuns_Avx2): each run in moves of 32
// bytes, the last ending at the run's end, and runs below 32 bytes in two overlapping moves of
// 16, 8, 4 or 2 bytes. Depth 24 only.
#include <algorithm>

#include "pixels/avx2_common.h"
#include "pixels/mask_runs.h"

#if BLITFIELD_AVX2_ROWS

namespace pixels {
namespace {

using namespace avx2;

template <class Word>
inline void MoveTwo(uint8_t* d, const uint8_t* s, intptr_t n) {
  Word head, tail;
  std::memcpy(&head, s, sizeof(Word));
  std::memcpy(&tail, s + n - sizeof(Word), sizeof(Word));
  std::memcpy(d, &head, sizeof(Word));
  std::memcpy(d + n - sizeof(Word), &tail, sizeof(Word));
}

// n >= 3 bytes (a pixel or more). Runs of 32 to 96 bytes (the rows of sprites up to 32 pixels wide)
// in three moves of 32 without a loop: at the start, at 32 or the last's place, and ending at the
// end.
AVX2_TARGET inline void MoveRun(uint8_t* d, const uint8_t* s, intptr_t n) {
  if (n >= 32) {
    if (n > 96) {
      const __m256i last = Load(s + n - 32);
      for (intptr_t i = 0; i + 32 < n; i += 32) Store(d + i, Load(s + i));
      Store(d + n - 32, last);
      return;
    }
    const intptr_t mid = n >= 64 ? 32 : n - 32;
    const __m256i a = Load(s), b = Load(s + mid), c = Load(s + n - 32);
    Store(d, a);
    Store(d + mid, b);
    Store(d + n - 32, c);
  } else if (n >= 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), tail);
  } else if (n >= 8) {
    MoveTwo<uint64_t>(d, s, n);
  } else if (n >= 4) {
    MoveTwo<uint32_t>(d, s, n);
  } else {
    MoveTwo<uint16_t>(d, s, n);
  }
}

// kCut when the copy leaves out columns of the image, so that runs are cut. Pointer-sized
// values, each bounded by the image: on 32-bit x86 the run's ends, their products and the row
// count in 64 bits would hold most of the eight registers.
template <bool kCut>
AVX2_TARGET __attribute__((noinline)) void RunRows(const RunSpans& sp) {
  const auto x0 = static_cast<intptr_t>(sp.x0), x1 = x0 + static_cast<intptr_t>(sp.w);
  const auto rows = static_cast<intptr_t>(sp.rows);
  const auto sStride = static_cast<intptr_t>(sp.srcStride);
  const auto dStride = static_cast<intptr_t>(sp.dstStride);
  const uint32_t* const first = sp.runs->RowFirst() + sp.y0;
  const OpaqueRun* const all = sp.runs->Runs();
  const uint8_t* s = sp.src;
  uint8_t* d = sp.dst - 3 * x0;
  for (intptr_t j = 0; j < rows; ++j, s += sStride, d += dStride) {
    const OpaqueRun* const end = all + first[j + 1];
    for (const OpaqueRun* run = all + first[j]; run != end; ++run) {
      intptr_t a = run->x, b = a + run->n;
      if constexpr (kCut) {
        a = std::max(a, x0);
        b = std::min(b, x1);
        if (a >= b) continue;
      }
      MoveRun(d + 3 * a, s + 3 * a, 3 * (b - a));
    }
  }
}

}  // namespace

AVX2_TARGET void CopyRuns_Avx2(const RunSpans& sp) {
  if (sp.x0 != 0 || sp.w != sp.runs->Width()) {
    RunRows<true>(sp);
  } else {
    RunRows<false>(sp);
  }
}

}  // namespace pixels

#endif
