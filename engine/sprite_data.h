// SpriteData: the library's record inside every Sprite instance. The host reads and writes x,
// y, priority, group and picture itself at the offsets the property records carry, so the
// field order is fixed; on a 32-bit target the record is exactly 56 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/host_interface.h"

namespace blitfield {

class OffscreenImage;
struct BlitfieldState;

struct SpriteData {
  int32_t x;              // world x of the left edge (property X)
  int32_t y;              // world y of the top edge (property Y)
  int32_t priority;       // drawing order, higher on top (property Priority)
  int32_t group;          // collision group, 0 takes no part (property Group)
  HostRef picture;        // property Image; one use held while set
  HostRef instance;       // the Sprite instance holding this record; no use held
  OffscreenImage* image;  // lent by the owner's image cache, or null
  BlitfieldState* owner;  // the field the sprite is attached to, or null
  int32_t drawnX;         // world rectangle where the sprite was drawn last
  int32_t drawnY;
  int32_t drawnWidth;
  int32_t drawnHeight;
  uint8_t changed;     // must be redrawn
  uint8_t wasVisible;  // on screen at the previous composition
  uint8_t visible;     // on screen at this composition
  uint8_t erase;       // its drawn rectangle must be restored this composition
  uint8_t marked;      // to be drawn this composition
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SpriteData) == 56);
static_assert(offsetof(SpriteData, x) == 0 && offsetof(SpriteData, y) == 4);
static_assert(offsetof(SpriteData, priority) == 8 && offsetof(SpriteData, group) == 12);
static_assert(offsetof(SpriteData, picture) == 16);
#endif

}  // namespace blitfield
