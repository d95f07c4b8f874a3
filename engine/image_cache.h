// The field's image cache: one masked offscreen image per picture reference, shared by every
// attached sprite of the field that shows that picture, and counted per sprite.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"
#include "hostapi/host_interface.h"

namespace blitfield {

struct ImageCacheEntry {
  HostRef picture;        // one use held for the entry's whole life
  OffscreenImage* image;  // made at the field's depth of the moment; null when that failed
  int32_t useCount;       // one per attached sprite using the entry; at least 1
};

// The image of `picture` (null for a null picture): the cached one with one more use, or a new
// masked image at the field's depth. Null also when it cannot be made; the entry still counts.
OffscreenImage* AcquireImage(BlitfieldState* field, HostRef picture) noexcept;

// Drops one use of `picture`'s entry; the last use destroys the image and unlocks the picture.
// A picture that is not cached is ignored.
void ReleaseImage(BlitfieldState* field, HostRef picture) noexcept;

// Destroys every entry, whatever its count, from the last to the first (used by the close hook).
void ClearImageCache(BlitfieldState* field) noexcept;

}  // namespace blitfield
