/*
 * Computes the expected picture of a field in three passes over one output: tiles, then sprites,
 * then the colour depth. RenderField copies the backdrop out of the host once and calls RenderTile
 * when a pixel first falls in a tile, keeping the result in a map that lives for that one call.
 * Colours stay at 24 bits until AtDepth runs last.
 */
#include "reference_render.h"

#include <algorithm>
#include <map>
#include <utility>

#include "world.h"

namespace demo {
namespace {

// The result lies in 0..b-1 for negative a too, given b > 0: Mod(-1, 100) is -1 - 100 * -1 = 99.
// The backdrop thus repeats without a seam across the world origin.
int64_t Mod(int64_t a, int64_t b) {
  return a - b * FloorDiv(a, b);
}

// What a colour becomes in a frame buffer of `depth` bits, as the window then shows it.
uint32_t AtDepth(uint32_t rgb, int32_t depth) {
  if (depth >= 24) return rgb;
  uint32_t cell = 0;
  // A one-pixel surface over cell, so that the loss of colour is that of WriteColour and
  // ReadColour themselves.
  const pixels::Surface one{reinterpret_cast<uint8_t*>(&cell), 1, 1, 4, depth};
  pixels::WriteColour(one, 0, 0,
                      pixels::Rgb{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                  static_cast<uint8_t>(rgb)});
  return Pack(pixels::ReadColour(one, 0, 0));
}

// Tile (c, r) from nothing: the backdrop's pixels for its world position, then the painter.
Picture RenderTile(zuno::Host& host, const FieldScene& scene, const Picture& backdrop, int64_t c,
                   int64_t r) {
  const zuno::Ref tile = host.MakePicture(kTile, kTile, 32, [&](int32_t x, int32_t y) {
    if (backdrop.width == 0) return pixels::Rgb{0, 0, 0};
    const uint32_t v = backdrop.At(static_cast<int32_t>(Mod(c * kTile + x, backdrop.width)),
                                   static_cast<int32_t>(Mod(r * kTile + y, backdrop.height)));
    return pixels::Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v)};
  });
  // The empty picture has width 0; RenderField keeps it like any other tile and leaves its pixels
  // black.
  if (tile == nullptr) return Picture{};
  if (scene.paintTile) scene.paintTile(tile, c, r);
  // The copy must come before the Release, since out has to outlive the host's picture.
  Picture out = FromSurface(host.PictureSurface(tile));
  host.Release(tile);
  return out;
}

}  // namespace

Picture RenderField(zuno::Host& host, const FieldScene& scene) {
  Picture out;
  if (scene.width <= 0 || scene.height <= 0) return out;
  out.width = scene.width;
  out.height = scene.height;
  out.pixels.assign(static_cast<size_t>(int64_t{out.width} * out.height), 0);
  const Picture backdrop =
      scene.backdrop != nullptr ? FromSurface(host.PictureSurface(scene.backdrop)) : Picture{};

  std::map<std::pair<int64_t, int64_t>, Picture> tiles;
  for (int32_t y = 0; y < out.height; ++y) {
    const int64_t wy = scene.scrollY + y;
    const int64_t r = FloorDiv(wy, kTile);
    for (int32_t x = 0; x < out.width; ++x) {
      const int64_t wx = scene.scrollX + x;
      // Rounds down, not toward zero: world x -10 is in column -1, at -10 + 64 = 54 within the
      // tile.
      const int64_t c = FloorDiv(wx, kTile);
      auto it = tiles.find({c, r});
      if (it == tiles.end())
        it = tiles.emplace(std::make_pair(c, r), RenderTile(host, scene, backdrop, c, r)).first;
      const Picture& t = it->second;
      if (t.width == 0) continue;
      out.Set(x, y,
              t.At(static_cast<int32_t>(wx - c * kTile), static_cast<int32_t>(wy - r * kTile)));
    }
  }

  std::vector<SceneSprite> sprites = scene.sprites;
  // Higher priorities are drawn later and so end on top; equal ones keep their order in
  // scene.sprites.
  std::stable_sort(sprites.begin(), sprites.end(), [](const SceneSprite& a, const SceneSprite& b) {
    return a.priority < b.priority;
  });
  for (const SceneSprite& s : sprites) {
    if (s.picture == nullptr) continue;
    const Picture p = FromSurface(host.PictureSurface(s.picture));
    for (int32_t py = 0; py < p.height; ++py) {
      for (int32_t px = 0; px < p.width; ++px) {
        const uint32_t v = p.At(px, py);
        if (v == 0xFFFFFF) continue;  // white is clear
        // World to view in 64 bits, clipped before the casts below can narrow it.
        const int64_t vx = s.x + px - scene.scrollX, vy = s.y + py - scene.scrollY;
        if (vx < 0 || vy < 0 || vx >= out.width || vy >= out.height) continue;
        out.Set(static_cast<int32_t>(vx), static_cast<int32_t>(vy), v);
      }
    }
  }
  for (uint32_t& v : out.pixels) v = AtDepth(v, scene.depth);
  return out;
}

}  // namespace demo
