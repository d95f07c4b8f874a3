// BlitfieldState: the library's record inside every Blitfield control. The host reads and
// writes the first six fields itself at the offsets the property records carry, so their order
// and widths are fixed; on a 32-bit target the record is exactly 140 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ptr_array.h"
#include "hostapi/host_interface.h"

namespace blitfield {

class OffscreenImage;
class Blitter;
class ScreenTarget;
class CollisionSet;

// 256 bits, one per host key code: bit (c & 7) of byte (c >> 3).
struct KeyMap {
  uint8_t bits[32];
};

struct BlitfieldState {
  HostRef backdrop;     // property Backdrop; one use held while set
  uint8_t clickToStop;  // properties ClickToStop and ClickToClose
  uint8_t tilesShown;   // 1: the frame buffer shows the tile buffer where no sprite is drawn
  int32_t frameSpeed;   // property FrameSpeed: frame interval in 60ths of a second
  int32_t depth;        // property Depth: 0, 8, 16 or 32
  int32_t scrollX;      // property ScrollX: world x of the view's left edge
  int32_t scrollY;      // property ScrollY: world y of the view's top edge
  HostRef instance;     // the control instance; no use held
  OffscreenImage* backdropImage;
  Blitter* blitter;
  OffscreenImage* frameBuffer;
  OffscreenImage* tileBuffer;
  ScreenTarget* screen;
  int32_t tileOriginX;  // x inside tileBuffer of the view's left edge
  int32_t tileOriginY;
  uint8_t running;     // 1 while Run loops
  uint8_t closed;      // 1 once the close hook has run: nothing is made any more
  uint8_t frameDepth;  // Run and Update calls under way (engine/nesting.h)
  uint8_t tileDepth;   // Scroll and PaintTile method calls under way
  int32_t gridRows;
  int32_t gridColumns;
  uint8_t* gridCells;  // gridRows x gridColumns, row by row; 1 = copy to the screen
  PtrArray sprites;    // attached SpriteData in drawing order
  KeyMap keyMap;
  CollisionSet* collisions;  // only when the program handles Collision
  PtrArray imageCache;       // ImageCacheEntry pointers
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(BlitfieldState) == 140);
static_assert(offsetof(BlitfieldState, backdrop) == 0);
static_assert(offsetof(BlitfieldState, clickToStop) == 4);
static_assert(offsetof(BlitfieldState, frameSpeed) == 8);
static_assert(offsetof(BlitfieldState, depth) == 12);
static_assert(offsetof(BlitfieldState, scrollX) == 16);
static_assert(offsetof(BlitfieldState, scrollY) == 20);
#endif

}  // namespace blitfield
