// The frame loop: Run, Stop/Close, Update, and one frame (key map and NextFrame, the collision
// pass, composition).
#include "hostapi/event_records.h"
#include "hostapi/host_entries.h"
#include "platform/win32.h"
#include "plugin/published.h"
#include "reference/collisions.h"
#include "reference/engine.h"
#include "reference/offscreen_image.h"

namespace reference {
namespace {

namespace host = blitfield::host;
namespace events = blitfield::events;

// MEND(frame interval): a product beyond 32 bits is taken in 64 and held in 0..2^31-1 ms, so
// that the tick comparison by difference still works; 0 and below give a frame on every pass.
int32_t FrameInterval(int32_t frameSpeed) noexcept {
  const int64_t ms = int64_t{frameSpeed} * 100000 / 6000;
  return static_cast<int32_t>(ms < 0 ? 0 : (ms > INT32_MAX ? INT32_MAX : ms));
}

void FrameStep(BlitfieldState& f) noexcept {
  if (f.closed != 0) return;
  BuildKeyMap(f);
  const HostProc handler = host::GetEventInstance(f.instance, events::NextFrame());
  if (handler != nullptr) reinterpret_cast<NextFrameHandlerFn>(handler)(f.instance);
}

void CheckCollisions(BlitfieldState& f) noexcept {
  if (f.collisions == nullptr) return;
  const HostProc handler = host::GetEventInstance(f.instance, events::Collision());
  f.collisions->Check(reinterpret_cast<CollisionHandlerFn>(handler));
}

// MEND(closed field): a handler that closed the field ends the frame there; one that left it
// without buffers skips the drawing.
void PerformFrame(BlitfieldState& f) noexcept {
  FrameStep(f);
  if (f.closed != 0) return;
  CheckCollisions(f);
  if (f.closed != 0 || !HasBuffers(f)) return;
  ComposeFrame(f);
}

void Loop(BlitfieldState& f) noexcept {
  const int32_t frameInterval = FrameInterval(f.frameSpeed);
  DWORD nextFrameTime = 0;
  bool first = true;
  do {
    const DWORD now = GetTickCount();
    // MEND(frame interval): compared by difference, so no frame comes early when ticks wrap.
    if (first || static_cast<int32_t>(now - nextFrameTime) >= 0) {
      first = false;
      nextFrameTime = now + static_cast<DWORD>(frameInterval);
      PerformFrame(f);
    }
    MSG msg{};
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (f.clickToStop != 0 && (static_cast<uint16_t>(GetAsyncKeyState(VK_LBUTTON)) & 0x8000u)) {
      f.running = 0;
    }
  } while (f.running != 0);
}

}  // namespace

void CheckBounds(BlitfieldState& f) noexcept {
  HostRect r{};
  host::GetControlBounds(f.instance, &r);
  const OffscreenImage* frame = f.frameBuffer;
  if (frame != nullptr && frame->width == static_cast<int16_t>(int32_t{r.right} - r.left) &&
      frame->height == static_cast<int16_t>(int32_t{r.bottom} - r.top)) {
    return;
  }
  RebuildBuffers(f);
}

}  // namespace reference

using reference::BlitfieldState;
namespace host = blitfield::host;

extern "C" {

void ZUNO_CALL BlitfieldRunMethod(HostRef instance) noexcept {
  BlitfieldState* f = reference::FieldOf(instance);
  if (f == nullptr || f->closed != 0) return;
  // MEND(nesting limit): Run and Update nested more than 64 deep on one field do nothing.
  if (f->loopDepth >= reference::kNestingLimit) return;
  // MEND(holding the control): closing the window inside the loop drops the window's use.
  host::ZUNOLockObject(instance);
  f->loopDepth += 1;
  reference::CheckBounds(*f);
  if (f->closed == 0 && f->running == 0) {
    f->running = 1;
    reference::Loop(*f);
  }
  f->loopDepth -= 1;
  host::ZUNOUnlockObject(instance);
}

void ZUNO_CALL BlitfieldStopMethod(HostRef instance) noexcept {
  if (BlitfieldState* f = reference::FieldOf(instance)) f->running = 0;
}

void ZUNO_CALL BlitfieldUpdateMethod(HostRef instance) noexcept {
  BlitfieldState* f = reference::FieldOf(instance);
  if (f == nullptr || f->closed != 0) return;
  if (f->loopDepth >= reference::kNestingLimit) return;
  host::ZUNOLockObject(instance);
  f->loopDepth += 1;
  reference::CheckBounds(*f);
  if (f->closed == 0) reference::PerformFrame(*f);
  f->loopDepth -= 1;
  host::ZUNOUnlockObject(instance);
}

}  // extern "C"
