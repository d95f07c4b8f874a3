// Keyboard state: changed by input messages when they leave the queue, with the toggle bit and
// the left/right modifier keys; the live state behind GetAsyncKeyState is separate.
#include <array>
#include <climits>
#include <cstdint>

#include "known_differences.h"
#include "standin_fixture.h"

namespace standin_test {
namespace {

using KeyBytes = std::array<BYTE, 256>;

// Fills the buffer with 0xCC first, so bytes that a successful call leaves unwritten show up as
// 0xCC where a test expects 0 or a key state. The EXPECT is not fatal: after a failed call the
// array is still returned and the test goes on.
KeyBytes State() {
  KeyBytes keys;
  keys.fill(0xCC);
  EXPECT_TRUE(GetKeyboardState(keys.data()));
  return keys;
}

class Keyboard : public StandinTest {
 protected:
  // Posts to the null window, so the message goes to the thread's own queue and needs no window.
  // ASSERT_TRUE needs a void function and returns only from this helper, so the calling test
  // continues after a failure here.
  static void Post(UINT message, WPARAM vk, LPARAM lParam = 0) {
    ASSERT_TRUE(PostMessageA(nullptr, message, vk, lParam));
  }
  // Removing a message is what updates the keyboard state, so tests call this between Post and
  // State. The loop body is empty because nothing is dispatched; the removal is the effect wanted.
  static void TakeAll() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(Keyboard, StartsWithEveryKeyUp) {
  const KeyBytes keys = State();
  for (int vk = 0; vk < 256; ++vk) EXPECT_EQ(keys[vk], 0) << vk;
}

TEST_F(Keyboard, ChangesWhenTheMessageIsRemovedNotWhenPosted) {
  Post(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(State()[VK_LEFT], 0);
  MSG msg;
  // Looking with PM_NOREMOVE does not count as taking the message, so the state must still read 0
  // afterwards.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(State()[VK_LEFT], 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(State()[VK_LEFT], 0x81);  // down, toggled

  Post(WM_KEYUP, VK_LEFT);
  // The release is only queued at this point, so the key still reads as down and toggled.
  EXPECT_EQ(State()[VK_LEFT], 0x81);
  TakeAll();
  EXPECT_EQ(State()[VK_LEFT], 0x01);  // up, still toggled
}

// Rows: messages taken in order, then the state byte of the key.
TEST_F(Keyboard, DownBitAndToggleBit) {
  struct Case {
    const char* what;
    std::array<UINT, 3> messages;  // 0 ends the list
    BYTE expected;
  };
  // The toggle bit flips on a press only if the key was up, and a release clears the down bit
  // alone. "mixed" runs 0x81 after the system press, 0x01 after the release and 0x80 after the
  // second press, so the WM_SYSKEY messages act on the same byte as the plain ones.
  const Case cases[] = {
      {"press", {WM_KEYDOWN, 0, 0}, 0x81},
      {"repeat toggles once", {WM_KEYDOWN, WM_KEYDOWN, 0}, 0x81},
      {"press and release", {WM_KEYDOWN, WM_KEYUP, 0}, 0x01},
      {"second press untoggles", {WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN}, 0x80},
      {"release alone", {WM_KEYUP, 0, 0}, 0x00},
      {"system keys", {WM_SYSKEYDOWN, WM_SYSKEYUP, 0}, 0x01},
      {"mixed", {WM_SYSKEYDOWN, WM_KEYUP, WM_KEYDOWN}, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The toggle bit outlives a release, so rows would affect each other without this. Starting
    // from the 0x01 that "press and release" leaves, "second press untoggles" would go 0x80, 0x00,
    // 0x81 and miss its expected 0x80.
    StandinReset();
    for (UINT message : c.messages) {
      // Zeros only pad the rows to three entries; they are skipped, not posted as WM_NULL.
      if (message != 0) Post(message, VK_CAPITAL);
    }
    TakeAll();
    EXPECT_EQ(State()[VK_CAPITAL], c.expected);
  }
}

// Places a scan code in bits 16 to 23 of lParam: 0x36 becomes 0x00360000. A code above 0xFF would
// spill into bit 24, the extended-key flag.
constexpr LPARAM ScanCode(UINT code) {
  return static_cast<LPARAM>(code << 16);
}
// The extended-key flag of lParam. The two Ctrl keys share a scan code, as do the two Alt keys,
// and only this bit tells right from left; the Shift keys differ by scan code instead.
constexpr LPARAM kExtended = LPARAM{1} << 24;

TEST_F(Keyboard, ModifierMessagesSetTheirSideAndTheGenericKey) {
  struct Case {
    WPARAM vk;
    LPARAM lParam;
    int side;
  };
  // The first six rows send the generic key and leave the side to lParam. The last two name the
  // side in the key code itself, with lParam 0, and must still set the generic key.
  const Case cases[] = {
      {VK_SHIFT, ScanCode(0x2A), VK_LSHIFT},
      {VK_SHIFT, ScanCode(0x36), VK_RSHIFT},
      {VK_CONTROL, ScanCode(0x1D), VK_LCONTROL},
      {VK_CONTROL, ScanCode(0x1D) | kExtended, VK_RCONTROL},
      {VK_MENU, ScanCode(0x38), VK_LMENU},
      {VK_MENU, ScanCode(0x38) | kExtended, VK_RMENU},
      {VK_RSHIFT, 0, VK_RSHIFT},
      {VK_LCONTROL, 0, VK_LCONTROL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vk " << c.vk << " side " << c.side);
    StandinReset();
    // The sided codes run consecutively from VK_LSHIFT (0xA0) to VK_RMENU (0xA5), two for each
    // modifier, so two upper bounds are enough to find the generic key.
    const int generic = c.side <= VK_RSHIFT     ? VK_SHIFT
                        : c.side <= VK_RCONTROL ? VK_CONTROL
                                                : VK_MENU;
    // Left keys have even codes and right keys the odd code after them: 0xA2 gives 0xA3, and 0xA5
    // gives 0xA4.
    const int other = c.side % 2 == 0 ? c.side + 1 : c.side - 1;
    Post(WM_KEYDOWN, c.vk, c.lParam);
    TakeAll();
    KeyBytes keys = State();
    EXPECT_EQ(keys[c.side] & 0x80, 0x80);
    EXPECT_EQ(keys[generic] & 0x80, 0x80);
    // Compares the whole byte, so the opposite side may be neither down nor toggled.
    EXPECT_EQ(keys[other], 0);
    Post(WM_KEYUP, c.vk, c.lParam);
    TakeAll();
    keys = State();
    // Only the down bit is checked, since a released key may keep its toggle bit.
    EXPECT_EQ(keys[c.side] & 0x80, 0);
    EXPECT_EQ(keys[generic] & 0x80, 0);
  }
}

TEST_F(Keyboard, GenericKeyStaysDownWhileEitherSideIs) {
  Post(WM_KEYDOWN, VK_SHIFT, ScanCode(0x2A));
  Post(WM_KEYDOWN, VK_SHIFT, ScanCode(0x36));
  Post(WM_KEYUP, VK_SHIFT, ScanCode(0x2A));
  // The last message taken is a release of VK_SHIFT, yet the right Shift is still held. The
  // generic key must therefore follow both sides, not simply the latest VK_SHIFT message.
  TakeAll();
  KeyBytes keys = State();
  EXPECT_EQ(keys[VK_SHIFT] & 0x80, 0x80);
  EXPECT_EQ(keys[VK_LSHIFT] & 0x80, 0);
  EXPECT_EQ(keys[VK_RSHIFT] & 0x80, 0x80);
  Post(WM_KEYUP, VK_SHIFT, ScanCode(0x36));
  TakeAll();
  EXPECT_EQ(State()[VK_SHIFT] & 0x80, 0);
}

TEST_F(Keyboard, MouseButtonMessagesSetTheButtonKeys) {
  struct Case {
    UINT message;
    int vk;
    bool down;
  };
  const Case cases[] = {
      {WM_LBUTTONDOWN, VK_LBUTTON, true},
      {WM_LBUTTONUP, VK_LBUTTON, false},
      {0x0203 /* WM_LBUTTONDBLCLK */, VK_LBUTTON, true},
      {0x0204 /* WM_RBUTTONDOWN */, VK_RBUTTON, true},
      {0x0205 /* WM_RBUTTONUP */, VK_RBUTTON, false},
      {0x0207 /* WM_MBUTTONDOWN */, 0x04, true},
  };
  // There is no reset between rows, so their order matters: each release row ends the press made
  // by the row before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // State carries over from earlier rows, so the value before posting is recorded rather than
    // assumed to be 0; the comparison shows that posting alone changes nothing.
    const BYTE before = State()[c.vk];
    Post(c.message, 0);
    EXPECT_EQ(State()[c.vk], before);
    TakeAll();
    EXPECT_EQ(State()[c.vk] & 0x80, c.down ? 0x80 : 0);
  }
  // Other messages and keys beyond 255 change nothing.
  StandinReset();
  Post(WM_MOUSEMOVE, 0x0001 /* MK_LBUTTON */);
  Post(WM_CHAR, 'A');
  // Cut down to a byte, 0x141 would be 0x41, the code of 'A', and the all-ones value below would
  // be 0xFF. The loop over the whole array would catch either key being set.
  Post(WM_KEYDOWN, 0x141);
  Post(WM_KEYDOWN, ~WPARAM{0});
  TakeAll();
  const KeyBytes keys = State();
  for (int vk = 0; vk < 256; ++vk) EXPECT_EQ(keys[vk], 0) << vk;
}

TEST_F(Keyboard, SetReplacesAndNullPointersFail) {
  KeyBytes wanted{};
  wanted[VK_SPACE] = 0x80;
  wanted['A'] = 0x01;
  ASSERT_TRUE(SetKeyboardState(wanted.data()));
  EXPECT_EQ(State(), wanted);
  EXPECT_FALSE(SetKeyboardState(nullptr));
  // A non-null answer means the run is against Win32, where this case is known to differ, so the
  // check is left out.
  if (KnownDifference("GetKeyboardState: a null buffer") == nullptr) {
    EXPECT_FALSE(GetKeyboardState(nullptr));
  }
  // The rejected calls above must leave the stored state as it was.
  EXPECT_EQ(State(), wanted);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);  // the live state is another thing
}

TEST_F(Keyboard, AsyncStateIsTheLiveStateOnly) {
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
  StandinSetAsyncKey(VK_LBUTTON, TRUE);
  // The result is a signed SHORT, so a held key reads as a negative number. Masking with 0x8000
  // looks at the down bit alone.
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
  EXPECT_EQ(State()[VK_LBUTTON], 0);  // the thread state follows messages only
  StandinSetAsyncKey(VK_LBUTTON, FALSE);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

  Post(WM_KEYDOWN, 'Q');
  TakeAll();
  EXPECT_EQ(GetAsyncKeyState('Q'), 0);

  // The generic Alt key must read as down when only the right one is held, while the left one
  // stays up.
  StandinSetAsyncKey(VK_RMENU, TRUE);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_LMENU), 0);
  StandinSetAsyncKey(VK_RMENU, FALSE);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);

  // Codes outside 0 to 255 must be ignored by the setter and read as 0. The extreme values would
  // expose a range check that relies on overflowing arithmetic, and 0xFF below shows that the last
  // valid code is still accepted.
  for (int vk : {-1, 256, INT_MIN, INT_MAX}) {
    StandinSetAsyncKey(vk, TRUE);
    EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
  }
  StandinSetAsyncKey(0xFF, TRUE);
  EXPECT_EQ(GetAsyncKeyState(0xFF) & 0x8000, 0x8000);
  StandinReset();
  EXPECT_EQ(GetAsyncKeyState(0xFF), 0);
}

TEST_F(Keyboard, ResetClearsTheThreadState) {
  Post(WM_KEYDOWN, VK_RETURN);
  TakeAll();
  StandinReset();
  EXPECT_EQ(State()[VK_RETURN], 0);
}

// A procedure for windows that only need to exist: the tests below translate messages and never
// dispatch them, and the window serves as the target that the character message must carry.
LRESULT CALLBACK Ignore(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

// TranslateMessage on the US layout. Rows: the keys held down and toggled, the message, and the
// character message posted behind it (0: none) with its character; a row that Wine answers
// otherwise names its known difference.
TEST_F(Keyboard, CharactersOfKeyPresses) {
  struct Case {
    const char* what;
    std::array<int, 2> down;  // 0: none
    int toggled;              // 0: none
    UINT message;
    WPARAM vk;
    UINT posted;
    WPARAM character;
    const char* known = nullptr;
  };
  // Ctrl keeps the low five bits of the character: 'C' is 0x43 and gives 0x03, '[' is 0x5B and
  // gives 0x1B. With Shift, 6 is '^', 0x5E, and gives 0x1E. Digits without such a character post
  // nothing, and neither does a letter with Ctrl and Alt together.
  const Case cases[] = {
      {"a letter", {0, 0}, 0, WM_KEYDOWN, 'A', WM_CHAR, 'a'},
      {"a letter with Shift", {VK_SHIFT, 0}, 0, WM_KEYDOWN, 'A', WM_CHAR, 'A'},
      {"a letter with Caps Lock", {0, 0}, VK_CAPITAL, WM_KEYDOWN, 'Z', WM_CHAR, 'Z'},
      {"a letter with Shift and Caps Lock",
       {VK_SHIFT, 0},
       VK_CAPITAL,
       WM_KEYDOWN,
       'A',
       WM_CHAR,
       'a',
       "TranslateMessage: Shift with Caps Lock"},
      {"a digit", {0, 0}, 0, WM_KEYDOWN, '7', WM_CHAR, '7'},
      {"a digit with Shift", {VK_SHIFT, 0}, 0, WM_KEYDOWN, '1', WM_CHAR, '!'},
      {"punctuation", {0, 0}, 0, WM_KEYDOWN, VK_OEM_4, WM_CHAR, '['},
      {"punctuation with Shift", {VK_SHIFT, 0}, 0, WM_KEYDOWN, VK_OEM_MINUS, WM_CHAR, '_'},
      {"Space", {0, 0}, 0, WM_KEYDOWN, VK_SPACE, WM_CHAR, ' '},
      {"Enter", {0, 0}, 0, WM_KEYDOWN, VK_RETURN, WM_CHAR, '\r'},
      {"Escape", {VK_SHIFT, 0}, 0, WM_KEYDOWN, VK_ESCAPE, WM_CHAR, 0x1B},
      {"Backspace", {0, 0}, 0, WM_KEYDOWN, VK_BACK, WM_CHAR, 0x08},
      {"Tab", {0, 0}, 0, WM_KEYDOWN, VK_TAB, WM_CHAR, '\t'},
      {"a keypad digit with Num Lock", {0, 0}, VK_NUMLOCK, WM_KEYDOWN, VK_NUMPAD0, WM_CHAR, '0'},
      {"a keypad digit without Num Lock", {0, 0}, 0, WM_KEYDOWN, VK_NUMPAD0, 0, 0},
      {"the keypad's point with Num Lock",
       {0, 0},
       VK_NUMLOCK,
       WM_KEYDOWN,
       VK_DECIMAL,
       WM_CHAR,
       '.'},
      {"the keypad's star", {0, 0}, 0, WM_KEYDOWN, VK_MULTIPLY, WM_CHAR, '*'},
      {"Ctrl and a letter", {VK_CONTROL, 0}, 0, WM_KEYDOWN, 'C', WM_CHAR, 0x03},
      {"Ctrl, Shift and a letter", {VK_CONTROL, VK_SHIFT}, 0, WM_KEYDOWN, 'Z', WM_CHAR, 0x1A},
      {"Ctrl and [", {VK_CONTROL, 0}, 0, WM_KEYDOWN, VK_OEM_4, WM_CHAR, 0x1B},
      {"Ctrl and Enter", {VK_CONTROL, 0}, 0, WM_KEYDOWN, VK_RETURN, WM_CHAR, '\n'},
      {"Ctrl and Backspace", {VK_CONTROL, 0}, 0, WM_KEYDOWN, VK_BACK, WM_CHAR, 0x7F},
      {"Ctrl, Shift and 6", {VK_CONTROL, VK_SHIFT}, 0, WM_KEYDOWN, '6', WM_CHAR, 0x1E},
      {"Ctrl and a digit", {VK_CONTROL, 0}, 0, WM_KEYDOWN, '5', 0, 0},
      {"Ctrl and 2", {VK_CONTROL, 0}, 0, WM_KEYDOWN, '2', 0, 0, "TranslateMessage: Ctrl+2"},
      {"Ctrl and Tab", {VK_CONTROL, 0}, 0, WM_KEYDOWN, VK_TAB, 0, 0},
      {"Ctrl and Alt", {VK_CONTROL, VK_MENU}, 0, WM_KEYDOWN, 'A', 0, 0},
      {"a system key", {VK_MENU, 0}, 0, WM_SYSKEYDOWN, 'A', WM_SYSCHAR, 'a'},
      {"a key release", {0, 0}, 0, WM_KEYUP, 'A', 0, 0},
      {"an arrow", {0, 0}, 0, WM_KEYDOWN, VK_LEFT, 0, 0},
      {"Shift itself", {VK_SHIFT, 0}, 0, WM_KEYDOWN, VK_SHIFT, 0, 0},
      {"a function key", {0, 0}, 0, WM_KEYDOWN, 0x70, 0, 0},
      {"Num Lock itself", {0, 0}, VK_NUMLOCK, WM_KEYDOWN, VK_NUMLOCK, 0, 0},
      {"the mouse button as a key", {0, 0}, 0, WM_KEYDOWN, VK_LBUTTON, 0, 0},
  };
  const HWND window = StandinCreateWindow(Ignore);
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.known != nullptr && KnownDifference(c.known) != nullptr) continue;
    KeyBytes keys{};
    // An unused slot holds 0 and writes 0 to keys[0], so it presses nothing.
    for (int vk : c.down) keys[vk] = vk != 0 ? 0x80 : 0;
    // The pressed key itself must read as down while its message is translated, as it would after
    // the message left the queue. For a release it gets no down bit here.
    keys[c.vk] = static_cast<BYTE>(keys[c.vk] | (c.message == WM_KEYUP ? 0 : 0x80));
    // The toggle bit is merged in, because the same key may already be down: "Num Lock itself"
    // ends as 0x81.
    if (c.toggled != 0) keys[c.toggled] = static_cast<BYTE>(keys[c.toggled] | 0x01);
    ASSERT_TRUE(SetKeyboardState(keys.data()));
    // Repeat count 1 with scan code 0x1E; the release also sets bits 30 and 31, for a key that was
    // down and is now going up. Every row uses the same scan code, so the expected characters
    // depend on the virtual key and the state. The value must reach the character message
    // unchanged.
    const LPARAM lParam = c.message == WM_KEYUP ? static_cast<LPARAM>(0xC01E0001u) : 0x001E0001;
    const MSG key{window, c.message, c.vk, lParam, 0, {0, 0}};
    // Expected for every row, including those that post no character: the answer tells that a key
    // message was given, not that a character came of it.
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg{};
    const bool posted = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
    EXPECT_EQ(posted ? msg.message : 0, c.posted);
    if (posted && c.posted != 0) {
      EXPECT_EQ(msg.hwnd, window);
      EXPECT_EQ(msg.wParam, c.character);
      EXPECT_EQ(msg.lParam, lParam);
    }
    // Drops whatever is still queued, so that a surplus message cannot be taken for the next row's
    // character.
    TakeAll();
  }
  EXPECT_TRUE(StandinDestroyWindow(window));
}

// VK_PACKET carries its character in the high word of lParam.
TEST_F(Keyboard, PacketCarriesItsCharacter) {
  const HWND window = StandinCreateWindow(Ignore);
  ASSERT_NE(window, nullptr);
  // The high word 0x0078 is 'x' and the low word is a repeat count of 1.
  const MSG key{window, WM_KEYDOWN, VK_PACKET, 0x00780001, 0, {0, 0}};
  EXPECT_TRUE(TranslateMessage(&key));
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CHAR);
  EXPECT_EQ(msg.wParam, WPARAM{'x'});
  TakeAll();
  EXPECT_TRUE(StandinDestroyWindow(window));
}

}  // namespace
}  // namespace standin_test
