// OpaqueOverlap: the collision pass's pixel test, whether some pixel of a window is opaque in
// both of two masks (pixels::AnyOpaqueInBoth). Masks of one 64-bit word a row, side by side (at
// most 64 pixels wide, as every mask of a sprite that size is), are taken four rows at a time
// with AVX2 where the processor has it; every other case goes to pixels::AnyOpaqueInBoth.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"

namespace blitfield {

// The w x h window at (ax, ay) in mask a and at (bx, by) in b; null masks are opaque everywhere.
bool OpaqueOverlap(const pixels::Surface* a, int32_t ax, int32_t ay, const pixels::Surface* b,
                   int32_t bx, int32_t by, int32_t w, int32_t h) noexcept;

}  // namespace blitfield
