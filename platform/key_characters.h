// The character a key press makes, as TranslateMessage finds it: the US keyboard layout, read
// with the thread's keyboard state (Shift, Ctrl and Alt down; Caps Lock and Num Lock toggled).
#pragma once

#include "platform/win32_subset.h"

namespace standin {

// The character of a WM_KEYDOWN or WM_SYSKEYDOWN of `vk` (lParam as the message carries it), or
// -1 when the key makes none. `state` holds 256 bytes.
int KeyCharacter(WPARAM vk, LPARAM lParam, const BYTE* state) noexcept;

}  // namespace standin
