// The from-scratch render: what a field's area of its window must show after a composition,
// computed from the field's state alone (scroll position, backdrop, the tiles' art, the sprites
// in list order with their pictures and the depths of their cached images), never from the
// engine's buffers. The fuzz harness compares it with the window after every frame of the runs
// in which composition is defined to equal it.
#pragma once

#include <cstdint>
#include <string>

#include "host/zunohost.h"

namespace fuzz {

enum class RenderResult : uint8_t {
  kEqual,
  kDiffers,
  kNotComparable,  // the field has no buffers, no pixels or a state the render cannot predict
};

struct RenderInput {
  zuno::Host* host = nullptr;
  const zuno::Window* window = nullptr;
  zuno::Ref field = nullptr;
  bool art = false;  // the field's PaintTile handler draws the art of tile_art.h
  uint32_t artSeed = 0;
};

// Compares the window with the render; on a difference, `why` tells the first pixel that
// differs, how many do, and the state that was rendered.
RenderResult CompareWithReference(const RenderInput& in, std::string* why);

}  // namespace fuzz
