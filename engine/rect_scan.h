// LastMayOverlap: the highest of a run of partner records, read now, whose rectangle may meet a
// given one (not apart: touching counts, as in the pair test's first step). The arithmetic is
// modulo 2^32: a partner whose rectangle is not apart always passes, as its differences from
// the given rectangle are small; one that passes may still be apart, so the caller tests each
// exactly and asks again below it.
#pragma once

#include <cstdint>

#include "engine/sprite_data.h"
#include "pixels/kernel_variant.h"

namespace blitfield {

namespace rect_scan {

// The kernels behind the two searches below: one partner at a time, and eight at a time with
// AVX2 (only where the processor has it).
int64_t LastPlain(const SpriteData* const* record, const int32_t* size, uint32_t count, int32_t x,
                  int32_t y, int32_t width, int32_t height) noexcept;
int64_t LastSamePlain(const SpriteData* const* record, uint32_t count, int32_t x, int32_t y,
                      int32_t width, int32_t height, int32_t bw, int32_t bh) noexcept;
#if BLITFIELD_AVX2_ROWS
int64_t LastAvx2(const SpriteData* const* record, const int32_t* size, uint32_t count, int32_t x,
                 int32_t y, int32_t width, int32_t height) noexcept;
int64_t LastSameAvx2(const SpriteData* const* record, uint32_t count, int32_t x, int32_t y,
                     int32_t width, int32_t height, int32_t bw, int32_t bh) noexcept;
#endif

}  // namespace rect_scan

// The place of the highest partner in [0, count) that may meet the rectangle at (x, y) of
// width by height, or -1 when none does. `size` holds width and height of each, in pairs.
// Inline, so that the caller's one call goes straight to the kernel (on 32-bit x86 each call
// passes every argument on the stack).
inline int64_t LastMayOverlap(const SpriteData* const* record, const int32_t* size, uint32_t count,
                              int32_t x, int32_t y, int32_t width, int32_t height) noexcept {
#if BLITFIELD_AVX2_ROWS
  if (pixels::ChosenVariant() == pixels::KernelVariant::kAvx2)
    return rect_scan::LastAvx2(record, size, count, x, y, width, height);
#endif
  return rect_scan::LastPlain(record, size, count, x, y, width, height);
}

// LastMayOverlap for partners that all have one size, bw by bh.
inline int64_t LastMayOverlapSame(const SpriteData* const* record, uint32_t count, int32_t x,
                                  int32_t y, int32_t width, int32_t height, int32_t bw,
                                  int32_t bh) noexcept {
#if BLITFIELD_AVX2_ROWS
  if (pixels::ChosenVariant() == pixels::KernelVariant::kAvx2)
    return rect_scan::LastSameAvx2(record, count, x, y, width, height, bw, bh);
#endif
  return rect_scan::LastSamePlain(record, count, x, y, width, height, bw, bh);
}

}  // namespace blitfield
