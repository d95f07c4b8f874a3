// ComposeFrame: passes 1 to 6 by place, or plain when there is no memory for that, then
// pass 7, the screen update.
//
//   1. visibility and change     4. redraw decision (the overlap cascade)
//   2. erase decision            5. restore the places sprites leave
//   3. uncovering                6. draw, back to front
//                                7. screen update (engine/screen_update.cpp)
//
// The plain passes (engine/compose_plain.cpp) are the reference; the passes by place
// (engine/compose_by_place.cpp) leave every flag, pixel and marked cell as they do.
#include "engine/compose.h"

#include <cstdint>

#include "engine/compose_by_place.h"
#include "engine/compose_plain.h"
#include "engine/dirty_grid.h"
#include "engine/tiles_shown.h"
#include "gfx/offscreen_image.h"

namespace blitfield {

void ComposeFrame(BlitfieldState* field) noexcept {
  if (field == nullptr || field->frameBuffer == nullptr) return;
  const int64_t width = field->frameBuffer->width;
  const int64_t height = field->frameBuffer->height;
  CheckTilesShown(field);
  if (!ComposeByPlace(field, width, height)) ComposePlain(field, width, height);
  UpdateScreen(field);
}

}  // namespace blitfield
