// A field drawn from scratch, for checking what the plug-in composed: the world's tiles (the
// backdrop repeated from the world origin, then what the tile painter draws on a fresh 64 x 64
// picture of each tile), then the sprites in ascending Priority through their white (clear)
// pixels, and every colour as the field's depth keeps it. Nothing here is incremental: no
// buffers kept between frames, no dirty cells, no scrolling in place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/zunohost.h"
#include "picture.h"

namespace demo {

struct SceneSprite {
  zuno::Ref picture = nullptr;
  int64_t x = 0;
  int64_t y = 0;
  int32_t priority = 0;
};

struct FieldScene {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 32;
  int64_t scrollX = 0;
  int64_t scrollY = 0;
  zuno::Ref backdrop = nullptr;
  // Draws tile (c, r) on a 64 x 64 picture that holds the backdrop; empty: tiles stay as they are.
  std::function<void(zuno::Ref tile, int64_t c, int64_t r)> paintTile;
  std::vector<SceneSprite> sprites;  // any order; priorities must be distinct where they overlap
};

Picture RenderField(zuno::Host& host, const FieldScene& scene);

}  // namespace demo
