// The thread's keyboard state (what GetKeyboardState reports) as input messages leave the queue.
#pragma once

#include "platform/win32_subset.h"

namespace standin {

// Key and mouse-button messages change the state of their key; others leave it alone.
void ApplyToKeyboardState(const MSG& msg) noexcept;

// All keys up, both in the thread state and in the live (async) state.
void ClearKeyboardState() noexcept;

}  // namespace standin
