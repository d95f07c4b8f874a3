// The millisecond clock behind GetTickCount.
#pragma once

#include "platform/win32_subset.h"

namespace standin {

// Back to the wall clock.
void ResetClock() noexcept;

// The system's own millisecond count, whatever clock GetTickCount answers from: what Windows
// stamps posted messages with.
DWORD SystemTicks() noexcept;

}  // namespace standin
