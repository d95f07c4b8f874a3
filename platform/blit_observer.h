// Who watches BitBlt: the host emulator's trace sees every copy onto a window through it.
#pragma once

#include "platform/win32.h"

namespace standin {

// Tells the observer, when one is set, about a BitBlt that was carried out.
void ObserveBlit(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                 DWORD rop) noexcept;
void ResetBlitObserver() noexcept;

}  // namespace standin
