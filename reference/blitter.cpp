// The Blitter's make and copy operations and the screen target.
#include <limits>
#include <new>

#include "hostapi/host_entries.h"
#include "pixels/generic.h"
#include "reference/arithmetic.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

// MEND(16-bit arguments): a size or depth that 16 bits cannot hold becomes 0 (no store) rather
// than wrapping into an unrelated valid one.
int16_t Arg16(int32_t v) noexcept {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max()
             ? static_cast<int16_t>(v)
             : int16_t{0};
}

}  // namespace

OffscreenImage* MakeImage(HostRef picture, int32_t depth, uint8_t masked) noexcept {
  return new (std::nothrow) OffscreenImage(picture, Arg16(depth), masked);
}

OffscreenImage* MakeBlankImage(int32_t width, int32_t height, int32_t depth) noexcept {
  return new (std::nothrow)
      OffscreenImage(Arg16(width), Arg16(height), depth > 24 ? int16_t{24} : Arg16(depth));
}

ScreenTarget* MakeScreenTarget(HostRef control) noexcept {
  ScreenTarget* screen = new (std::nothrow) ScreenTarget;
  if (screen == nullptr) return nullptr;
  HostRect bounds{};
  host::GetControlBounds(control, &bounds);
  screen->graphics = host::ZUNOGetControlGraphics(control);
  screen->left = bounds.left;
  screen->top = bounds.top;
  screen->width = int32_t{bounds.right} - bounds.left;
  screen->height = int32_t{bounds.bottom} - bounds.top;
  return screen;
}

void DestroyScreenTarget(ScreenTarget* screen) noexcept {
  if (screen == nullptr) return;
  if (screen->graphics != nullptr) host::ZUNOUnlockObject(screen->graphics);
  delete screen;
}

void Copy(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
          OffscreenImage* dest, int32_t destX, int32_t destY) noexcept {
  if (source == nullptr || dest == nullptr) return;
  if (source->store.bits == nullptr || dest->store.bits == nullptr) return;
  if (source->masked != 0 && source->mask.bits != nullptr) {
    pixels::GenericBlit(source->mask, srcX, srcY, width, height, dest->store, destX, destY,
                        pixels::Rop::kSrcAnd);
    pixels::GenericBlit(source->store, srcX, srcY, width, height, dest->store, destX, destY,
                        pixels::Rop::kSrcPaint);
  } else {
    pixels::GenericBlit(source->store, srcX, srcY, width, height, dest->store, destX, destY,
                        pixels::Rop::kSrcCopy);
  }
}

// Pieces row by row from the top, each row from the left. MEND(bounded tiling): only the part
// of the rectangle inside dest is walked, starting with the phase it has there, so that the
// work stays bounded by dest's size however large the rectangle.
void Tile(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
          OffscreenImage* dest, int32_t destX, int32_t destY) noexcept {
  if (source == nullptr || dest == nullptr) return;
  if (source->store.bits == nullptr || dest->store.bits == nullptr) return;
  const int64_t w = source->width, h = source->height;
  if (w <= 0 || h <= 0) return;
  int64_t yEnd = int64_t{destY} + height, xEnd = int64_t{destX} + width;
  if (yEnd > dest->height) yEnd = dest->height;
  if (xEnd > dest->width) xEnd = dest->width;
  const int64_t y0 = destY > 0 ? destY : 0, x0 = destX > 0 ? destX : 0;
  // MEND(exact phase): the source phase is taken from the whole position, not its low 16 bits,
  // so that tiles far from the origin show the backdrop where it repeats.
  int64_t v = Mod(int64_t{srcY} + (y0 - destY), h);
  int64_t y = y0;
  while (y < yEnd) {
    const int64_t rowH = h - v < yEnd - y ? h - v : yEnd - y;
    int64_t u = Mod(int64_t{srcX} + (x0 - destX), w);
    for (int64_t x = x0; x < xEnd;) {
      const int64_t colW = w - u < xEnd - x ? w - u : xEnd - x;
      Copy(source, static_cast<int32_t>(u), static_cast<int32_t>(v), static_cast<int32_t>(colW),
           static_cast<int32_t>(rowH), dest, static_cast<int32_t>(x), static_cast<int32_t>(y));
      x += colW;
      u = 0;
    }
    y += rowH;
    v = 0;
  }
}

void CopyToScreen(const OffscreenImage* source, int32_t srcX, int32_t srcY, int32_t width,
                  int32_t height, const ScreenTarget* screen, int32_t destX,
                  int32_t destY) noexcept {
  if (source == nullptr || source->bitmap == nullptr) return;
  // MEND(no null to the host): without graphics there is no context to ask for.
  if (screen == nullptr || screen->graphics == nullptr) return;
  // MEND(wide screen position): a place beyond the int range lies outside every window.
  const int64_t x = int64_t{screen->left} + destX, y = int64_t{screen->top} + destY;
  constexpr int64_t kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  if (x < kMin || x > kMax || y < kMin || y > kMax) return;
  HDC memory = CreateCompatibleDC(nullptr);
  if (memory == nullptr) {
    OutputDebugStringA("srcDC is nil");
    return;
  }
  HGDIOBJ previous = SelectObject(memory, source->bitmap);
  HDC control = static_cast<HDC>(host::ZUNOGraphicsDC(screen->graphics));
  if (control != nullptr) {
    BitBlt(control, static_cast<int>(x), static_cast<int>(y), width, height, memory, srcX, srcY,
           SRCCOPY);
  }
  if (previous != nullptr) SelectObject(memory, previous);
  DeleteDC(memory);
}

}  // namespace reference
