// The reference engine: a second, plain build of Sprite and Blitfield, used only to check the
// real engine. Every frame is the plain sequence of passes, every list a linear scan, every copy
// the generic pixel path; there are no indexes, packed tables, grids of sprites or fast paths.
// Two plug-ins that play one host program must show it the same trace.
//
// Mends. Where the plain algorithm would crash, leak, wrap or show a wrong picture, this engine
// does the sound thing the real one does. Each such place is marked "MEND(name)" with its
// reason, once:
//   closed field        a closed field makes nothing and its methods do nothing
//   holding the control Run, Update, Scroll, PaintTile and rebuilds from setters hold a use of
//                       the control while program code may run
//   nesting limit       Run/Update, and Scroll/PaintTile, nested more than 64 deep on a field
//                       do nothing, and so do builds nested more than 64 deep
//   wide arithmetic     positions, overlaps, visibility and cells are exact in 64 bits
//   16-bit arguments, exact phase, bounded tiling, no null to the host, wide screen position,
//   exact colours, no mask no pixels   (the images and copies)
//   clamped scroll, both axes first, far scroll, shifted base, nested scroll
//                       (scrolling and tile painting under re-entrant handlers)
//   lost tile buffer    a rebuild or close under a tile painting ends the outer painting
//   own tile picture    a nested tile painting draws on a picture of its own
//   adopt at open       sprites attached before the control opened get images at open
//   visible uncovered   a detach flags what the frame buffer shows (visible), not wasVisible
//   priority redraw     a new Priority redraws the sprite
//   imageless sprite    a sprite without an image is not on screen
//   re-cascade          sprites marked between frames drag along what now lies over them
//   screen bounds       no area, no copy; cells beyond the control copy nothing
//   frame interval      held in 0..2^31-1 ms; ticks compared by difference
//   collision pass      taking part needs an image on this field; B of group 0 is left out;
//                       no pass inside a pass; closing the field ends the pass
//   top priority        NewSprite at INT_MAX ties
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"
#include "reference/records.h"

namespace reference {

inline constexpr int32_t kTile = 64;
inline constexpr int32_t kCell = 128;
inline constexpr int32_t kNestingLimit = 64;

SpriteData* SpriteOf(HostRef instance) noexcept;
BlitfieldState* FieldOf(HostRef instance) noexcept;
inline SpriteData* SpriteAt(const BlitfieldState& f, uint32_t i) noexcept {
  return Sprite(f.sprites.items[i]);
}
inline bool HasBuffers(const BlitfieldState& f) noexcept {
  return f.frameBuffer != nullptr && f.tileBuffer != nullptr;
}

// sprite.cpp
void SetPicture(SpriteData& s, HostRef picture) noexcept;
void CloseSprite(SpriteData& s) noexcept;

// field.cpp
void RebuildBuffers(BlitfieldState& f) noexcept;

// sprite_list.cpp
void AttachSprite(BlitfieldState& f, SpriteData& s) noexcept;
void DetachSprite(BlitfieldState& f, SpriteData& s) noexcept;
void ReorderSprite(BlitfieldState& f, SpriteData& s) noexcept;
OffscreenImage* AcquireImage(BlitfieldState& f, HostRef picture) noexcept;
void ReleaseImage(BlitfieldState& f, HostRef picture) noexcept;
void ClearImageCache(BlitfieldState& f) noexcept;

// run_loop.cpp
void CheckBounds(BlitfieldState& f) noexcept;

// compose.cpp
void ComposeFrame(BlitfieldState& f) noexcept;
void RestoreBackground(BlitfieldState& f, SpriteData& s) noexcept;
void CopyBackground(BlitfieldState& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1) noexcept;
void MarkCells(BlitfieldState& f, int64_t x, int64_t y, int64_t w, int64_t h) noexcept;
void MarkForRedraw(BlitfieldState& f, SpriteData& s) noexcept;
bool OverlapsNow(const SpriteData& a, const SpriteData& b) noexcept;
bool OverlapsDrawn(const SpriteData& a, const SpriteData& b) noexcept;
void RedrawAll(BlitfieldState& f) noexcept;

// tiles.cpp: false when a handler rebuilt or closed the field under the painting.
bool PaintTiles(BlitfieldState& f, int64_t bx, int64_t by, int64_t w, int64_t h) noexcept;
bool PaintAllTiles(BlitfieldState& f) noexcept;
// paint_tile.cpp: one PaintTile event for tile (c, r) of the tile buffer.
bool PaintTileBlock(BlitfieldState& f, PaintTileHandlerFn handler, int64_t c, int64_t r) noexcept;

// keymap.cpp
void BuildKeyMap(BlitfieldState& f) noexcept;

}  // namespace reference
