// The records of the reference engine: the library's data inside every Sprite and Blitfield
// instance, and the image cache's entries. The host reads and writes the leading fields itself
// at the offsets the declaration records carry, so their order is fixed.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"
#include "reference/ptr_array.h"

namespace reference {

class OffscreenImage;
class CollisionSet;
struct BlitfieldState;
struct ScreenTarget;
struct Blitter {};

struct SpriteData {
  int32_t x;
  int32_t y;
  int32_t priority;
  int32_t group;
  HostRef picture;  // one use held while set
  HostRef instance;
  OffscreenImage* image;  // lent by the owner's cache
  BlitfieldState* owner;
  int32_t drawnX;
  int32_t drawnY;
  int32_t drawnWidth;
  int32_t drawnHeight;
  uint8_t changed;
  uint8_t wasVisible;
  uint8_t visible;
  uint8_t erase;
  uint8_t marked;
};

struct KeyMap {
  uint8_t bits[32];
};

struct BlitfieldState {
  HostRef backdrop;
  uint8_t clickToStop;
  int32_t frameSpeed;
  int32_t depth;
  int32_t scrollX;
  int32_t scrollY;
  HostRef instance;
  OffscreenImage* backdropImage;
  Blitter* blitter;
  OffscreenImage* frameBuffer;
  OffscreenImage* tileBuffer;
  ScreenTarget* screen;
  int32_t tileOriginX;
  int32_t tileOriginY;
  uint8_t running;
  int32_t gridRows;
  int32_t gridColumns;
  uint8_t* gridCells;
  PtrArray sprites;
  KeyMap keyMap;
  CollisionSet* collisions;
  PtrArray imageCache;
  // Bookkeeping of the mends (engine.h lists them).
  uint8_t closed;       // the close hook has run
  uint32_t buildCount;  // RebuildBuffers calls so far
  int32_t loopDepth;    // Run and Update under way on this field
  int32_t methodDepth;  // Scroll and PaintTile methods under way on this field
};

struct ImageCacheEntry {
  HostRef picture;  // one use held for the entry's life
  OffscreenImage* image;
  int32_t useCount;
};

inline SpriteData* Sprite(void* slot) noexcept {
  return static_cast<SpriteData*>(slot);
}

}  // namespace reference
