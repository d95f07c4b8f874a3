// The thread message queue, as seen by the rest of the stand-in.
#pragma once

#include "platform/win32_subset.h"

namespace standin {

// Removes every queued message addressed to `hwnd`.
void DropMessagesFor(HWND hwnd) noexcept;

// Empties the queue.
void ClearMessageQueue() noexcept;

}  // namespace standin
