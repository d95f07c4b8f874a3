// Frame composition and the dirty grid: the seven passes of ComposeFrame, drawing one sprite,
// restoring the background under one, the overlap cascade, marking cells, the screen update and
// the full redraw. MEND(wide arithmetic): every position and sum is exact in 64 bits.
#include <cstring>

#include "hostapi/host_entries.h"
#include "reference/arithmetic.h"
#include "reference/engine.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;

// The left and top edges count as on screen, the right and bottom ones do not: with w = 32, sx =
// -32 passes, while sx = width fails.
bool OnScreen(int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t width,
              int64_t height) noexcept {
  return sx < width && sx + w >= 0 && sy < height && sy + h >= 0;
}

// Strict on all four sides, so rectangles that only share an edge, such as 0..10 and 10..20, do
// not overlap.
bool Overlap(int64_t aLeft, int64_t aTop, int64_t aRight, int64_t aBottom, int64_t bLeft,
             int64_t bTop, int64_t bRight, int64_t bBottom) noexcept {
  return aRight > bLeft && bRight > aLeft && aBottom > bTop && bBottom > aTop;
}

// An image-less sprite returns before its drawn rectangle is touched, so the record of where it
// last stood survives.
void DrawSprite(BlitfieldState& f, SpriteData& s) noexcept {
  const OffscreenImage* image = s.image;
  if (image == nullptr) return;
  const int64_t sx = int64_t{s.x} - f.scrollX, sy = int64_t{s.y} - f.scrollY;
  if (s.visible != 0) {
    OffscreenImage* frame = f.frameBuffer;
    if (frame != nullptr &&
        OnScreen(sx, sy, image->width, image->height, frame->width, frame->height)) {
      Copy(image, 0, 0, image->width, image->height, frame, static_cast<int32_t>(sx),
           static_cast<int32_t>(sy));
    }
    MarkCells(f, sx, sy, image->width, image->height);
  }
  // The place is kept in world coordinates, without the scroll, so scrolling alone does not make
  // FindChanges see a move. It is recorded even when nothing was visible to copy.
  s.drawnX = s.x;
  s.drawnY = s.y;
  s.drawnWidth = image->width;
  s.drawnHeight = image->height;
  s.changed = 0;
}

// Pass 1. MEND(imageless sprite): a sprite without an image is not on screen, so the place of
// its last image is restored once, not in every frame.
void FindChanges(BlitfieldState& f, int64_t width, int64_t height) noexcept {
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    // Saved before visible is recomputed: the later passes need to know both whether the last
    // frame showed the sprite and whether this one will.
    s.wasVisible = s.visible;
    if (s.image == nullptr) {
      s.visible = 0;
      continue;
    }
    const int64_t w = s.image->width, h = s.image->height;
    s.visible =
        OnScreen(int64_t{s.x} - f.scrollX, int64_t{s.y} - f.scrollY, w, h, width, height) ? 1 : 0;
    // A sprite drawn at (10, 10) and now at (12, 10) becomes changed. A flag that is already set
    // stays set until DrawSprite clears it.
    if (s.changed == 0 &&
        (s.x != s.drawnX || s.y != s.drawnY || w != s.drawnWidth || h != s.drawnHeight)) {
      s.changed = 1;
    }
  }
}

// Only a sprite that the last frame showed has pixels to remove. This runs before FindUncovered,
// which starts from the erase flags, so sprites flagged there are redrawn in place without being
// erased themselves.
void DecideErase(BlitfieldState& f) noexcept {
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    if (s.changed != 0 && s.wasVisible != 0 && s.erase == 0) s.erase = 1;
  }
}

// Restoring the background under an erased sprite also wipes the parts of unmoved sprites that
// share its old rectangle. They are found by their drawn places, since those are what the frame
// buffer holds, and flagged changed so that DecideRedraw draws them again.
void FindUncovered(BlitfieldState& f) noexcept {
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    const SpriteData& s = *SpriteAt(f, i);
    if (s.erase == 0) continue;
    for (uint32_t j = 0; j < f.sprites.count; ++j) {
      SpriteData& t = *SpriteAt(f, j);
      if (t.wasVisible != 0 && t.erase == 0 && OverlapsDrawn(s, t)) t.changed = 1;
    }
  }
}

// The cascade from s over every sprite of higher priority that now lies over it.
void DragAlong(BlitfieldState& f, const SpriteData& s) noexcept {
  // Recurses through MarkForRedraw. With priorities 1, 2 and 3 stacked in a chain, marking 1 marks
  // 2, which marks 3 even if 3 does not touch 1. It ends because the priority rises strictly at
  // each step and marked sprites are skipped.
  const int32_t p = s.priority;
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& t = *SpriteAt(f, i);
    if (t.visible != 0 && t.priority > p && t.marked == 0 && OverlapsNow(s, t)) {
      MarkForRedraw(f, t);
    }
  }
}

void DecideRedraw(BlitfieldState& f) noexcept {
  // MEND(re-cascade): sprites marked since the last composition (a scroll, a repainted tile)
  // may have moved since; what now lies over them is drawn over them again.
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    const SpriteData& s = *SpriteAt(f, i);
    // The loop below skips sprites that are already marked, so their cascade has to start here.
    if (s.marked != 0 && s.visible != 0) DragAlong(f, s);
  }
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    // Three reasons to draw: the sprite has just come into view, its old place is being erased, or
    // it was changed, which includes being uncovered by a neighbour.
    if (s.visible != 0 && s.marked == 0 && (s.wasVisible == 0 || s.erase != 0 || s.changed != 0)) {
      MarkForRedraw(f, s);
    }
  }
}

// All old places are restored before DrawMarked draws anything; mixing the two would let a later
// restore wipe a sprite just drawn. It must also come first because DrawSprite overwrites the
// drawn rectangle used here.
void RestoreErased(BlitfieldState& f) noexcept {
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    if (s.erase != 0) {
      RestoreBackground(f, s);
      s.erase = 0;
    }
  }
}

// Draws in list order, so a later sprite covers an earlier one where they overlap.
void DrawMarked(BlitfieldState& f) noexcept {
  for (uint32_t i = 0; i < f.sprites.count; ++i) {
    SpriteData& s = *SpriteAt(f, i);
    if (s.marked != 0) {
      DrawSprite(f, s);
      s.marked = 0;
    }
  }
}

// MEND(screen bounds): without an area to show nothing is copied and the cells stay dirty; a
// cell beyond a control that shrank since the build copies nothing.
void UpdateScreen(BlitfieldState& f) noexcept {
  if (f.frameBuffer == nullptr || f.blitter == nullptr) return;
  HostRect r{};
  host::GetControlBounds(f.instance, &r);
  const int32_t width = int32_t{r.right} - r.left, height = int32_t{r.bottom} - r.top;
  if (width <= 0 || height <= 0) return;
  const int64_t cells = int64_t{f.gridRows} * f.gridColumns;
  // Stays true when there is no grid, so the whole area is then copied in every frame.
  bool allDirty = true;
  for (int64_t i = 0; f.gridCells != nullptr && i < cells; ++i) {
    if (f.gridCells[i] == 0) {
      allDirty = false;
      break;
    }
  }
  if (allDirty) {
    CopyToScreen(f.frameBuffer, 0, 0, width, height, f.screen, 0, 0);
    if (f.gridCells != nullptr) std::memset(f.gridCells, 0, static_cast<size_t>(cells));
    return;
  }
  for (int32_t row = 0; row < f.gridRows; ++row) {
    for (int32_t col = 0; col < f.gridColumns; ++col) {
      uint8_t& cell = f.gridCells[int64_t{row} * f.gridColumns + col];
      if (cell == 0) continue;
      const int32_t x = kCell * col, y = kCell * row;
      // The last column and row are trimmed to the control: at width 300, column 2 starts at 256
      // and copies 44 pixels. At width 200 the same column gives -56 and is skipped, yet its cell
      // is still cleared.
      const int32_t cw = width - x < kCell ? width - x : kCell;
      const int32_t ch = height - y < kCell ? height - y : kCell;
      if (cw > 0 && ch > 0) CopyToScreen(f.frameBuffer, x, y, cw, ch, f.screen, x, y);
      cell = 0;
    }
  }
}

}  // namespace

bool OverlapsNow(const SpriteData& a, const SpriteData& b) noexcept {
  if (a.image == nullptr || b.image == nullptr) return false;
  return Overlap(a.x, a.y, int64_t{a.x} + a.image->width, int64_t{a.y} + a.image->height, b.x, b.y,
                 int64_t{b.x} + b.image->width, int64_t{b.y} + b.image->height);
}

// Needs no image, because the size was recorded at drawing time; a sprite that has since lost its
// image can still uncover others.
bool OverlapsDrawn(const SpriteData& a, const SpriteData& b) noexcept {
  return Overlap(a.drawnX, a.drawnY, int64_t{a.drawnX} + a.drawnWidth,
                 int64_t{a.drawnY} + a.drawnHeight, b.drawnX, b.drawnY,
                 int64_t{b.drawnX} + b.drawnWidth, int64_t{b.drawnY} + b.drawnHeight);
}

// Takes frame-buffer coordinates, so callers subtract the scroll first.
void MarkCells(BlitfieldState& f, int64_t x, int64_t y, int64_t w, int64_t h) noexcept {
  if (f.gridCells == nullptr) return;
  if (x + w <= 0 || y + h <= 0) return;
  // The end cell is taken from x + w itself, so a rectangle from 0 to 128 also marks column 1, at
  // worst one cell too many. Floor division puts x = -10 in column -1, which is then clamped to 0.
  int64_t c0 = FloorDiv(x, kCell), c1 = FloorDiv(x + w, kCell);
  int64_t r0 = FloorDiv(y, kCell), r1 = FloorDiv(y + h, kCell);
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  // Clamping keeps the index inside the grid; a rectangle wholly beyond it leaves c0 above c1 and
  // marks nothing.
  if (c1 > f.gridColumns - 1) c1 = f.gridColumns - 1;
  if (r1 > f.gridRows - 1) r1 = f.gridRows - 1;
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) f.gridCells[r * f.gridColumns + c] = 1;
  }
}

void MarkForRedraw(BlitfieldState& f, SpriteData& s) noexcept {
  s.marked = 1;
  DragAlong(f, s);
}

// Frame-buffer pixels x0 <= x < x1, y0 <= y < y1, clipped to it, from the background.
void CopyBackground(BlitfieldState& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1) noexcept {
  OffscreenImage* frame = f.frameBuffer;
  if (frame == nullptr || f.tileBuffer == nullptr) return;
  // Clipped before the tile origin is added, so source and destination shift together: x0 = -10,
  // x1 = 30 with an origin of 5 copies 30 pixels from 5 to 0.
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > frame->width) x1 = frame->width;
  if (y1 > frame->height) y1 = frame->height;
  if (x0 >= x1 || y0 >= y1) return;
  Copy(f.tileBuffer, static_cast<int32_t>(x0 + f.tileOriginX),
       static_cast<int32_t>(y0 + f.tileOriginY), static_cast<int32_t>(x1 - x0),
       static_cast<int32_t>(y1 - y0), frame, static_cast<int32_t>(x0), static_cast<int32_t>(y0));
}

void RestoreBackground(BlitfieldState& f, SpriteData& s) noexcept {
  const OffscreenImage* frame = f.frameBuffer;
  if (frame == nullptr || f.tileBuffer == nullptr || f.blitter == nullptr) return;
  // Subtracts the current scroll from the place last drawn, so it relies on the frame buffer's
  // picture having moved along with the scroll.
  const int64_t sx = int64_t{s.drawnX} - f.scrollX, sy = int64_t{s.drawnY} - f.scrollY;
  const int64_t w = s.drawnWidth, h = s.drawnHeight;
  if (sx >= frame->width || sx + w < 0 || sy >= frame->height || sy + h < 0) return;
  CopyBackground(f, sx, sy, sx + w, sy + h);
  MarkCells(f, sx, sy, w, h);
}

// The first four passes only set flags; pixels change from RestoreErased on. Each pass reads flags
// left by earlier ones, so the order is fixed.
void ComposeFrame(BlitfieldState& f) noexcept {
  if (f.frameBuffer == nullptr) return;
  const int64_t width = f.frameBuffer->width, height = f.frameBuffer->height;
  FindChanges(f, width, height);
  DecideErase(f);
  FindUncovered(f);
  DecideRedraw(f);
  RestoreErased(f);
  DrawMarked(f);
  UpdateScreen(f);
}

void RedrawAll(BlitfieldState& f) noexcept {
  CheckBounds(f);
  if (f.frameBuffer == nullptr) RebuildBuffers(f);
  // Fetched only after the calls above, which may replace the buffers.
  const OffscreenImage* frame = f.frameBuffer;
  const ScreenTarget* screen = f.screen;
  if (frame == nullptr || screen == nullptr || f.blitter == nullptr) return;
  if (screen->width <= 0 || screen->height <= 0) return;
  // Shows the frame buffer as it stands, without composing, and leaves the dirty cells set for the
  // next UpdateScreen.
  CopyToScreen(frame, 0, 0, screen->width, screen->height, screen, 0, 0);
}

}  // namespace reference
