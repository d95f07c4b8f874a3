// The record layout the declaration records carry: this engine's SpriteData and
// BlitfieldState.
#include "plugin/record_layout.h"

#include <cstddef>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"

namespace blitfield::records {

// The values are matched to RecordLayout's members by position, so their order must follow its
// declaration. The `extern` gives the constant external linkage, which a namespace-scope const
// lacks by default.
extern const RecordLayout kRecordLayout = {
    sizeof(SpriteData),
    offsetof(SpriteData, x),
    offsetof(SpriteData, y),
    offsetof(SpriteData, priority),
    offsetof(SpriteData, group),
    offsetof(SpriteData, picture),
    sizeof(BlitfieldState),
    offsetof(BlitfieldState, backdrop),
    offsetof(BlitfieldState, clickToStop),
    offsetof(BlitfieldState, frameSpeed),
    offsetof(BlitfieldState, depth),
    offsetof(BlitfieldState, scrollX),
    offsetof(BlitfieldState, scrollY),
};

#if defined(_WIN32) && !defined(_WIN64)
// _WIN32 is defined for 64-bit Windows too, hence the second test.
static_assert(sizeof(RecordWord) == 4);
#endif

}  // namespace blitfield::records
