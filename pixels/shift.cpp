// Shift: the content moved within its own store, the uncovered edge left as it was.
#include <cstdlib>

#include "pixels/blit_paths.h"

namespace pixels {

void Shift(const Surface& s, int32_t dh, int32_t dv) {
  if (!IsUsable(s) || (dh == 0 && dv == 0)) return;
  const int64_t h = dh;
  const int64_t v = dv;
  if (std::llabs(h) >= s.width || std::llabs(v) >= s.height) return;
  const CopyRect r{h < 0 ? -h : 0, v < 0 ? -v : 0,          h > 0 ? h : 0,
                   v > 0 ? v : 0,  s.width - std::llabs(h), s.height - std::llabs(v)};
  BlitClipped(s, s, r, Rop::kSrcCopy, kGenericPixels);
}

}  // namespace pixels
