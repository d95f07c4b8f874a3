// Offscreen images: pixel stores (DIB sections, read and written through their bits with the
// generic pixel path), the 1-bit transparency mask of a picture image, and the Blitter's make and
// copy operations. Only the picture drawing and the screen copy go through device contexts.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"
#include "pixels/pixels.h"
#include "platform/win32.h"

namespace reference {

class OffscreenImage {
 public:
  OffscreenImage(HostRef picture, int16_t depth, uint8_t masked) noexcept;  // from a picture
  OffscreenImage(int16_t width, int16_t height, int16_t depth) noexcept;    // blank, black
  ~OffscreenImage();
  OffscreenImage(const OffscreenImage&) = delete;
  OffscreenImage& operator=(const OffscreenImage&) = delete;

  void Scroll(int16_t dh, int16_t dv) noexcept;
  bool IsOpaque(int16_t x, int16_t y) const noexcept;

  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  HBITMAP bitmap = nullptr;
  uint8_t masked = 0;
  pixels::Surface store;  // the bitmap's pixels; no bits without a bitmap
  pixels::Surface mask;   // depth 1, white = transparent; no bits without a mask
};

struct ScreenTarget {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  HostRef graphics = nullptr;
};

OffscreenImage* MakeImage(HostRef picture, int32_t depth, uint8_t masked) noexcept;
OffscreenImage* MakeBlankImage(int32_t width, int32_t height, int32_t depth) noexcept;
ScreenTarget* MakeScreenTarget(HostRef control) noexcept;
void DestroyScreenTarget(ScreenTarget* screen) noexcept;

// Image to image, through the source's mask when it has one; clipped to both images.
void Copy(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
          OffscreenImage* dest, int32_t destX, int32_t destY) noexcept;
// Fills the rectangle of dest with source repeated, (destX, destY) showing source pixel
// (srcX mod width, srcY mod height).
void Tile(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
          OffscreenImage* dest, int32_t destX, int32_t destY) noexcept;
// To the control's graphics at (left + destX, top + destY).
void CopyToScreen(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, const ScreenTarget* screen, int32_t destX,
                  int32_t destY) noexcept;

}  // namespace reference
