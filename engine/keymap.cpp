// The key map: which host key codes are down, read from the Windows keyboard state through a
// fixed table, and the KeyTest method that answers from it.
//
// Outside the frame loop every KeyTest reads the keyboard afresh; inside it, the loop builds the
// map once at the start of each frame step, so every query of that frame sees one snapshot.
#include "engine/keymap.h"

#include <cstring>

#include "hostapi/host_entries.h"
#include "platform/win32.h"
#include "plugin/published.h"
#include "plugin/record_lookup.h"

namespace blitfield {

// Host key code, then the virtual key that sets it. A host code may come from several virtual
// keys (both Enter keys arrive as 0x0D and set 36 and 76) and a row may repeat another (Minus,
// Equals, Space); the order does not change the map.
const KeyCodeRow KeyCodeTable[kKeyCodeRows] = {
    /*   1 */ {53, 0x1B},   // Escape
    /*   2 */ {122, 0x70},  // F1
    /*   3 */ {120, 0x71},  // F2
    /*   4 */ {99, 0x72},   // F3
    /*   5 */ {118, 0x73},  // F4
    /*   6 */ {96, 0x74},   // F5
    /*   7 */ {97, 0x75},   // F6
    /*   8 */ {98, 0x76},   // F7
    /*   9 */ {100, 0x77},  // F8
    /*  10 */ {101, 0x78},  // F9
    /*  11 */ {109, 0x79},  // F10
    /*  12 */ {103, 0x7A},  // F11
    /*  13 */ {111, 0x7B},  // F12
    /*  14 */ {105, 0x7C},  // F13
    /*  15 */ {107, 0x7D},  // F14
    /*  16 */ {113, 0x7E},  // F15
    /*  17 */ {50, 0xC0},   // Grave accent
    /*  18 */ {18, 0x31},   // Digit 1
    /*  19 */ {19, 0x32},   // Digit 2
    /*  20 */ {20, 0x33},   // Digit 3
    /*  21 */ {21, 0x34},   // Digit 4
    /*  22 */ {23, 0x35},   // Digit 5
    /*  23 */ {22, 0x36},   // Digit 6
    /*  24 */ {26, 0x37},   // Digit 7
    /*  25 */ {28, 0x38},   // Digit 8
    /*  26 */ {25, 0x39},   // Digit 9
    /*  27 */ {29, 0x30},   // Digit 0
    /*  28 */ {27, 0xBD},   // Minus
    /*  29 */ {24, 0xBB},   // Equals
    /*  30 */ {49, 0x20},   // Space
    /*  31 */ {27, 0xBD},   // Minus
    /*  32 */ {24, 0xBB},   // Equals
    /*  33 */ {51, 0x08},   // Backspace
    /*  34 */ {48, 0x09},   // Tab
    /*  35 */ {12, 0x51},   // Letter Q
    /*  36 */ {13, 0x57},   // Letter W
    /*  37 */ {14, 0x45},   // Letter E
    /*  38 */ {15, 0x52},   // Letter R
    /*  39 */ {17, 0x54},   // Letter T
    /*  40 */ {16, 0x59},   // Letter Y
    /*  41 */ {32, 0x55},   // Letter U
    /*  42 */ {34, 0x49},   // Letter I
    /*  43 */ {31, 0x4F},   // Letter O
    /*  44 */ {35, 0x50},   // Letter P
    /*  45 */ {33, 0xDB},   // Left bracket
    /*  46 */ {30, 0xDD},   // Right bracket
    /*  47 */ {42, 0xDC},   // Backslash
    /*  48 */ {57, 0x14},   // Caps Lock
    /*  49 */ {0, 0x41},    // Letter A
    /*  50 */ {1, 0x53},    // Letter S
    /*  51 */ {2, 0x44},    // Letter D
    /*  52 */ {3, 0x46},    // Letter F
    /*  53 */ {5, 0x47},    // Letter G
    /*  54 */ {4, 0x48},    // Letter H
    /*  55 */ {38, 0x4A},   // Letter J
    /*  56 */ {40, 0x4B},   // Letter K
    /*  57 */ {37, 0x4C},   // Letter L
    /*  58 */ {41, 0xBA},   // Semicolon
    /*  59 */ {39, 0xDE},   // Quote
    /*  60 */ {36, 0x0D},   // Enter
    /*  61 */ {56, 0x10},   // Shift
    /*  62 */ {6, 0x5A},    // Letter Z
    /*  63 */ {7, 0x58},    // Letter X
    /*  64 */ {8, 0x43},    // Letter C
    /*  65 */ {9, 0x56},    // Letter V
    /*  66 */ {11, 0x42},   // Letter B
    /*  67 */ {45, 0x4E},   // Letter N
    /*  68 */ {46, 0x4D},   // Letter M
    /*  69 */ {43, 0xBC},   // Comma
    /*  70 */ {47, 0xBE},   // Period
    /*  71 */ {44, 0xBF},   // Slash
    /*  72 */ {59, 0x11},   // Ctrl
    /*  73 */ {58, 0x12},   // Alt
    /*  74 */ {49, 0x20},   // Space
    /*  75 */ {126, 0x26},  // Up arrow
    /*  76 */ {125, 0x28},  // Down arrow
    /*  77 */ {123, 0x25},  // Left arrow
    /*  78 */ {124, 0x27},  // Right arrow
    /*  79 */ {114, 0x2D},  // Insert
    /*  80 */ {115, 0x24},  // Home
    /*  81 */ {116, 0x21},  // Page Up
    /*  82 */ {117, 0x2E},  // Delete
    /*  83 */ {119, 0x23},  // End
    /*  84 */ {121, 0x22},  // Page Down
    /*  85 */ {71, 0x90},   // Num Lock
    /*  86 */ {75, 0x6F},   // Keypad divide
    /*  87 */ {67, 0x6A},   // Keypad multiply
    /*  88 */ {89, 0x67},   // Keypad 7
    /*  89 */ {91, 0x68},   // Keypad 8
    /*  90 */ {92, 0x69},   // Keypad 9
    /*  91 */ {78, 0x6D},   // Keypad minus
    /*  92 */ {86, 0x64},   // Keypad 4
    /*  93 */ {87, 0x65},   // Keypad 5
    /*  94 */ {88, 0x66},   // Keypad 6
    /*  95 */ {69, 0x6B},   // Keypad plus
    /*  96 */ {83, 0x61},   // Keypad 1
    /*  97 */ {84, 0x62},   // Keypad 2
    /*  98 */ {85, 0x63},   // Keypad 3
    /*  99 */ {76, 0x0D},   // Enter
    /* 100 */ {82, 0x60},   // Keypad 0
    /* 101 */ {65, 0x6E},   // Keypad decimal point
};

namespace {

constexpr uint8_t kKeyDown = 0x80;

bool MapBit(const KeyMap& map, uint32_t code) noexcept {
  return ((map.bits[code >> 3] >> (code & 7)) & 1) != 0;
}

void SetMapBit(KeyMap* map, uint32_t code) noexcept {
  map->bits[code >> 3] = static_cast<uint8_t>(map->bits[code >> 3] | (1u << (code & 7)));
}

}  // namespace

void BuildKeyMap(BlitfieldState* field) noexcept {
  std::memset(field->keyMap.bits, 0, sizeof field->keyMap.bits);
  BYTE state[256] = {};
  if (!GetKeyboardState(state)) return;
  for (const KeyCodeRow& row : KeyCodeTable) {
    if ((state[row.virtualKey] & kKeyDown) != 0) SetMapBit(&field->keyMap, row.hostCode);
  }
}

}  // namespace blitfield

extern "C" uint8_t ZUNO_CALL BlitfieldKeyTestMethod(HostRef instance, int32_t keyCode) noexcept {
  blitfield::BlitfieldState* field = blitfield::BlitfieldStateOf(instance);
  if (field == nullptr) return 0;
  if (field->running == 0) blitfield::BuildKeyMap(field);
  if (keyCode < 0 || keyCode > 255) return 0;
  return blitfield::MapBit(field->keyMap, static_cast<uint32_t>(keyCode)) ? 1 : 0;
}
