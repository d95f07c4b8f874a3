// The frame loop: Run, Stop/Close, Update, and the steps of one frame (key map and NextFrame,
// the collision pass, composition).
//
// Program code runs inside every frame (event handlers) and inside every message the loop
// dispatches, and it may do anything: stop the loop, run another frame, change Depth so that a
// build fails, or close the field's window. So Run and Update hold a use of the control while
// they work, and after each step they look again whether the field is still open and still has
// the buffers the next step needs.
//
// Tick counts wrap at 2^32 (about every 49.7 days); the loop compares them by their difference,
// so no frame comes early when the count wraps.
#include "engine/run_loop.h"

#include <algorithm>
#include <cstdint>

#include "engine/blitfield.h"
#include "engine/collisions.h"
#include "engine/compose.h"
#include "engine/keymap.h"
#include "engine/nesting.h"
#include "engine/rebuild_buffers.h"
#include "gfx/offscreen_image.h"
#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"
#include "platform/win32.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

namespace blitfield {

namespace {

// FrameSpeed in 60ths of a second as milliseconds, truncated toward zero. Speeds whose product
// with 100000 does not fit 32 bits are taken in 64 bits and held below 2^31 ms, so that the
// wrapping tick comparison still works; zero and negative speeds give a frame on every pass.
int32_t FrameInterval(int32_t frameSpeed) noexcept {
  const int64_t ms = int64_t{frameSpeed} * 100000 / 6000;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
}

// The width or height a build would give the frame buffer: the control's, as 16 bits.
int32_t Extent(int16_t low, int16_t high) noexcept {
  return static_cast<int16_t>(int32_t{high} - low);
}

bool LeftButtonDown() noexcept {
  return (static_cast<uint16_t>(GetAsyncKeyState(VK_LBUTTON)) & 0x8000u) != 0;
}

// Hands at most one pending message of the thread to its window.
void DispatchOneMessage() noexcept {
  MSG msg{};
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// FrameStep, the collision pass and composition. A handler that closed the field ends the frame
// there; one that left the field without buffers skips composition.
void PerformFrame(BlitfieldState* field) noexcept {
  FrameStep(field);
  if (!IsLive(field)) return;
  CheckCollisions(field);
  if (!IsLive(field) || !HasBuffers(field)) return;
  ComposeFrame(field);
}

// The loop proper; returns when `running` is cleared.
void Loop(BlitfieldState* field) noexcept {
  const int32_t frameInterval = FrameInterval(field->frameSpeed);
  DWORD nextFrameTime = 0;
  bool firstFrame = true;
  do {
    const DWORD now = GetTickCount();
    if (firstFrame || static_cast<int32_t>(now - nextFrameTime) >= 0) {
      firstFrame = false;
      nextFrameTime = now + static_cast<DWORD>(frameInterval);
      PerformFrame(field);
    }
    DispatchOneMessage();
    if (field->clickToStop != 0 && LeftButtonDown()) field->running = 0;
  } while (field->running != 0);
}

}  // namespace

void FrameStep(BlitfieldState* field) noexcept {
  if (field == nullptr || !IsLive(field)) return;
  BuildKeyMap(field);
  const HostProc handler = host::GetEventInstance(field->instance, events::NextFrame());
  if (handler != nullptr) reinterpret_cast<NextFrameHandlerFn>(handler)(field->instance);
}

void CheckBounds(BlitfieldState* field) noexcept {
  if (field == nullptr) return;
  HostRect r{};
  host::GetControlBounds(field->instance, &r);
  const OffscreenImage* frame = field->frameBuffer;
  if (frame != nullptr && frame->width == Extent(r.left, r.right) &&
      frame->height == Extent(r.top, r.bottom)) {
    return;
  }
  RebuildBuffers(field);
}

void CheckCollisions(BlitfieldState* field) noexcept {
  if (field == nullptr || field->collisions == nullptr) return;
  const HostProc handler = host::GetEventInstance(field->instance, events::Collision());
  field->collisions->Check(reinterpret_cast<CollisionHandlerFn>(handler));
}

}  // namespace blitfield

using blitfield::BlitfieldState;

extern "C" {

void ZUNO_CALL BlitfieldRunMethod(HostRef instance) noexcept {
  BlitfieldState* field = blitfield::BlitfieldStateOf(instance);
  if (field == nullptr || !blitfield::IsLive(field)) return;
  if (!blitfield::EnterNested(field->frameDepth)) return;
  // Closing the window from inside the loop drops the window's use of the control; this use
  // keeps the record in place until the loop has let go of it.
  blitfield::host::ZUNOLockObject(instance);
  blitfield::CheckBounds(field);
  if (blitfield::IsLive(field) && field->running == 0) {
    field->running = 1;
    blitfield::Loop(field);
  }
  blitfield::LeaveNested(field->frameDepth);
  blitfield::host::ZUNOUnlockObject(instance);
}

void ZUNO_CALL BlitfieldStopMethod(HostRef instance) noexcept {
  BlitfieldState* field = blitfield::BlitfieldStateOf(instance);
  if (field != nullptr) field->running = 0;
}

void ZUNO_CALL BlitfieldUpdateMethod(HostRef instance) noexcept {
  BlitfieldState* field = blitfield::BlitfieldStateOf(instance);
  if (field == nullptr || !blitfield::IsLive(field)) return;
  if (!blitfield::EnterNested(field->frameDepth)) return;
  blitfield::host::ZUNOLockObject(instance);
  blitfield::CheckBounds(field);
  if (blitfield::IsLive(field)) blitfield::PerformFrame(field);
  blitfield::LeaveNested(field->frameDepth);
  blitfield::host::ZUNOUnlockObject(instance);
}

}  // extern "C"
