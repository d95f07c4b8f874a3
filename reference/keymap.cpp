// The key map: which host key codes were down at the last build, read from the keyboard state
// through the table of host codes and the virtual keys that set them; the KeyTest method.
#include <cstring>

#include "platform/win32.h"
#include "plugin/published.h"
#include "reference/engine.h"

namespace reference {
namespace {

struct KeyRow {
  uint8_t hostCode;
  uint8_t virtualKey;
};

// Host code, virtual key; row number and key in the comment.
constexpr KeyRow kKeyCodeTable[101] = {
    {53, 0x1B},   // 1: Escape
    {122, 0x70},  // 2: F1
    {120, 0x71},  // 3: F2
    {99, 0x72},   // 4: F3
    {118, 0x73},  // 5: F4
    {96, 0x74},   // 6: F5
    {97, 0x75},   // 7: F6
    {98, 0x76},   // 8: F7
    {100, 0x77},  // 9: F8
    {101, 0x78},  // 10: F9
    {109, 0x79},  // 11: F10
    {103, 0x7A},  // 12: F11
    {111, 0x7B},  // 13: F12
    {105, 0x7C},  // 14: F13
    {107, 0x7D},  // 15: F14
    {113, 0x7E},  // 16: F15
    {50, 0xC0},   // 17: Grave accent
    {18, 0x31},   // 18: Digit 1
    {19, 0x32},   // 19: Digit 2
    {20, 0x33},   // 20: Digit 3
    {21, 0x34},   // 21: Digit 4
    {23, 0x35},   // 22: Digit 5
    {22, 0x36},   // 23: Digit 6
    {26, 0x37},   // 24: Digit 7
    {28, 0x38},   // 25: Digit 8
    {25, 0x39},   // 26: Digit 9
    {29, 0x30},   // 27: Digit 0
    {27, 0xBD},   // 28: Minus
    {24, 0xBB},   // 29: Equals
    {49, 0x20},   // 30: Space
    {27, 0xBD},   // 31: Minus
    {24, 0xBB},   // 32: Equals
    {51, 0x08},   // 33: Backspace
    {48, 0x09},   // 34: Tab
    {12, 0x51},   // 35: Letter Q
    {13, 0x57},   // 36: Letter W
    {14, 0x45},   // 37: Letter E
    {15, 0x52},   // 38: Letter R
    {17, 0x54},   // 39: Letter T
    {16, 0x59},   // 40: Letter Y
    {32, 0x55},   // 41: Letter U
    {34, 0x49},   // 42: Letter I
    {31, 0x4F},   // 43: Letter O
    {35, 0x50},   // 44: Letter P
    {33, 0xDB},   // 45: Left bracket
    {30, 0xDD},   // 46: Right bracket
    {42, 0xDC},   // 47: Backslash
    {57, 0x14},   // 48: Caps Lock
    {0, 0x41},    // 49: Letter A
    {1, 0x53},    // 50: Letter S
    {2, 0x44},    // 51: Letter D
    {3, 0x46},    // 52: Letter F
    {5, 0x47},    // 53: Letter G
    {4, 0x48},    // 54: Letter H
    {38, 0x4A},   // 55: Letter J
    {40, 0x4B},   // 56: Letter K
    {37, 0x4C},   // 57: Letter L
    {41, 0xBA},   // 58: Semicolon
    {39, 0xDE},   // 59: Quote
    {36, 0x0D},   // 60: Enter
    {56, 0x10},   // 61: Shift
    {6, 0x5A},    // 62: Letter Z
    {7, 0x58},    // 63: Letter X
    {8, 0x43},    // 64: Letter C
    {9, 0x56},    // 65: Letter V
    {11, 0x42},   // 66: Letter B
    {45, 0x4E},   // 67: Letter N
    {46, 0x4D},   // 68: Letter M
    {43, 0xBC},   // 69: Comma
    {47, 0xBE},   // 70: Period
    {44, 0xBF},   // 71: Slash
    {59, 0x11},   // 72: Ctrl
    {58, 0x12},   // 73: Alt
    {49, 0x20},   // 74: Space
    {126, 0x26},  // 75: Up arrow
    {125, 0x28},  // 76: Down arrow
    {123, 0x25},  // 77: Left arrow
    {124, 0x27},  // 78: Right arrow
    {114, 0x2D},  // 79: Insert
    {115, 0x24},  // 80: Home
    {116, 0x21},  // 81: Page Up
    {117, 0x2E},  // 82: Delete
    {119, 0x23},  // 83: End
    {121, 0x22},  // 84: Page Down
    {71, 0x90},   // 85: Num Lock
    {75, 0x6F},   // 86: Keypad divide
    {67, 0x6A},   // 87: Keypad multiply
    {89, 0x67},   // 88: Keypad 7
    {91, 0x68},   // 89: Keypad 8
    {92, 0x69},   // 90: Keypad 9
    {78, 0x6D},   // 91: Keypad minus
    {86, 0x64},   // 92: Keypad 4
    {87, 0x65},   // 93: Keypad 5
    {88, 0x66},   // 94: Keypad 6
    {69, 0x6B},   // 95: Keypad plus
    {83, 0x61},   // 96: Keypad 1
    {84, 0x62},   // 97: Keypad 2
    {85, 0x63},   // 98: Keypad 3
    {76, 0x0D},   // 99: Enter
    {82, 0x60},   // 100: Keypad 0
    {65, 0x6E},   // 101: Keypad decimal point
};

}  // namespace

void BuildKeyMap(BlitfieldState& f) noexcept {
  std::memset(f.keyMap.bits, 0, sizeof f.keyMap.bits);
  BYTE state[256] = {};
  if (!GetKeyboardState(state)) return;
  for (const KeyRow& row : kKeyCodeTable) {
    if ((state[row.virtualKey] & 0x80) != 0) {
      f.keyMap.bits[row.hostCode >> 3] =
          static_cast<uint8_t>(f.keyMap.bits[row.hostCode >> 3] | (1u << (row.hostCode & 7)));
    }
  }
}

}  // namespace reference

extern "C" uint8_t ZUNO_CALL BlitfieldKeyTestMethod(HostRef instance, int32_t keyCode) noexcept {
  reference::BlitfieldState* f = reference::FieldOf(instance);
  if (f == nullptr) return 0;
  if (f->running == 0) reference::BuildKeyMap(*f);
  if (keyCode < 0 || keyCode > 255) return 0;
  return (f->keyMap.bits[keyCode >> 3] >> (keyCode & 7)) & 1;
}
