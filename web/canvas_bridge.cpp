/*
 * Carries the window's pixels and the game's status to the page and lets the browser run in
 * between. Each surface becomes a tightly packed RGBA buffer in WebAssembly memory, which the
 * JavaScript side copies before putting it on the canvas.
 */
#include "canvas_bridge.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The canvas is the page's #screen; its 2-D context is kept on the element. (JavaScript in the
// EM_JS bodies, which clang-format would take for C++.)
// clang-format off
EM_JS(void, PutCanvasPixels, (const uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById('screen');
  if (canvas.width !== width || canvas.height !== height) {
    // Setting a canvas's size clears it, so this happens only on a change.
    canvas.width = width;
    canvas.height = height;
  }
  canvas.blitfieldContext = canvas.blitfieldContext || canvas.getContext('2d');
  const bytes = HEAPU8.slice(rgba, rgba + width * height * 4);
  const picture = new ImageData(new Uint8ClampedArray(bytes.buffer), width, height);
  canvas.blitfieldContext.putImageData(picture, 0, 0);
});

EM_JS(void, PutStatus, (int frame, int x, int y, int done, const char* line), {
  const status = {frame: frame, playerX: x, playerY: y, done: done !== 0,
                  line: UTF8ToString(line)};
  window.blitfield = status;
  document.getElementById('figures').textContent = status.line;
  if (status.done) document.body.classList.add('done');
});
// clang-format on

namespace web {

void ShowOnCanvas(const pixels::Surface& s) {
  if (s.bits == nullptr || s.depth != 32 || s.width <= 0 || s.height <= 0) return;
  // Kept between calls, so frames of one size reuse the memory.
  static std::vector<uint8_t> rgba;
  const size_t w = static_cast<size_t>(s.width), h = static_cast<size_t>(s.height);
  rgba.resize(w * h * 4);
  for (size_t y = 0; y < h; ++y) {
    // Rows are found by the stride, which may differ from width * 4; the signed type keeps a
    // negative stride working.
    const uint8_t* from = s.bits + static_cast<ptrdiff_t>(y) * s.stride;
    uint8_t* to = rgba.data() + y * w * 4;
    for (size_t x = 0; x < w; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      // The source's fourth byte is unused, so alpha is set to opaque here.
      to[3] = 255;
    }
  }
  PutCanvasPixels(rgba.data(), s.width, s.height);
}

void Publish(const PageStatus& status) {
  PutStatus(status.frame, status.playerX, status.playerY, status.done ? 1 : 0, status.line.c_str());
}

void Yield(int ms) {
  // A negative value cast to unsigned would become a huge wait.
  emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
}

double BrowserNow() {
  return emscripten_get_now();
}

}  // namespace web
