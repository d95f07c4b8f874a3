// The US layout's characters. Letters follow Shift, inverted by Caps Lock; digits and
// punctuation follow Shift alone; the keypad's digits and point need Num Lock and no Shift. Ctrl
// makes the control characters of letters, [ \ ], Backspace and Enter (and with Shift those of 2,
// 6 and -); Ctrl with Alt makes none. Escape is itself in every state; VK_PACKET carries its
// character in the high word of lParam.
#include "platform/key_characters.h"

namespace standin {
namespace {

struct Punctuation {
  WPARAM vk;
  char plain;
  char shifted;
};

// The OEM keys, and digits with Shift.
constexpr Punctuation kPunctuation[] = {
    {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
    {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

bool Down(const BYTE* state, int vk) noexcept {
  return (state[vk] & 0x80) != 0;
}

bool Toggled(const BYTE* state, int vk) noexcept {
  return (state[vk] & 0x01) != 0;
}

int ControlCharacter(WPARAM vk, bool shift) noexcept {
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk - 'A' + 1);
  switch (vk) {
    case VK_BACK:
      return 0x7F;
    case VK_SPACE:
      return ' ';
    case 0xDB:  // [ \ ]
    case 0xDC:
    case 0xDD:
      return static_cast<int>(vk - 0xDB + 0x1B);
    case VK_RETURN:
      return shift ? -1 : '\n';
    case '2':
      return shift ? 0x00 : -1;
    case '6':
      return shift ? 0x1E : -1;
    case VK_OEM_MINUS:
      return shift ? 0x1F : -1;
    default:
      return -1;
  }
}

int PlainCharacter(WPARAM vk, bool shift, bool caps, bool numLock) noexcept {
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(shift != caps ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    return numLock && !shift ? static_cast<int>(vk - VK_NUMPAD0 + '0') : -1;
  }
  for (const Punctuation& p : kPunctuation) {
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  }
  switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_SPACE:
      return static_cast<int>(vk);
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DIVIDE:
      return '/';
    case VK_DECIMAL:
      return numLock && !shift ? '.' : -1;
    default:
      return -1;
  }
}

}  // namespace

int KeyCharacter(WPARAM vk, LPARAM lParam, const BYTE* state) noexcept {
  if (state == nullptr) return -1;
  if (vk == VK_PACKET) return static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0xFFFF);
  if (vk == VK_ESCAPE) return 0x1B;
  const bool shift = Down(state, VK_SHIFT);
  if (Down(state, VK_CONTROL)) return Down(state, VK_MENU) ? -1 : ControlCharacter(vk, shift);
  return PlainCharacter(vk, shift, Toggled(state, VK_CAPITAL), Toggled(state, VK_NUMLOCK));
}

}  // namespace standin
