// The message queue of the one UI thread: PostMessageA appends, PeekMessageA takes the oldest
// message that passes its window and range filters, DispatchMessageA hands a message to its
// window's procedure. Input messages change the keyboard state when they are removed, not when
// they are posted.
//
// Limits: only posted messages exist (no sent messages, no generated WM_PAINT or WM_TIMER);
// MSG.pt is always (0, 0); the PM_QS_* filters and PM_NOYIELD are ignored; TranslateMessage
// knows the US layout alone (platform/key_characters.h) and posts no dead-key messages;
// DispatchMessageA does not call a timer procedure carried by WM_TIMER.
#include "platform/message_queue.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/handle_table.h"
#include "platform/key_characters.h"
#include "platform/keyboard_state.h"
#include "platform/window_table.h"

namespace standin {
namespace {

// Windows refuses to post beyond this many messages per queue.
constexpr size_t kMaxPosted = 10000;

using Queue = std::vector<MSG>;

Queue& Messages() noexcept {
  return Immortal<Queue>();
}

// hwnd -1 in PeekMessageA: thread messages only.
HWND ThreadOnly() noexcept {
  return reinterpret_cast<HWND>(~uintptr_t{0});
}

// A posted WM_QUIT is filtered like any other message.
bool InRange(UINT message, UINT first, UINT last) noexcept {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& msg, HWND hwnd, UINT first, UINT last) noexcept {
  if (hwnd == ThreadOnly()) {
    if (msg.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && msg.hwnd != hwnd) {
    return false;
  }
  return InRange(msg.message, first, last);
}

// A key press that makes a character posts it behind the messages already waiting, as Windows
// does: WM_CHAR, or WM_SYSCHAR for a system key.
void PostCharacter(const MSG& msg) noexcept {
  BYTE state[256] = {};
  if (!GetKeyboardState(state)) return;
  const int c = KeyCharacter(msg.wParam, msg.lParam, state);
  if (c < 0) return;
  const UINT message = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  PostMessageA(msg.hwnd, message, static_cast<WPARAM>(c), msg.lParam);
}

}  // namespace

void DropMessagesFor(HWND hwnd) noexcept {
  Queue& queue = Messages();
  std::erase_if(queue, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
}

void ClearMessageQueue() noexcept {
  Messages().clear();
}

}  // namespace standin

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && standin::WindowProcOf(hwnd) == nullptr) return FALSE;
  // Stamped by the system's own clock, as Windows does: an injected clock is never read here, so
  // posting moves no virtual time.
  const DWORD time = standin::SystemTicks();
  standin::Queue& queue = standin::Messages();
  if (queue.size() >= standin::kMaxPosted) return FALSE;
  try {
    queue.push_back(MSG{hwnd, message, wParam, lParam, time, POINT{0, 0}});
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) return FALSE;
  if (hwnd != nullptr && hwnd != standin::ThreadOnly() && standin::WindowProcOf(hwnd) == nullptr) {
    return FALSE;
  }
  standin::Queue& queue = standin::Messages();
  const auto found = std::find_if(queue.begin(), queue.end(), [&](const MSG& m) {
    return standin::Matches(m, hwnd, filterMin, filterMax);
  });
  if (found == queue.end()) return FALSE;
  const MSG taken = *found;
  if ((removeMsg & PM_REMOVE) != 0) {
    queue.erase(found);
    standin::ApplyToKeyboardState(taken);
  }
  *msg = taken;
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      standin::PostCharacter(*msg);
      return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  const WNDPROC proc = standin::WindowProcOf(msg->hwnd);
  if (proc == nullptr) return 0;
  // Copied out first: the procedure may reuse the caller's MSG for its own PeekMessageA.
  const MSG m = *msg;
  return proc(m.hwnd, m.message, m.wParam, m.lParam);
}
