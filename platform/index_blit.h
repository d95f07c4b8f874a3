// BitBlt's raster operations into a depth-8 bitmap, as Win32 carries them out: the source is
// converted to the destination's format by the pixel rules, then AND, OR and NOT act on the
// stored indices, not on the colours they stand for. White is entry 215, not an all-ones index,
// so AND with white does not keep the destination here: the engine's images apply the pixel
// rules on their stores and never ask GDI for these operations at depth 8.
#pragma once

#include <cstdint>

#include "pixels/pixels.h"

namespace standin {

// Clipped as pixels::Blit; src and dst may be one store. SRCCOPY is left to pixels::Blit and
// does nothing here. False without memory for the converted source.
bool BlitOnIndices(const pixels::Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                   const pixels::Surface& dst, int32_t dx, int32_t dy, pixels::Rop rop) noexcept;

}  // namespace standin
