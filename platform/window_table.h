// The windows of the stand-in: a handle and a procedure each.
#pragma once

#include "platform/win32_subset.h"

namespace standin {

// The procedure of a live window; null for a destroyed or unknown one.
WNDPROC WindowProcOf(HWND hwnd) noexcept;

}  // namespace standin
