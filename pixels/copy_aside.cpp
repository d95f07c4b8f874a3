// A source rectangle copied into a store of its own, for copies whose source and destination
// share memory through different layouts.
#include <new>

#include "pixels/blit_paths.h"

namespace pixels {

bool CopyAside(const Surface& src, const CopyRect& r, bool generic, AsideCopy* out) {
  const int64_t stride = DibStride(r.w, src.depth);
  if (stride < 0 || r.h > INT32_MAX || r.w > INT32_MAX) return false;
  const int64_t bytes = stride * r.h;
  if constexpr (sizeof(size_t) < sizeof(int64_t)) {
    if (bytes > static_cast<int64_t>(SIZE_MAX)) return false;
  }
  out->store.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!out->store) return false;
  out->view = Surface{out->store.get(), static_cast<int32_t>(r.w), static_cast<int32_t>(r.h),
                      static_cast<int32_t>(stride), src.depth};
  BlitClipped(src, out->view, CopyRect{r.sx, r.sy, 0, 0, r.w, r.h}, Rop::kSrcCopy, generic);
  return true;
}

}  // namespace pixels
