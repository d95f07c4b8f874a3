// Input and program actions, through the thread's message queue as on Windows. A key posts
// WM_KEYDOWN / WM_KEYUP to the focus window (the newest open window, else the host's own) and
// sets the live key state at once; the keyboard state follows when the message is taken from the
// queue and dispatched. Program actions are posted to the host's window and run when the message
// is dispatched: by the plug-in's loop while it runs, or by DispatchPending.
#include <exception>
#include <string>
#include <utility>

#include "host/host_impl.h"

namespace zuno {
namespace {

// WM_KEYDOWN / WM_KEYUP lParam: repeat count 1; key-up messages also carry the previous-state and
// transition bits.
LPARAM KeyLParam(bool down) {
  return down ? LPARAM{1} : static_cast<LPARAM>(0xC0000001u);
}

void SetLiveKey(int vk, bool down) {
  StandinSetAsyncKey(vk, down ? TRUE : FALSE);
}

}  // namespace

void Host::Impl::PostAction(std::function<void()> action, bool hostOwn) {
  const intptr_t id = nextAction++;
  postedActions.emplace(id, PostedAction{std::move(action), hostOwn});
  PostMessageA(hostWindow, kActionMessage, 0, id);
}

void Host::Impl::RunPostedAction(intptr_t id) {
  const auto it = postedActions.find(id);
  if (it == postedActions.end()) return;
  std::function<void()> action = std::move(it->second.run);
  const bool hostOwn = it->second.hostOwn;
  postedActions.erase(it);
  if (!hostOwn && !MayNest()) return RefuseNested("a posted action");
  programDepth += hostOwn ? 0 : 1;
  // The action runs inside the plug-in's message dispatch: nothing may be thrown through it.
  const size_t outer = EnterProgram();
  try {
    if (action) action();
  } catch (const std::exception& e) {
    AddFault(FaultKind::kHandlerThrew, std::string("a posted action threw: ") + e.what());
  } catch (...) {
    AddFault(FaultKind::kHandlerThrew, "a posted action threw");
  }
  LeaveProgram(outer);
  if (!hostOwn) LeaveNested();
}

void Host::Impl::TakeKeyMessage(UINT message, WPARAM vk) {
  // The key state of the thread, as Windows keeps it for the messages a thread takes; only the
  // down bit changes here (the toggle bit is the stand-in's, or Windows').
  if (vk > 0xFF) return;
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  if (message == WM_KEYDOWN) {
    keys[vk] = static_cast<BYTE>(keys[vk] | 0x80);
  } else {
    keys[vk] = static_cast<BYTE>(keys[vk] & ~0x80);
  }
  SetKeyboardState(keys);
}

void Host::KeyDown(int vk) {
  SetLiveKey(vk, true);
  PostMessageA(impl_->FocusHwnd(), WM_KEYDOWN, static_cast<WPARAM>(vk), KeyLParam(true));
}

void Host::KeyUp(int vk) {
  SetLiveKey(vk, false);
  PostMessageA(impl_->FocusHwnd(), WM_KEYUP, static_cast<WPARAM>(vk), KeyLParam(false));
}

void Host::MouseButton(bool down) {
  SetLiveKey(VK_LBUTTON, down);
  PostMessageA(impl_->FocusHwnd(), down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? 1 : 0, 0);
}

void Host::PostAction(std::function<void()> action) {
  impl_->PostAction(std::move(action));
}

void Host::DispatchPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace zuno
