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

KeyBytes State() {
  KeyBytes keys;
  keys.fill(0xCC);
  EXPECT_TRUE(GetKeyboardState(keys.data()));
  return keys;
}

class Keyboard : public StandinTest {
 protected:
  static void Post(UINT message, WPARAM vk, LPARAM lParam = 0) {
    ASSERT_TRUE(PostMessageA(nullptr, message, vk, lParam));
  }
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
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(State()[VK_LEFT], 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(State()[VK_LEFT], 0x81);  // down, toggled

  Post(WM_KEYUP, VK_LEFT);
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
    StandinReset();
    for (UINT message : c.messages) {
      if (message != 0) Post(message, VK_CAPITAL);
    }
    TakeAll();
    EXPECT_EQ(State()[VK_CAPITAL], c.expected);
  }
}

constexpr LPARAM ScanCode(UINT code) {
  return static_cast<LPARAM>(code << 16);
}
constexpr LPARAM kExtended = LPARAM{1} << 24;

TEST_F(Keyboard, ModifierMessagesSetTheirSideAndTheGenericKey) {
  struct Case {
    WPARAM vk;
    LPARAM lParam;
    int side;
  };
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
    const int generic = c.side <= VK_RSHIFT     ? VK_SHIFT
                        : c.side <= VK_RCONTROL ? VK_CONTROL
                                                : VK_MENU;
    const int other = c.side % 2 == 0 ? c.side + 1 : c.side - 1;
    Post(WM_KEYDOWN, c.vk, c.lParam);
    TakeAll();
    KeyBytes keys = State();
    EXPECT_EQ(keys[c.side] & 0x80, 0x80);
    EXPECT_EQ(keys[generic] & 0x80, 0x80);
    EXPECT_EQ(keys[other], 0);
    Post(WM_KEYUP, c.vk, c.lParam);
    TakeAll();
    keys = State();
    EXPECT_EQ(keys[c.side] & 0x80, 0);
    EXPECT_EQ(keys[generic] & 0x80, 0);
  }
}

TEST_F(Keyboard, GenericKeyStaysDownWhileEitherSideIs) {
  Post(WM_KEYDOWN, VK_SHIFT, ScanCode(0x2A));
  Post(WM_KEYDOWN, VK_SHIFT, ScanCode(0x36));
  Post(WM_KEYUP, VK_SHIFT, ScanCode(0x2A));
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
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
  if (KnownDifference("GetKeyboardState: a null buffer") == nullptr) {
    EXPECT_FALSE(GetKeyboardState(nullptr));
  }
  EXPECT_EQ(State(), wanted);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);  // the live state is another thing
}

TEST_F(Keyboard, AsyncStateIsTheLiveStateOnly) {
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
  StandinSetAsyncKey(VK_LBUTTON, TRUE);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
  EXPECT_EQ(State()[VK_LBUTTON], 0);  // the thread state follows messages only
  StandinSetAsyncKey(VK_LBUTTON, FALSE);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

  Post(WM_KEYDOWN, 'Q');
  TakeAll();
  EXPECT_EQ(GetAsyncKeyState('Q'), 0);

  StandinSetAsyncKey(VK_RMENU, TRUE);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_LMENU), 0);
  StandinSetAsyncKey(VK_RMENU, FALSE);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);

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

}  // namespace
}  // namespace standin_test
