// The declaration records of Sprite and Blitfield, handed to the host at registration. The host
// writes dataOffset and each event's token into them; the library reads those words back.
#pragma once

#include "hostapi/host_interface.h"

namespace blitfield::records {

RecordWord* SpriteClass() noexcept;       // ClassRecord, class_record::kWords words
RecordWord* BlitfieldControl() noexcept;  // ControlRecord, control_record::kWords words

}  // namespace blitfield::records
