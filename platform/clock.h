// The millisecond clock behind GetTickCount.
#pragma once

namespace standin {

// Back to the wall clock.
void ResetClock() noexcept;

}  // namespace standin
