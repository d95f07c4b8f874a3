// The one place that picks the column of the depth tables, once, while the library loads.
#include "pixels/kernel_variant.h"

#include "pixels/copy_rect.h"

namespace pixels {
namespace {

KernelVariant DecideVariant() {
  if (kGenericPixels) return KernelVariant::kPortable;
  if (HasAvx2()) return KernelVariant::kAvx2;
  return HasSse2() ? KernelVariant::kSse2 : KernelVariant::kPortable;
}

}  // namespace

bool DetectSse2() {
#if defined(__SSE2__)
  return true;
#elif BLITFIELD_SSE2_ROWS
  __builtin_cpu_init();  // asked while the library loads, perhaps before libgcc's own set-up
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

const KernelVariant kChosenVariant = DecideVariant();

}  // namespace pixels
