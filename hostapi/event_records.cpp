// The events of Blitfield, in declaration order. The token words start at zero and are written
// by the host at registration.
#include "hostapi/event_records.h"

namespace blitfield::events {
namespace {

enum : int { kPaintTile, kNextFrame, kCollision };

RecordWord Text(const char* text) noexcept {
  return reinterpret_cast<RecordWord>(text);
}

RecordWord gEvents[kCount][zuno::event::kWords] = {
    {Text("PaintTile(g As Graphics, xpos As Integer, ypos as Integer)"), 0},
    {Text("NextFrame()"), 0},
    {Text("Collision(s1 as Sprite, s2 as Sprite)"), 0},
};

}  // namespace

const RecordWord* PaintTile() noexcept {
  return gEvents[kPaintTile];
}
const RecordWord* NextFrame() noexcept {
  return gEvents[kNextFrame];
}
const RecordWord* Collision() noexcept {
  return gEvents[kCollision];
}
RecordWord* List() noexcept {
  return gEvents[0];
}

}  // namespace blitfield::events
