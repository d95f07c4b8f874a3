// The one place that picks the column of the depth tables, once, while the library loads.
#include "pixels/kernel_variant.h"

#include "pixels/copy_rect.h"

namespace pixels {
namespace {

KernelVariant DecideVariant() {
  if (kGenericPixels) return KernelVariant::kPortable;
  return HasAvx2() ? KernelVariant::kAvx2 : KernelVariant::kPortable;
}

}  // namespace

const KernelVariant kChosenVariant = DecideVariant();

}  // namespace pixels
