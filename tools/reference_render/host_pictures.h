// The reference render's inputs taken from the host emulator: its pictures copied into memory,
// and a tile painter that draws through the host on a real picture of the tile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "host/zunohost.h"
#include "tools/reference_render/reference_render.h"

namespace reference {

// A copy of a host picture of any depth; null for no picture.
std::shared_ptr<const Image> FromPicture(const zuno::Host& host, zuno::Ref picture);

// Hands `paint` a 32-bit host picture that holds the tile, and takes back what it drew.
TilePainter PaintOnHost(zuno::Host& host,
                        std::function<void(zuno::Ref tile, int64_t c, int64_t r)> paint);

}  // namespace reference
