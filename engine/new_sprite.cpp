// The field's methods that take sprites in: NewSprite makes one on the field, Attach moves one
// there. They stand above the list and the sprite's picture, which both use.
#include <cstdint>
#include <limits>

#include "engine/blitfield.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "hostapi/host_entries.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

using blitfield::BlitfieldState;
using blitfield::SpriteData;

extern "C" {

HostRef ZUNO_CALL BlitfieldNewSpriteMethod(HostRef instance, HostRef image, int32_t x,
                                           int32_t y) noexcept {
  BlitfieldState* field = blitfield::BlitfieldStateOf(instance);
  if (field == nullptr || !blitfield::IsLive(field)) return nullptr;
  const HostRef made = blitfield::host::PluginNewInstance("Sprite");
  if (made == nullptr) return nullptr;
  SpriteData* sprite = blitfield::SpriteDataOf(made);
  if (sprite == nullptr) return made;
  sprite->x = x;
  sprite->y = y;
  if (field->sprites.count > 0) {
    // Above every other sprite; at the top priority it ties with the last and is drawn after it.
    const int32_t top = blitfield::SpriteAt(field, field->sprites.count - 1)->priority;
    sprite->priority = top == std::numeric_limits<int32_t>::max() ? top : top + 1;
  }
  blitfield::AttachSprite(field, sprite);
  blitfield::SetPicture(sprite, image);
  return made;
}

void ZUNO_CALL BlitfieldAttachMethod(HostRef instance, HostRef sprite) noexcept {
  if (sprite == nullptr) return;
  blitfield::AttachSprite(blitfield::BlitfieldStateOf(instance), blitfield::SpriteDataOf(sprite));
}

}  // extern "C"
