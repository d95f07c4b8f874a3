// Key state: the thread state, changed by the input messages that PeekMessageA removes, and the
// live state behind GetAsyncKeyState, set by the host emulator, as the two copies on Windows.
// How input moves each is in platform/keyboard_rules.h, shared with the emulator's Windows build.
#include <cstring>

#include "platform/keyboard_rules.h"
#include "platform/keyboard_state.h"
#include "platform/standin.h"

namespace standin {
namespace {

struct Keyboard {
  keys::KeyBytes thread{};
  keys::KeyBytes live{};
};

constinit Keyboard keyboard;

}  // namespace

void ApplyToKeyboardState(const MSG& msg) noexcept {
  keys::ApplyMessage(keyboard.thread, msg);
}

void ClearKeyboardState() noexcept {
  keyboard = Keyboard{};
}

}  // namespace standin

using standin::keyboard;

short GetAsyncKeyState(int vKey) {
  return standin::keys::AsyncKeyState(keyboard.live, vKey);
}

BOOL GetKeyboardState(PBYTE keyState) {
  if (keyState == nullptr) return FALSE;
  std::memcpy(keyState, keyboard.thread, sizeof keyboard.thread);
  return TRUE;
}

BOOL SetKeyboardState(LPBYTE keyState) {
  if (keyState == nullptr) return FALSE;
  std::memcpy(keyboard.thread, keyState, sizeof keyboard.thread);
  return TRUE;
}

void StandinSetAsyncKey(int vKey, BOOL down) {
  standin::keys::SetLiveKey(keyboard.live, vKey, down != FALSE);
}
