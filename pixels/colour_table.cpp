// The 256-entry table of depth 8: a 6 x 6 x 6 cube (red slowest, blue fastest, channels in
// steps of 51) followed by 40 black entries.
#include "pixels/pixels.h"

namespace pixels {
namespace {

constexpr int kCube = 216;

// The cube level nearest to an 8-bit channel. Levels are 51 apart and 51 is odd, so no channel
// value lies halfway between two of them.
constexpr int NearestLevel(uint8_t c) {
  return (c + 25) / 51;
}

}  // namespace

Rgb TableColour(uint8_t index) {
  if (index >= kCube) return Rgb{};
  return Rgb{static_cast<uint8_t>(51 * (index / 36)), static_cast<uint8_t>(51 * (index / 6 % 6)),
             static_cast<uint8_t>(51 * (index % 6))};
}

// Distance in the cube is a sum over the channels, so the nearest entry takes the nearest level
// of each channel. The black entries 216 to 255 repeat entry 0 and so never win a tie.
uint8_t NearestIndex(Rgb colour) {
  return static_cast<uint8_t>(36 * NearestLevel(colour.r) + 6 * NearestLevel(colour.g) +
                              NearestLevel(colour.b));
}

}  // namespace pixels
