// Blitter: the operations that make images and screen targets and move pixels between them.
// It carries no state.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"

namespace blitfield {

class OffscreenImage;
class ScreenTarget;

class Blitter {
 public:
  // Null when no memory is left.
  OffscreenImage* MakeImage(HostRef picture, int32_t depth, uint8_t masked) const noexcept;
  OffscreenImage* MakeBlankImage(int32_t width, int32_t height, int32_t depth) const noexcept;
  ScreenTarget* MakeScreenTarget(HostRef control) const noexcept;

  // The rectangle of source to dest, through source's mask when it is masked. Clipped to both.
  void Copy(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
            OffscreenImage* dest, int32_t destX, int32_t destY) const noexcept;
  // Fills the rectangle of dest with source repeated, (destX, destY) showing source pixel
  // (srcX mod width, srcY mod height).
  void Tile(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
            OffscreenImage* dest, int32_t destX, int32_t destY) const noexcept;
  // The rectangle of source to the control's graphics at (left + destX, top + destY).
  void CopyToScreen(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width,
                    int32_t height, const ScreenTarget* screen, int32_t destX,
                    int32_t destY) const noexcept;
};

}  // namespace blitfield
