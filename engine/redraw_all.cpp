// RedrawAll: the answer to the host's redraw request. It composes nothing and leaves the dirty
// cells as they are; it only puts the whole frame buffer back on the screen.
#include "engine/redraw_all.h"

#include "engine/blitfield.h"
#include "engine/rebuild_buffers.h"
#include "engine/run_loop.h"
#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "gfx/screen_target.h"

namespace blitfield {

void RedrawAll(BlitfieldState* field) noexcept {
  if (field == nullptr) return;
  CheckBounds(field);
  if (field->frameBuffer == nullptr) RebuildBuffers(field);
  // The builds run PaintTile handlers, which may have closed the field: read everything anew.
  const OffscreenImage* frame = field->frameBuffer;
  const ScreenTarget* screen = field->screen;
  if (frame == nullptr || screen == nullptr || field->blitter == nullptr) return;
  if (screen->width <= 0 || screen->height <= 0) return;
  field->blitter->CopyToScreen(frame, 0, 0, screen->width, screen->height, screen, 0, 0);
}

}  // namespace blitfield
