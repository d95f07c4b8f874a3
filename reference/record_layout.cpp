// The record layout the declaration records carry: this engine's SpriteData and
// BlitfieldState.
#include "plugin/record_layout.h"

#include <cstddef>

#include "reference/records.h"

namespace blitfield::records {

// Values match RecordLayout's members by position alone, so entries must keep that order; two
// swapped offsets could still compile. The sizes and offsets follow any change to the records on
// rebuild, and extern gives the const external linkage.
extern const RecordLayout kRecordLayout = {
    sizeof(reference::SpriteData),
    offsetof(reference::SpriteData, x),
    offsetof(reference::SpriteData, y),
    offsetof(reference::SpriteData, priority),
    offsetof(reference::SpriteData, group),
    offsetof(reference::SpriteData, picture),
    sizeof(reference::BlitfieldState),
    offsetof(reference::BlitfieldState, backdrop),
    offsetof(reference::BlitfieldState, clickToStop),
    offsetof(reference::BlitfieldState, frameSpeed),
    offsetof(reference::BlitfieldState, depth),
    offsetof(reference::BlitfieldState, scrollX),
    offsetof(reference::BlitfieldState, scrollY),
};

}  // namespace blitfield::records
