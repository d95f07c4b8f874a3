// The opaque runs of a 24-bit masked image: per row, the spans of pixels whose mask bit is 0,
// made once with the image. Where every transparent pixel of the image is black, a masked copy
// onto depth 24 is exactly a plain copy of those spans (AND with white keeps a pixel, OR with
// black adds nothing), so the copy moves the opaque spans, never reads the destination and
// skips the transparent pixels. Depth 8 gets none: there a kept pixel that is a repeated black
// becomes 0, so every destination pixel has to be read, and the masked kernel's one select per
// 32 pixels does that already.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "pixels/kernel_variant.h"
#include "pixels/masked_copy.h"
#include "pixels/pixels.h"

namespace pixels {

// One span of a row: pixels x to x + n - 1 are opaque.
struct OpaqueRun {
  uint16_t x;
  uint16_t n;
};

class MaskRuns {
 public:
  // The runs of `image` (depth 24) under `mask` (depth 1, at least the image's size); empty for
  // another depth, where a transparent pixel is not black, or without memory.
  static MaskRuns Make(const Surface& image, const Surface& mask) noexcept;

  bool Usable() const noexcept { return rowFirst_ != nullptr; }
  int32_t Width() const noexcept { return width_; }
  int32_t Height() const noexcept { return height_; }
  int32_t Depth() const noexcept { return depth_; }
  // The runs of row y, left to right: RowBegin(y) up to RowBegin(y + 1).
  const OpaqueRun* RowBegin(int64_t y) const noexcept { return runs_.get() + rowFirst_[y]; }
  // The same as arrays: row y's runs are Runs()[RowFirst()[y]] up to Runs()[RowFirst()[y + 1]].
  const uint32_t* RowFirst() const noexcept { return rowFirst_.get(); }
  const OpaqueRun* Runs() const noexcept { return runs_.get(); }

 private:
  std::unique_ptr<uint32_t[]> rowFirst_;  // height + 1 indexes into runs_
  std::unique_ptr<OpaqueRun[]> runs_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;
};

// BlitMaskedRuns with runs.
void BlitThroughRuns(const Surface& src, const Surface& mask, const MaskRuns& runs, int32_t sx,
                     int32_t sy, int32_t w, int32_t h, const Surface& dst, int32_t dx, int32_t dy);

// The kernel: the rows of a clipped copy, each run cut to columns [x0, x0 + w) of the source and
// copied to the destination row.
struct RunSpans {
  const MaskRuns* runs;
  const uint8_t* src;  // the first row's byte of pixel 0
  int64_t srcStride;
  int64_t y0;  // the first row of the runs
  int64_t x0;
  int64_t w;
  uint8_t* dst;  // the first row's byte where pixel x0 goes
  int64_t dstStride;
  int64_t rows;
};
using RunRowsFn = void (*)(const RunSpans& spans);
const KernelRow<RunRowsFn>& RunKernels();

// Whether BlitThroughRuns would hand this copy to the kernel unclipped: the runs are src's, both
// stores of depth 24, usable and apart from the destination, and the copy inside all three.
__attribute__((always_inline)) inline bool RunsInside(const Surface& src, const Surface& mask,
                                                      const MaskRuns& runs, int32_t sx, int32_t sy,
                                                      int32_t w, int32_t h, const Surface& dst,
                                                      int32_t dx, int32_t dy) {
  return !kGenericPixels && runs.Usable() && src.depth == 24 && dst.depth == 24 &&
         runs.Width() == src.width && runs.Height() == src.height && IsUsable(src) &&
         IsUsable(dst) && IsUsable(mask) && mask.depth == 1 &&
         SpanInside(sx, w, std::min(src.width, mask.width)) && SpanInside(dx, w, dst.width) &&
         SpanInside(sy, h, std::min(src.height, mask.height)) && SpanInside(dy, h, dst.height) &&
         StoresApart(src, dst) && StoresApart(mask, dst);
}

// BlitMasked of src under mask, through `runs` where they are the runs of src and the copy is
// onto depth 24; otherwise (runs null, too), and in a build that sends every copy through the
// generic path, BlitMasked itself (MaskedCopy). The same bytes either way. Always inline, so
// that a copy of an image without runs costs nothing more, and a copy through runs that lies
// inside every store goes to the kernel at once, its offsets in pointer-sized arithmetic.
__attribute__((always_inline)) inline void BlitMaskedRuns(const Surface& src, const Surface& mask,
                                                          const MaskRuns* runs, int32_t sx,
                                                          int32_t sy, int32_t w, int32_t h,
                                                          const Surface& dst, int32_t dx,
                                                          int32_t dy) {
  if (runs == nullptr) {
    MaskedCopy(src, mask, sx, sy, w, h, dst, dx, dy);
  } else if (RunsInside(src, mask, *runs, sx, sy, w, h, dst, dx, dy)) {
    RunKernels().Chosen()(RunSpans{runs, RowInside(src, sy), src.stride, sy, sx, w,
                                   RowInside(dst, dy) + 3 * static_cast<intptr_t>(dx), dst.stride,
                                   h});
  } else {
    BlitThroughRuns(src, mask, *runs, sx, sy, w, h, dst, dx, dy);
  }
}

}  // namespace pixels
