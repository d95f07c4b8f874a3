// How input moves a key state of 256 bytes, one per virtual key: bit 0x80 while down, bit 0x01
// flipped at every press from up to down. The stand-in keeps its thread and live states by these
// rules; the host emulator's Windows build applies them to the real thread state for the input
// messages its routed PeekMessageA removes, and keeps its live state by them.
//
// Shift, Ctrl and Alt have a generic key (VK_SHIFT, VK_CONTROL, VK_MENU) and a left and right
// key. Messages carry the generic key; the side comes from the scan code (0x36 is right Shift)
// or the extended-key bit (right Ctrl and Alt), as on Windows. Whichever side changes, the
// generic key is down while either side is. A sided key given directly (in a message or set
// live) updates its generic key the same way.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace standin::keys {

using KeyBytes = BYTE[256];

inline constexpr BYTE kDown = 0x80;
inline constexpr BYTE kToggled = 0x01;
inline constexpr UINT kRightShiftScanCode = 0x36;
inline constexpr int kMButton = 0x04;                // VK_MBUTTON
inline constexpr UINT kLastButtonMessage = 0x0209u;  // WM_MBUTTONDBLCLK

struct Sides {
  int generic, left, right;
};
inline constexpr Sides kSides[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

inline void SetKey(KeyBytes& keys, int vk, bool down) noexcept {
  BYTE& b = keys[vk];
  if (!down) {
    b = static_cast<BYTE>(b & ~kDown);
  } else if ((b & kDown) == 0) {
    b = static_cast<BYTE>((b ^ kToggled) | kDown);
  }
}

// A sided key, then its generic key from both sides.
inline void SetSidedKey(KeyBytes& keys, const Sides& sides, int vk, bool down) noexcept {
  SetKey(keys, vk, down);
  SetKey(keys, sides.generic, ((keys[sides.left] | keys[sides.right]) & kDown) != 0);
}

inline const Sides* SidesOf(int vk) noexcept {
  for (const Sides& sides : kSides) {
    if (vk == sides.generic || vk == sides.left || vk == sides.right) return &sides;
  }
  return nullptr;
}

// The side that a generic key message stands for.
inline int SideOf(const Sides& sides, LPARAM lParam) noexcept {
  const UINT bits = static_cast<UINT>(static_cast<uintptr_t>(lParam));
  const bool right = sides.generic == VK_SHIFT ? ((bits >> 16) & 0xFF) == kRightShiftScanCode
                                               : ((bits >> 24) & 1) != 0;
  return right ? sides.right : sides.left;
}

inline void ApplyKeyMessage(KeyBytes& keys, WPARAM wParam, LPARAM lParam, bool down) noexcept {
  if (wParam > 0xFF) return;
  const int vk = static_cast<int>(wParam);
  const Sides* sides = SidesOf(vk);
  if (sides == nullptr) {
    SetKey(keys, vk, down);
  } else {
    SetSidedKey(keys, *sides, vk == sides->generic ? SideOf(*sides, lParam) : vk, down);
  }
}

inline bool IsKeyMessage(UINT message) noexcept {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

// WM_LBUTTONDOWN .. WM_MBUTTONDBLCLK.
inline bool IsButtonMessage(UINT message) noexcept {
  return message >= WM_LBUTTONDOWN && message <= kLastButtonMessage;
}

// Key and mouse-button messages change the state of their key; others leave it alone.
inline void ApplyMessage(KeyBytes& keys, const MSG& msg) noexcept {
  const UINT m = msg.message;
  if (IsKeyMessage(m)) {
    ApplyKeyMessage(keys, msg.wParam, msg.lParam, m == WM_KEYDOWN || m == WM_SYSKEYDOWN);
  } else if (IsButtonMessage(m)) {
    constexpr int kButtons[] = {VK_LBUTTON, VK_RBUTTON, kMButton};
    const UINT step = m - WM_LBUTTONDOWN;  // down, up, double click per button
    SetKey(keys, kButtons[step / 3], step % 3 != 1);
  }
}

// A key set directly, as the live state behind GetAsyncKeyState is; codes beyond 0..255 are
// ignored.
inline void SetLiveKey(KeyBytes& keys, int vk, bool down) noexcept {
  if (vk < 0 || vk > 0xFF) return;
  const Sides* sides = SidesOf(vk);
  if (sides != nullptr && vk != sides->generic) {
    SetSidedKey(keys, *sides, vk, down);
  } else {
    SetKey(keys, vk, down);
  }
}

// GetAsyncKeyState's answer from a live state: the top bit while down; 0 beyond 0..255.
inline short AsyncKeyState(const KeyBytes& keys, int vk) noexcept {
  if (vk < 0 || vk > 0xFF) return 0;
  return (keys[vk] & kDown) != 0 ? static_cast<short>(INT16_MIN) : short{0};
}

}  // namespace standin::keys
