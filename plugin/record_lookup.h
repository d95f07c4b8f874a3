// The library's record inside an instance of its own classes: instance + dataOffset, the offset
// the host wrote into the class's declaration record. The untyped forms serve any engine; the
// typed ones are this engine's records. A null instance has no record.
#pragma once

#include "hostapi/host_interface.h"

namespace blitfield {

struct SpriteData;
struct BlitfieldState;

void* SpriteRecordOf(HostRef instance) noexcept;
void* FieldRecordOf(HostRef instance) noexcept;
inline SpriteData* SpriteDataOf(HostRef instance) noexcept {
  return static_cast<SpriteData*>(SpriteRecordOf(instance));
}
inline BlitfieldState* BlitfieldStateOf(HostRef instance) noexcept {
  return static_cast<BlitfieldState*>(FieldRecordOf(instance));
}

}  // namespace blitfield
