// A plain 32-bit picture in memory (0x00RRGGBB per pixel), as the demo's outputs take it: taken
// from the emulator's window surface, drawn on (cell outlines), written as GIF frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/pixels.h"

namespace demo {

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int32_t x, int32_t y) const {
    return pixels[static_cast<std::size_t>(int64_t{y} * width + x)];
  }
  void Set(int32_t x, int32_t y, uint32_t rgb);  // ignored outside
  void Outline(const Rect& r, int32_t thickness, uint32_t rgb);
};

// Copies any surface the emulator hands out (windows are 32-bit, pictures any depth).
Picture FromSurface(const pixels::Surface& surface);

inline uint32_t Pack(pixels::Rgb c) {
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

}  // namespace demo
