// Key state, one byte per virtual key: bit 0x80 while down, bit 0x01 flipped at every press
// from up to down. Two copies exist, as on Windows: the thread state, changed by the input
// messages that PeekMessageA removes, and the live state behind GetAsyncKeyState, set by the
// host emulator.
//
// Shift, Ctrl and Alt have a generic key (VK_SHIFT, VK_CONTROL, VK_MENU) and a left and right
// key. Messages carry the generic key; the side comes from the scan code (0x36 is right Shift)
// or the extended-key bit (right Ctrl and Alt), as on Windows. Whichever side changes, the
// generic key is down while either side is. A sided key given directly (in a message or to
// StandinSetAsyncKey) updates its generic key the same way.
#include <cstring>

#include "platform/keyboard_state.h"
#include "platform/standin.h"

namespace standin {
namespace {

using KeyBytes = BYTE[256];

struct Keyboard {
  KeyBytes thread{};
  KeyBytes live{};
};

constinit Keyboard keyboard;

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;
constexpr UINT kRightShiftScanCode = 0x36;
constexpr int kMButton = 0x04;

struct Sides {
  int generic, left, right;
};
constexpr Sides kSides[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

void SetKey(KeyBytes& keys, int vk, bool down) noexcept {
  BYTE& b = keys[vk];
  if (!down) {
    b = static_cast<BYTE>(b & ~kDown);
  } else if ((b & kDown) == 0) {
    b = static_cast<BYTE>((b ^ kToggled) | kDown);
  }
}

// A sided key, then its generic key from both sides.
void SetSidedKey(KeyBytes& keys, const Sides& sides, int vk, bool down) noexcept {
  SetKey(keys, vk, down);
  SetKey(keys, sides.generic, ((keys[sides.left] | keys[sides.right]) & kDown) != 0);
}

const Sides* SidesOf(int vk) noexcept {
  for (const Sides& sides : kSides) {
    if (vk == sides.generic || vk == sides.left || vk == sides.right) return &sides;
  }
  return nullptr;
}

// The side that a generic key message stands for.
int SideOf(const Sides& sides, LPARAM lParam) noexcept {
  const UINT bits = static_cast<UINT>(static_cast<uintptr_t>(lParam));
  const bool right = sides.generic == VK_SHIFT ? ((bits >> 16) & 0xFF) == kRightShiftScanCode
                                               : ((bits >> 24) & 1) != 0;
  return right ? sides.right : sides.left;
}

void KeyMessage(WPARAM wParam, LPARAM lParam, bool down) noexcept {
  if (wParam > 0xFF) return;
  const int vk = static_cast<int>(wParam);
  const Sides* sides = SidesOf(vk);
  if (sides == nullptr) {
    SetKey(keyboard.thread, vk, down);
  } else {
    SetSidedKey(keyboard.thread, *sides, vk == sides->generic ? SideOf(*sides, lParam) : vk, down);
  }
}

// WM_LBUTTONDOWN .. WM_MBUTTONDBLCLK: the button and whether it goes down.
bool MouseMessage(UINT message, int* vk, bool* down) noexcept {
  if (message < WM_LBUTTONDOWN || message > 0x0209u) return false;
  constexpr int kButtons[] = {VK_LBUTTON, VK_RBUTTON, kMButton};
  const UINT step = message - WM_LBUTTONDOWN;  // down, up, double click per button
  *vk = kButtons[step / 3];
  *down = step % 3 != 1;
  return true;
}

}  // namespace

void ApplyToKeyboardState(const MSG& msg) noexcept {
  int vk = 0;
  bool down = false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      KeyMessage(msg.wParam, msg.lParam, true);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      KeyMessage(msg.wParam, msg.lParam, false);
      return;
    default:
      if (MouseMessage(msg.message, &vk, &down)) SetKey(keyboard.thread, vk, down);
      return;
  }
}

void ClearKeyboardState() noexcept {
  keyboard = Keyboard{};
}

}  // namespace standin

using standin::keyboard;

short GetAsyncKeyState(int vKey) {
  if (vKey < 0 || vKey > 0xFF) return 0;
  return (keyboard.live[vKey] & standin::kDown) != 0 ? static_cast<short>(INT16_MIN) : 0;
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
  if (vKey < 0 || vKey > 0xFF) return;
  const standin::Sides* sides = standin::SidesOf(vKey);
  if (sides != nullptr && vKey != sides->generic) {
    standin::SetSidedKey(keyboard.live, *sides, vKey, down != FALSE);
  } else {
    standin::SetKey(keyboard.live, vKey, down != FALSE);
  }
}
