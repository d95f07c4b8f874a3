// Where OutputDebugStringA texts go.
#pragma once

namespace standin {

// Back to the default: silent, or stderr when BLITFIELD_DEBUG_OUTPUT is set.
void ResetDebugOutput() noexcept;

}  // namespace standin
