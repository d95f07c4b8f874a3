// The processor variant of the pixel kernels. Each row of the depth tables (fast_rows.h,
// copy_rows.h) holds a kernel in three columns: the portable one, which every processor runs,
// the SSE2 one (only where SSE2 is not the baseline, as on 32-bit x86, whose portable kernels
// go without it) and the AVX2 one (pixels/avx2_rows.h), null where there is none. Which column
// this process runs is decided once, in kernel_variant.cpp: the widest that is built and that
// the processor runs, never a vector one in a build that sends every copy through the generic
// path.
#pragma once

#include <cstdint>

// The routines are built for x86 of either width (the 32-bit Windows DLL too): each carries its
// own target attribute, so the rest of the build keeps the baseline instruction set.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define BLITFIELD_AVX2_ROWS 1
#else
#define BLITFIELD_AVX2_ROWS 0
#endif

// A kernel's entry in the AVX2 column: null where the AVX2 routines are not built.
#if BLITFIELD_AVX2_ROWS
#define BLITFIELD_AVX2_KERNEL(kernel) (&kernel)
#else
#define BLITFIELD_AVX2_KERNEL(kernel) nullptr
#endif

// The SSE2 column, where the portable kernels cannot take SSE2 for granted.
#if BLITFIELD_AVX2_ROWS && !defined(__SSE2__)
#define BLITFIELD_SSE2_ROWS 1
#define BLITFIELD_SSE2_KERNEL(kernel) (&kernel)
#else
#define BLITFIELD_SSE2_ROWS 0
#define BLITFIELD_SSE2_KERNEL(kernel) nullptr
#endif

namespace pixels {

// Whether this processor (and its system) runs AVX2; always false where the routines are not
// built. The pixel kernels do not ask it (their column is chosen once, below); code with AVX2
// routines of its own outside the tables does.
bool DetectAvx2();
inline bool HasAvx2() {
  static const bool has = DetectAvx2();
  return has;
}

// Whether this processor runs SSE2: always where it is the baseline, by the processor where the
// SSE2 column is built, never elsewhere.
bool DetectSse2();
inline bool HasSse2() {
  static const bool has = DetectSse2();
  return has;
}

enum class KernelVariant : uint8_t { kPortable, kSse2, kAvx2 };

// The column of the depth tables that this process runs, decided while the library loads (a
// plain load where a table is read, no guard). Anything that runs earlier, in another static
// constructor, reads kPortable: the same bytes, only slower.
extern const KernelVariant kChosenVariant;
inline KernelVariant ChosenVariant() {
  return kChosenVariant;
}

// One row of a depth table. Every kernel has the same contract and gives the same bytes. A
// processor with AVX2 has SSE2, so a row without an AVX2 kernel falls back to its SSE2 one.
template <class Fn>
struct KernelRow {
  Fn portable = nullptr;
  Fn avx2 = nullptr;  // null where there is none
  Fn sse2 = nullptr;  // null where there is none

  constexpr KernelRow() = default;
  constexpr KernelRow(Fn portableIn, Fn avx2In, Fn sse2In = nullptr)
      : portable(portableIn), avx2(avx2In), sse2(sse2In) {}

  Fn Chosen() const {
    const KernelVariant v = ChosenVariant();
    if (v == KernelVariant::kAvx2 && avx2 != nullptr) return avx2;
    if (v != KernelVariant::kPortable && sse2 != nullptr) return sse2;
    return portable;
  }
};

}  // namespace pixels
