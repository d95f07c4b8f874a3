// The processor variant of the pixel kernels. Each row of the depth tables (fast_rows.h,
// copy_rows.h) holds a kernel in two columns: the portable one, which every processor runs, and
// the AVX2 one (pixels/avx2_rows.h), null where there is none. Which column this process runs
// is decided once, in kernel_variant.cpp: AVX2 where the routines are built and the processor
// runs them, never in a build that sends every copy through the generic path.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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

namespace pixels {

// Whether this processor (and its system) runs AVX2; always false where the routines are not
// built. The pixel kernels do not ask it (their column is chosen once, below); code with AVX2
// routines of its own outside the tables does.
bool DetectAvx2();
inline bool HasAvx2() {
  static const bool has = DetectAvx2();
  return has;
}

enum class KernelVariant : uint8_t { kPortable, kAvx2 };

// The column of the depth tables that this process runs, decided while the library loads (a
// plain load where a table is read, no guard). Anything that runs earlier, in another static
// constructor, reads kPortable: the same bytes, only slower.
extern const KernelVariant kChosenVariant;
inline KernelVariant ChosenVariant() {
  return kChosenVariant;
}

// One row of a depth table. Both kernels have the same contract and give the same bytes.
template <class Fn>
struct KernelRow {
  Fn portable;
  Fn avx2;  // null where there is none

  Fn Chosen() const {
    return avx2 != nullptr && ChosenVariant() == KernelVariant::kAvx2 ? avx2 : portable;
  }
};

}  // namespace pixels
