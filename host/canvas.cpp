/*
 * Pairs a memory device context with a DIB section, so the same pixels can be reached by GDI calls
 * and directly through a Surface. Make builds the pair and selects the bitmap into the context;
 * surface() flushes GDI before giving out the bits, and the destructor undoes the selection and
 * frees both. A plain counter tracks the canvases alive.
 */
#include "host/canvas.h"

#include <cstring>
#include <new>
#include <vector>

namespace zuno {
namespace {

int gLive = 0;

// GDI may batch calls, so pixels read directly could miss drawing that is still queued.
void FlushGdi() {
#ifdef _WIN32
  GdiFlush();
#endif
}

}  // namespace

std::shared_ptr<Canvas> Canvas::Make(int32_t width, int32_t height, int32_t depth) {
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
  const int64_t stride = pixels::DibStride(width, depth);
  if (pixels::DibBytes(width, height, depth) < 0 || stride < 0) return nullptr;

  // The header and, at depth 8, the 256 entries of the standard colour table.
  std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = -height;  // top-down
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(depth);
  header.biCompression = BI_RGB;
  header.biClrUsed = depth == 8 ? 256 : 0;
  std::memcpy(info.data(), &header, sizeof header);
  if (depth == 8) {
    for (int i = 0; i < 256; ++i) {
      const pixels::Rgb c = pixels::TableColour(static_cast<uint8_t>(i));
      // RGBQUAD stores blue first, hence the reversed order.
      const RGBQUAD q{c.b, c.g, c.r, 0};
      std::memcpy(info.data() + sizeof(BITMAPINFOHEADER) + i * sizeof(RGBQUAD), &q, sizeof q);
    }
  }

  std::shared_ptr<Canvas> canvas(new (std::nothrow) Canvas());
  if (!canvas) return nullptr;
  canvas->dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  canvas->bitmap_ = CreateDIBSection(canvas->dc_, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                     DIB_RGB_COLORS, &bits, nullptr, 0);
  ++gLive;  // from here on the destructor releases whatever was made
  if (canvas->dc_ == nullptr || canvas->bitmap_ == nullptr || bits == nullptr) return nullptr;
  canvas->previous_ = SelectObject(canvas->dc_, canvas->bitmap_);
  canvas->surface_ = pixels::Surface{static_cast<uint8_t*>(bits), width, height,
                                     static_cast<int32_t>(stride), depth};
  return canvas;
}

Canvas::~Canvas() {
  // The order matters: a bitmap cannot be deleted while it is selected into a context, so the
  // earlier one goes back first.
  if (dc_ != nullptr && previous_ != nullptr) SelectObject(dc_, previous_);
  if (dc_ != nullptr) DeleteDC(dc_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  --gLive;
}

const pixels::Surface& Canvas::surface() const {
  FlushGdi();
  return surface_;
}

bool Canvas::SelectionIntact() const {
  if (dc_ == nullptr || bitmap_ == nullptr) return true;
  // SelectObject returns what was selected before, so one call both tests the context and puts
  // this bitmap back.
  const HGDIOBJ selected = SelectObject(dc_, bitmap_);
  return selected == bitmap_;
}

int Canvas::Live() {
  return gLive;
}

}  // namespace zuno
