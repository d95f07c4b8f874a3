// The three EventRecords of Blitfield. They name events when the engine asks the host for a
// handler; the host writes each record's token word at registration.
#pragma once

#include "hostapi/host_interface.h"

namespace blitfield::events {

// Each is the address of a two-word EventRecord: declaration text, token.
const RecordWord* PaintTile() noexcept;
const RecordWord* NextFrame() noexcept;
const RecordWord* Collision() noexcept;

// The three records as one list, in declaration order, for the ControlRecord.
RecordWord* List() noexcept;
inline constexpr int kCount = 3;

}  // namespace blitfield::events
