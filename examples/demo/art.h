// The demo's pictures, all drawn in code with the host's drawing calls: sprite pictures on a
// white ground (white is the transparent colour of a sprite), the grass backdrop, the panel of
// the inventory field, and the terrain that the PaintTile handler draws over the backdrop.
// Colours are steps of 51 per channel, so that every depth and the GIF palette keep them.
#pragma once

#include <cstdint>

#include "host/zunohost.h"
#include "world.h"

namespace demo {

struct Pictures {
  zuno::Ref backdrop = nullptr;  // grass, 96 x 80: its copies do not line up with the tiles
  zuno::Ref panel = nullptr;     // the inventory field's backdrop
  zuno::Ref player = nullptr;
  zuno::Ref playerHurt = nullptr;
  zuno::Ref playerPowered = nullptr;
  zuno::Ref enemy = nullptr;
  zuno::Ref coin = nullptr;
  zuno::Ref coinIcon = nullptr;  // a coin in the inventory
  zuno::Ref gem = nullptr;
  zuno::Ref fireball = nullptr;
  zuno::Ref tree = nullptr;
  zuno::Ref heart = nullptr;
};

// Draws every picture; the program holds one use of each until ReleasePictures.
Pictures MakePictures(zuno::Host& host);
void ReleasePictures(zuno::Host& host, Pictures& pictures);

// Draws tile (c, r) of `world` over whatever `target` (64 x 64) holds: the backdrop, as the
// field hands it to the PaintTile handler. Grass leaves the backdrop mostly showing.
void PaintTerrain(zuno::Host& host, zuno::Ref target, const World& world, int64_t c, int64_t r);

}  // namespace demo
