// Composition passes 1 to 6 with sprites looked up by place (engine/compose_by_place.cpp), and
// the pieces of a restore that both ways of composing share.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

struct SpriteIndex;
struct GridBox;

// The passes for a frame buffer of width x height; false, having changed nothing, when there
// is no memory for the scratch (the plain passes must run).
bool ComposeByPlace(BlitfieldState* field, int64_t width, int64_t height) noexcept;

// Passes 1 to 6 as plain walks over the list (engine/compose.cpp): the reference, and what runs
// when ComposeByPlace cannot.
void ComposePlain(BlitfieldState* field, int64_t width, int64_t height) noexcept;

// The scratch shared by all compositions, with room for n sprites, or null without memory.
SpriteIndex* ComposeScratch(uint32_t n) noexcept;

// Whether RestoreBackground copies anything for the screen rectangle (sx, sy, w, h), and so
// marks its cells: there are buffers and a blitter, and the rectangle lies on the view or
// touches it from the left or above.
bool RestoresOnView(const BlitfieldState* field, int64_t sx, int64_t sy, int64_t w,
                    int64_t h) noexcept;

// Copies the background under the screen rectangle, clipped to the frame buffer, into the frame
// buffer. Requires what RestoresOnView looks for. Marks no cell.
void CopyBackground(BlitfieldState* field, int64_t sx, int64_t sy, int64_t w, int64_t h) noexcept;

// Pass 5 for the sprites whose drawn places (world rectangles) are boxes[list[0, count)], all
// of which RestoresOnView accepts: every frame-buffer pixel inside one of them becomes its
// background, each copied once when they overlap much (engine/compose_restore.cpp). Marks no
// cell.
void RestorePlaces(BlitfieldState* field, const GridBox* boxes, const uint32_t* list,
                   uint32_t count) noexcept;

}  // namespace blitfield
