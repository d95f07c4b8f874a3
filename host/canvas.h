// A pixel store that GDI can draw on: a top-down DIB section selected, for its whole life, into
// one memory device context of its own. A bitmap can be selected into only one context at a
// time, so everything that draws on a window surface or a picture uses this one context.
#pragma once

#include <cstdint>
#include <memory>

#include "pixels/pixels.h"
#include "platform/win32.h"

namespace zuno {

class Canvas {
 public:
  // Null when the size or depth is not supported (8, 16, 24, 32) or GDI refuses.
  static std::shared_ptr<Canvas> Make(int32_t width, int32_t height, int32_t depth);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // The bits, after any GDI drawing still pending has been flushed.
  const pixels::Surface& surface() const;
  // False when someone else's bitmap was selected into the context, which is put right again.
  bool SelectionIntact() const;

  static int Live();  // canvases alive: each owns one bitmap and one device context

 private:
  Canvas() = default;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  pixels::Surface surface_;
};

}  // namespace zuno
