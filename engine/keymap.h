// The key map: host key codes (the Macintosh virtual key-code set) read from the Windows
// keyboard state through a fixed table.
#pragma once

#include <cstdint>

#include "engine/blitfield_state.h"

namespace blitfield {

struct KeyCodeRow {
  uint8_t hostCode;
  uint8_t virtualKey;
};

inline constexpr int kKeyCodeRows = 101;
extern const KeyCodeRow KeyCodeTable[kKeyCodeRows];

// Rebuilds field->keyMap from the keyboard state.
void BuildKeyMap(BlitfieldState* field) noexcept;

}  // namespace blitfield
