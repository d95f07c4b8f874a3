// A field drawn from scratch, for checking what the plug-in composed: the world's tiles (the
// backdrop repeated from the world origin on each 64 x 64 tile, then what the tile painter draws
// on it), then the sprites in ascending priority through their white (clear) pixels, and every
// colour as the field's depth keeps it, read back as the 32-bit window shows it. Nothing here is
// incremental: no buffers kept between renders, no dirty cells, no scrolling in place.
//
// The inputs are plain pictures in memory; host_pictures.h takes them from the host emulator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pixels/pixels.h"

namespace reference {

inline constexpr int32_t kTile = 64;
inline constexpr uint32_t kClear = 0xFFFFFF;  // white: a sprite pixel that lets the field through

inline uint32_t Pack(pixels::Rgb c) {
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// A 32-bit picture in memory, 0x00RRGGBB per pixel, row by row.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  Image() = default;
  Image(int32_t w, int32_t h, uint32_t rgb = 0);  // empty for a side below 1
  uint32_t At(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }
  uint32_t& At(int32_t x, int32_t y) { return pixels[Index(x, y)]; }
  const uint32_t* Row(int32_t y) const { return pixels.data() + Index(0, y); }
  uint32_t* Row(int32_t y) { return pixels.data() + Index(0, y); }
  void Fill(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t rgb);  // clipped

 private:
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(int64_t{y} * width + x); }
};

struct Sprite {
  std::shared_ptr<const Image> picture;  // none: nothing drawn
  int64_t x = 0;                         // world position
  int64_t y = 0;
  int32_t priority = 0;
};

// Draws on tile (c, r), which holds the backdrop's pixels for its place in the world.
using TilePainter = std::function<void(Image& tile, int64_t c, int64_t r)>;

struct Field {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 32;  // 8, 16, 24 or 32
  int64_t scrollX = 0;
  int64_t scrollY = 0;
  std::shared_ptr<const Image> backdrop;  // none: black tiles
  TilePainter paintTile;                  // empty: tiles stay as the backdrop left them
  std::vector<Sprite> sprites;  // any order; priorities must be distinct where they overlap
};

// The field's view, width x height.
Image Render(const Field& field);

}  // namespace reference
