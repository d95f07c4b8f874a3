// The Blitter's make and copy operations. Copies between images work on the pixel stores
// directly; only CopyToScreen goes through device contexts.
#include "gfx/blitter.h"

#include <algorithm>
#include <limits>
#include <new>

#include "gfx/offscreen_image.h"
#include "gfx/screen_target.h"
#include "hostapi/host_entries.h"
#include "pixels/mask_runs.h"

namespace blitfield {
namespace {

constexpr int32_t kInt16Min = std::numeric_limits<int16_t>::min();
constexpr int32_t kInt16Max = std::numeric_limits<int16_t>::max();

// A size as the 16-bit value the image takes. A size that 16 bits cannot hold would wrap into
// an unrelated (possibly valid) one; it becomes 0, which gives no pixel store.
int16_t SizeArg(int32_t size) noexcept {
  return size >= kInt16Min && size <= kInt16Max ? static_cast<int16_t>(size) : 0;
}

// A depth as a 16-bit value; one beyond 16 bits stays unusable (0) rather than wrapping.
int16_t DepthArg(int32_t depth) noexcept {
  return depth >= kInt16Min && depth <= kInt16Max ? static_cast<int16_t>(depth) : 0;
}

// x mod m in [0, m), for m > 0.
int64_t Wrap(int64_t x, int64_t m) noexcept {
  const int64_t r = x % m;
  return r < 0 ? r + m : r;
}

}  // namespace

OffscreenImage* Blitter::MakeImage(HostRef picture, int32_t depth, uint8_t masked) const noexcept {
  return new (std::nothrow) OffscreenImage(picture, DepthArg(depth), masked);
}

OffscreenImage* Blitter::MakeBlankImage(int32_t width, int32_t height,
                                        int32_t depth) const noexcept {
  // A depth above 24 becomes 24, also one beyond 16 bits.
  const int16_t blankDepth = depth > 24 ? int16_t{24} : DepthArg(depth);
  return new (std::nothrow) OffscreenImage(SizeArg(width), SizeArg(height), blankDepth);
}

ScreenTarget* Blitter::MakeScreenTarget(HostRef control) const noexcept {
  return new (std::nothrow) ScreenTarget(control);
}

void Blitter::Copy(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width,
                   int32_t height, OffscreenImage* dest, int32_t destX,
                   int32_t destY) const noexcept {
  if (source == nullptr || dest == nullptr) return;
  const pixels::Surface& to = dest->Pixels();
  const pixels::Surface& from = source->PixelsFor(to.depth);
  if (from.bits == nullptr || to.bits == nullptr) return;
  if (source->HasMask()) {
    pixels::BlitMaskedRuns(from, source->MaskBits(), source->RunsFor(to.depth), srcX, srcY, width,
                           height, to, destX, destY);
  } else {
    pixels::Blit(from, srcX, srcY, width, height, to, destX, destY, pixels::Rop::kSrcCopy);
  }
}

// Pieces are laid row by row from the top, each row from the left, each through Copy. Only the
// part of the rectangle inside dest is walked, with the phase it has there, so the work is
// bounded by dest's size whatever the rectangle.
void Blitter::Tile(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width,
                   int32_t height, OffscreenImage* dest, int32_t destX,
                   int32_t destY) const noexcept {
  if (source == nullptr || dest == nullptr) return;
  if (source->Pixels().bits == nullptr || dest->Pixels().bits == nullptr) return;
  const int64_t w = source->width;
  const int64_t h = source->height;
  if (w <= 0 || h <= 0) return;
  const int64_t x0 = std::max<int64_t>(destX, 0);
  const int64_t y0 = std::max<int64_t>(destY, 0);
  const int64_t xEnd = std::min<int64_t>(int64_t{destX} + width, dest->width);
  const int64_t yEnd = std::min<int64_t>(int64_t{destY} + height, dest->height);
  if (x0 >= xEnd || y0 >= yEnd) return;
  const int64_t u0 = Wrap(int64_t{srcX} + (x0 - destX), w);
  int64_t v = Wrap(int64_t{srcY} + (y0 - destY), h);
  for (int64_t y = y0; y < yEnd;) {
    const int64_t rowH = std::min(h - v, yEnd - y);
    int64_t u = u0;
    for (int64_t x = x0; x < xEnd;) {
      const int64_t colW = std::min(w - u, xEnd - x);
      Copy(source, static_cast<int32_t>(u), static_cast<int32_t>(v), static_cast<int32_t>(colW),
           static_cast<int32_t>(rowH), dest, static_cast<int32_t>(x), static_cast<int32_t>(y));
      x += colW;
      u = 0;
    }
    y += rowH;
    v = 0;
  }
}

void Blitter::CopyToScreen(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width,
                           int32_t height, const ScreenTarget* screen, int32_t destX,
                           int32_t destY) const noexcept {
  if (source == nullptr || source->bitmap == nullptr) return;
  if (screen == nullptr || screen->graphics == nullptr) return;
  // A position beyond the int range lies outside every window.
  const int64_t x = int64_t{screen->left} + destX;
  const int64_t y = int64_t{screen->top} + destY;
  constexpr int64_t kIntMin = std::numeric_limits<int>::min();
  constexpr int64_t kIntMax = std::numeric_limits<int>::max();
  if (x < kIntMin || x > kIntMax || y < kIntMin || y > kIntMax) return;

  HDC memory = CreateCompatibleDC(nullptr);
  if (memory == nullptr) {
    OutputDebugStringA("srcDC is nil");
    return;
  }
  HGDIOBJ previous = SelectObject(memory, source->bitmap);
  HDC control = static_cast<HDC>(host::ZUNOGraphicsDC(screen->graphics));
  if (previous != nullptr && control != nullptr) {
    BitBlt(control, static_cast<int>(x), static_cast<int>(y), width, height, memory, srcX, srcY,
           SRCCOPY);
  }
  if (previous != nullptr) SelectObject(memory, previous);
  DeleteDC(memory);
}

}  // namespace blitfield
