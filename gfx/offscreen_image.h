// OffscreenImage: a bitmap in memory (a DIB section of 8, 16, 24 or 32 bits per pixel) and,
// when it was made masked from a picture, a 1-bit transparency mask in which white (1) marks a
// transparent pixel. Every transparent pixel is black in the pixel store, so a masked copy is
// "keep where the mask is white, take the source where it is black".
//
// Copies between the engine's own images work on the pixel stores directly (pixels/); only the
// picture drawing, the screen copy and the tile painting go through device contexts.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"
#include "pixels/mask_runs.h"
#include "pixels/pixels.h"
#include "platform/win32.h"

namespace blitfield {

class OffscreenBase {
 public:
  virtual ~OffscreenBase() = default;
  virtual void PaintTile(PaintTileHandlerFn handler, HostRef handlerArg, int32_t xpos, int32_t ypos,
                         int32_t x, int32_t y) noexcept = 0;
  virtual void Scroll(int16_t dh, int16_t dv) noexcept = 0;
  virtual bool IsOpaque(int16_t x, int16_t y) const noexcept = 0;
};

// Where a block of an image lies once a PaintTile handler has returned, for images whose blocks
// the handler may move (the tile buffer, when it scrolls): `where` fills in the block's corner.
struct BlockPlace {
  void (*where)(const void* context, int32_t* x, int32_t* y) noexcept;
  const void* context;
};

class OffscreenImage final : public OffscreenBase {
 public:
  // From a host picture, at `depth`, with a mask when `masked` is non-zero.
  OffscreenImage(HostRef picture, int16_t depth, uint8_t masked) noexcept;
  // Blank (black); a depth above 24 becomes 24.
  OffscreenImage(int16_t width, int16_t height, int16_t depth) noexcept;
  ~OffscreenImage() override;
  OffscreenImage(const OffscreenImage&) = delete;
  OffscreenImage& operator=(const OffscreenImage&) = delete;

  void PaintTile(PaintTileHandlerFn handler, HostRef handlerArg, int32_t xpos, int32_t ypos,
                 int32_t x, int32_t y) noexcept override;
  // PaintTile, with the picture drawn back where `after` says the block lies once the handler
  // has returned.
  void PaintMovingTile(PaintTileHandlerFn handler, HostRef handlerArg, int32_t xpos, int32_t ypos,
                       int32_t x, int32_t y, const BlockPlace& after) noexcept;
  void Scroll(int16_t dh, int16_t dv) noexcept override;
  bool IsOpaque(int16_t x, int16_t y) const noexcept override;

  // The pixel store and the mask as pixel views; `bits` is null when there is none.
  const pixels::Surface& Pixels() const noexcept { return pixels_; }
  // The pixels to copy into an image of `destDepth` bits: for a 32-bit masked image going into
  // a 24-bit one, the same pixels already in 24 bits (made once), so that every sprite drawn
  // into a depth-32 field's frame buffer is a copy without conversion; otherwise Pixels().
  const pixels::Surface& PixelsFor(int32_t destDepth) const noexcept {
    return destDepth == 24 && packed24_.bits != nullptr ? packed24_ : pixels_;
  }
  const pixels::Surface& MaskBits() const noexcept { return maskBits_; }
  // The opaque runs of PixelsFor(destDepth) when that is of destDepth and has them (made once),
  // else null.
  const pixels::MaskRuns* RunsFor(int32_t destDepth) const noexcept {
    return runs_.Usable() && runs_.Depth() == destDepth ? &runs_ : nullptr;
  }
  bool HasMask() const noexcept { return masked != 0 && maskBits_.bits != nullptr; }

  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  HBITMAP bitmap = nullptr;  // the pixel store; null when it could not be made
  uint8_t masked = 0;

 private:
  pixels::Surface pixels_;
  pixels::Surface maskBits_;  // the mask: 1 bit per pixel, rows padded to 8 bytes
  uint8_t* maskStore_ = nullptr;
  pixels::Surface packed24_;  // a 32-bit masked image's pixels in 24 bits, or empty
  uint8_t* packedStore_ = nullptr;
  pixels::MaskRuns runs_;  // of PixelsFor(24), when that is a 24-bit store
};

// Destroys an image. One that a PaintTile handler is drawing on right now (the handler rebuilt
// or closed the field) is only retired: the PaintHold of that paint destroys it once the handler
// has returned. Every buffer the engine replaces or drops goes through here.
void DestroyImage(OffscreenImage* image) noexcept;

// Held around one PaintTile handler's paint on `image`; holds nest, innermost first. While an
// image is held, DestroyImage only retires it, and the last hold on a retired image destroys it.
class PaintHold {
 public:
  explicit PaintHold(OffscreenImage* image) noexcept;
  ~PaintHold();
  PaintHold(const PaintHold&) = delete;
  PaintHold& operator=(const PaintHold&) = delete;

  // Whether the owner let go of the image while this hold was on it.
  bool Retired() const noexcept { return retired_; }

 private:
  friend void DestroyImage(OffscreenImage* image) noexcept;

  // Whether any paint under way holds `image`.
  static bool Holds(const OffscreenImage* image) noexcept;

  static PaintHold* innermost_;  // the paints under way
  OffscreenImage* image_;
  bool retired_ = false;
  PaintHold* outer_;
};

}  // namespace blitfield
