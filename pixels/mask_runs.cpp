// MaskRuns: the opaque spans of a masked image, made once, and the masked copy through them.
#include "pixels/mask_runs.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pixels/avx2_rows.h"
#include "pixels/blit_paths.h"

namespace pixels {
namespace {

// Mask bits run from the most significant bit down: x = 10 reads byte 1 shifted right by 5. A 1
// bit is transparent.
inline bool Transparent(const Surface& mask, int64_t x, int64_t y) {
  return ((RowOf(mask, y)[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

// Whether every transparent pixel is black; the number of runs in `count`.
bool CountRuns(const Surface& image, const Surface& mask, int64_t* count) {
  int64_t runs = 0;
  for (int64_t y = 0; y < image.height; ++y) {
    const uint8_t* row = RowOf(image, y);
    bool inRun = false;
    for (int64_t x = 0; x < image.width; ++x) {
      const bool clear = Transparent(mask, x, y);
      const uint8_t* p = row + 3 * x;
      // A masked copy ORs the source into the destination even where the mask is white, so a
      // coloured transparent pixel would show there, and copying opaque spans would lose it. One
      // such pixel rejects the image and leaves `count` unwritten.
      if (clear && (p[0] | p[1] | p[2]) != 0) return false;
      if (!clear && !inRun) ++runs;
      inRun = !clear;
    }
  }
  *count = runs;
  return true;
}

// `rowFirst` needs height + 1 slots and `runs` as many as CountRuns found, so both must split rows
// the same way: a run ends at the row's edge. Mask bits 0010 at width 4 give runs {0, 2} and {3,
// 1}.
void FillRuns(const Surface& mask, int32_t width, int32_t height, uint32_t* rowFirst,
              OpaqueRun* runs) {
  uint32_t k = 0;
  for (int64_t y = 0; y < height; ++y) {
    rowFirst[y] = k;
    for (int64_t x = 0; x < width;) {
      if (Transparent(mask, x, y)) {
        ++x;
        continue;
      }
      const int64_t start = x;
      while (x < width && !Transparent(mask, x, y)) ++x;
      runs[k++] = OpaqueRun{static_cast<uint16_t>(start), static_cast<uint16_t>(x - start)};
    }
  }
  // The closing index gives the last row an end too; a row without runs has equal begin and end.
  rowFirst[height] = k;
}

// Moves n >= 1 bytes in words of 8 where there are 8, the last word ending at the end.
inline void MoveBytes(uint8_t* d, const uint8_t* s, int64_t n) {
  // Below 8 bytes the closing word would start before the buffer.
  if (n < 8) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i];
    return;
  }
  uint64_t v;
  // The strict compare leaves 1 to 8 bytes for the closing word. For n = 20, words go to 0 and 8,
  // then 12, rewriting bytes 12 to 15 with the same values.
  for (int64_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&v, s + i, 8);
    std::memcpy(d + i, &v, 8);
  }
  std::memcpy(&v, s + n - 8, 8);
  std::memcpy(d + n - 8, &v, 8);
}

void CopyRuns(const RunSpans& sp) {
  const int64_t x1 = sp.x0 + sp.w;
  for (int64_t j = 0; j < sp.rows; ++j) {
    const uint8_t* s = sp.src + j * sp.srcStride;
    uint8_t* d = sp.dst + j * sp.dstStride;
    const OpaqueRun* run = sp.runs->RowBegin(sp.y0 + j);
    const OpaqueRun* const end = sp.runs->RowBegin(sp.y0 + j + 1);
    for (; run != end; ++run) {
      // `s` starts at pixel 0 but `d` at pixel x0, hence the different offsets. With x0 = 4 and w
      // = 3, a run of pixels 2 to 7 is cut to 4 to 6: 9 bytes.
      const int64_t a = std::max<int64_t>(run->x, sp.x0);
      const int64_t b = std::min<int64_t>(int64_t{run->x} + run->n, x1);
      if (a < b) MoveBytes(d + 3 * (a - sp.x0), s + 3 * a, 3 * (b - a));
    }
  }
}

constexpr KernelRow<RunRowsFn> kRunKernels{&CopyRuns, BLITFIELD_AVX2_KERNEL(CopyRuns_Avx2)};

}  // namespace

MaskRuns MaskRuns::Make(const Surface& image, const Surface& mask) noexcept {
  MaskRuns out;
  if (!IsUsable(image) || image.depth != 24 || !IsUsable(mask) || mask.depth != 1 ||
      mask.width < image.width || mask.height < image.height) {
    return out;
  }
  int64_t count = 0;
  if (!CountRuns(image, mask, &count)) return out;
  out.rowFirst_.reset(new (std::nothrow) uint32_t[static_cast<size_t>(image.height) + 1]);
  out.runs_.reset(new (std::nothrow) OpaqueRun[static_cast<size_t>(std::max<int64_t>(count, 1))]);
  // Usable() looks at rowFirst_ alone, so a half-allocated object must not be returned.
  if (out.rowFirst_ == nullptr || out.runs_ == nullptr) return MaskRuns{};
  FillRuns(mask, image.width, image.height, out.rowFirst_.get(), out.runs_.get());
  out.width_ = image.width;
  out.height_ = image.height;
  out.depth_ = image.depth;
  return out;
}

const KernelRow<RunRowsFn>& RunKernels() {
  return kRunKernels;
}

void BlitThroughRuns(const Surface& src, const Surface& mask, const MaskRuns& runs, int32_t sx,
                     int32_t sy, int32_t w, int32_t h, const Surface& dst, int32_t dx, int32_t dy) {
  // Only sizes and depths are compared; the caller must pass runs made from this very image and
  // mask.
  const bool fits = runs.Usable() && src.depth == 24 && dst.depth == 24 &&
                    runs.Width() == src.width && runs.Height() == src.height;
  if (kGenericPixels || !fits || !IsUsable(src) || !IsUsable(dst) || !IsUsable(mask) ||
      mask.depth != 1 || !StoresApart(src, dst) || !StoresApart(mask, dst)) {
    BlitMasked(src, mask, sx, sy, w, h, dst, dx, dy);
    return;
  }
  CopyRect r;
  if (!ClipCopy(std::min(src.width, mask.width), std::min(src.height, mask.height), sx, sy, w, h,
                dst.width, dst.height, dx, dy, &r)) {
    return;
  }
  // The table itself rather than RunKernels(): an exported function of a shared library is not
  // inlined, and the call would put the clipped rectangle on the stack.
  kRunKernels.Chosen()(RunSpans{&runs, RowOf(src, r.sy), src.stride, r.sy, r.sx, r.w,
                                RowOf(dst, r.dy) + 3 * r.dx, dst.stride, r.h});
}

}  // namespace pixels
