// Frame composition: per-sprite change detection, background restores, the overlap cascade,
// drawing back to front, and the full redraw that answers the host's redraw request.
//
// Positions are world coordinates; screen = world - scroll. Overlap tests compute in 64 bits,
// so they give the 16-bit results wherever the values fit in 16 bits and stay correct beyond.
#pragma once

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield {

// One composition and screen update; requires field->frameBuffer.
void ComposeFrame(BlitfieldState* field) noexcept;

// Draws one sprite (when visible and it has an image) and records its drawn rectangle.
void DrawSprite(BlitfieldState* field, SpriteData* sprite) noexcept;

// Copies the background under the sprite's drawn rectangle back into the frame buffer and marks
// its cells, when that rectangle lies on the view.
void RestoreBackground(BlitfieldState* field, SpriteData* sprite) noexcept;

// Marks `sprite` for drawing and, depth first, every visible unmarked sprite of higher priority
// whose current rectangle overlaps it.
void MarkForRedraw(BlitfieldState* field, SpriteData* sprite) noexcept;

// Current rectangles (x, y, image size); false when either sprite has no image. Shared edges
// do not overlap.
bool OverlapsNow(const SpriteData* a, const SpriteData* b) noexcept;
// Drawn rectangles (drawnX, drawnY, drawnWidth, drawnHeight).
bool OverlapsDrawn(const SpriteData* a, const SpriteData* b) noexcept;

// CheckBounds, a build when there is still no frame buffer, then the whole frame buffer to the
// screen.
void RedrawAll(BlitfieldState* field) noexcept;

}  // namespace blitfield
