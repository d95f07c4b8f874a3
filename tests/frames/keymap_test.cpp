// KeyTest through the host emulator: which host key codes each Windows key sets, codes out of
// range, and the per-frame snapshot while the loop runs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "loop_fixture.h"

namespace {

using zuno::Ref;

constexpr int kVkOemMinus = 0xBD;
constexpr int kVkOemPlus = 0xBB;  // the Equals key
constexpr int kVkNumpad0 = 0x60;
constexpr int kVkLWin = 0x5B;

class KeyMapTest : public LoopFixture {
 protected:
  bool KeyTest(Ref field, int32_t code) { return host().Call(field, "KeyTest", {code}).boolean; }

  // Every host code 0..255 that reads as down.
  std::set<int32_t> DownCodes(Ref field) {
    std::set<int32_t> down;
    for (int32_t c = 0; c < 256; ++c) {
      if (KeyTest(field, c)) down.insert(c);
    }
    return down;
  }

  // The key as the program's window receives it: posted, then taken from the queue.
  void Press(int vk) {
    host().KeyDown(vk);
    host().DispatchPending();
  }
  void Lift(int vk) {
    host().KeyUp(vk);
    host().DispatchPending();
  }
};

struct KeyCase {
  int vk;
  std::set<int32_t> codes;
};

class KeyCodesTest : public KeyMapTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCodesTest, KeySetsExactlyItsHostCodes) {
  OpenField();
  EXPECT_TRUE(DownCodes(field_).empty());
  Press(GetParam().vk);
  EXPECT_EQ(DownCodes(field_), GetParam().codes);
  Lift(GetParam().vk);
  EXPECT_TRUE(DownCodes(field_).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodesTest,
    ::testing::Values(KeyCase{VK_PRIOR, {116}}, KeyCase{VK_NEXT, {121}},
                      KeyCase{VK_RETURN, {36, 76}},  // main and keypad Enter are both VK_RETURN
                      KeyCase{VK_INSERT, {114}}, KeyCase{kVkOemMinus, {27}},
                      KeyCase{kVkOemPlus, {24}}, KeyCase{VK_SHIFT, {56}}, KeyCase{VK_CONTROL, {59}},
                      KeyCase{VK_MENU, {58}}, KeyCase{VK_NUMLOCK, {71}}, KeyCase{VK_UP, {126}},
                      KeyCase{VK_ESCAPE, {53}}, KeyCase{VK_SPACE, {49}}, KeyCase{'A', {0}},
                      KeyCase{kVkNumpad0, {82}}, KeyCase{kVkLWin, {}}));

#ifndef _WIN32
// The stand-in keeps the generic Shift, Ctrl and Alt down while either side is.
INSTANTIATE_TEST_SUITE_P(Sides, KeyCodesTest,
                         ::testing::Values(KeyCase{VK_LSHIFT, {56}}, KeyCase{VK_RSHIFT, {56}},
                                           KeyCase{VK_LCONTROL, {59}}, KeyCase{VK_RCONTROL, {59}},
                                           KeyCase{VK_LMENU, {58}}, KeyCase{VK_RMENU, {58}}));
#endif

TEST_F(KeyMapTest, WithEveryKeyDownOnlyMappedCodesReadTrue) {
  OpenField();
  BYTE all[256];
  for (BYTE& b : all) b = 0x80;
  SetKeyboardState(all);
  const std::set<int32_t> unmapped = {10, 52, 54, 55,  60,  61,  62,  63,  64, 66,
                                      68, 70, 72, 73,  74,  77,  79,  80,  81, 90,
                                      93, 94, 95, 102, 104, 106, 108, 110, 112};
  std::set<int32_t> expected;
  for (int32_t c = 0; c <= 126; ++c) {
    if (unmapped.count(c) == 0) expected.insert(c);
  }
  EXPECT_EQ(DownCodes(field_), expected);
  for (int32_t c : {-1, 256, INT32_MIN, INT32_MAX, 256 + 116}) {
    EXPECT_FALSE(KeyTest(field_, c)) << c;
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
}

TEST_F(KeyMapTest, InsideRunTheMapIsTheSnapshotOfTheFrameStep) {
  OpenField();
  std::vector<bool> seen;
  RecordFrames(3, [&](Ref self, int n) {
    seen.push_back(KeyTest(self, 126));
    if (n == 1) {
      Press(VK_UP);  // the keyboard changes now, the map at the next frame step
      seen.push_back(KeyTest(self, 126));
    }
    if (n == 2) {
      Lift(VK_UP);
      seen.push_back(KeyTest(self, 126));
    }
  });
  host().Call(field_, "Run");
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, false}));
}

TEST_F(KeyMapTest, KeyPressedAndReleasedBetweenFramesIsNeverSeen) {
  OpenField();
  host().Set(field_, "FrameSpeed", 6);  // 100 ms apart
  std::vector<bool> seen;
  RecordFrames(2, [&](Ref self, int n) {
    seen.push_back(KeyTest(self, 126));
    if (n == 1) {
      host().After(20, [this] { host().KeyDown(VK_UP); });
      host().After(40, [this] { host().KeyUp(VK_UP); });
    }
  });
  host().Call(field_, "Run");
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
}

// Host code, then the virtual key that sets it, row by row.
constexpr std::pair<int32_t, int> kRows[] = {
    {53, 0x1B},   // Escape
    {122, 0x70},  // F1
    {120, 0x71},  // F2
    {99, 0x72},   // F3
    {118, 0x73},  // F4
    {96, 0x74},   // F5
    {97, 0x75},   // F6
    {98, 0x76},   // F7
    {100, 0x77},  // F8
    {101, 0x78},  // F9
    {109, 0x79},  // F10
    {103, 0x7A},  // F11
    {111, 0x7B},  // F12
    {105, 0x7C},  // F13
    {107, 0x7D},  // F14
    {113, 0x7E},  // F15
    {50, 0xC0},   // Grave accent
    {18, 0x31},   // Digit 1
    {19, 0x32},   // Digit 2
    {20, 0x33},   // Digit 3
    {21, 0x34},   // Digit 4
    {23, 0x35},   // Digit 5
    {22, 0x36},   // Digit 6
    {26, 0x37},   // Digit 7
    {28, 0x38},   // Digit 8
    {25, 0x39},   // Digit 9
    {29, 0x30},   // Digit 0
    {27, 0xBD},   // Minus
    {24, 0xBB},   // Equals
    {49, 0x20},   // Space
    {27, 0xBD},   // Minus
    {24, 0xBB},   // Equals
    {51, 0x08},   // Backspace
    {48, 0x09},   // Tab
    {12, 0x51},   // Letter Q
    {13, 0x57},   // Letter W
    {14, 0x45},   // Letter E
    {15, 0x52},   // Letter R
    {17, 0x54},   // Letter T
    {16, 0x59},   // Letter Y
    {32, 0x55},   // Letter U
    {34, 0x49},   // Letter I
    {31, 0x4F},   // Letter O
    {35, 0x50},   // Letter P
    {33, 0xDB},   // Left bracket
    {30, 0xDD},   // Right bracket
    {42, 0xDC},   // Backslash
    {57, 0x14},   // Caps Lock
    {0, 0x41},    // Letter A
    {1, 0x53},    // Letter S
    {2, 0x44},    // Letter D
    {3, 0x46},    // Letter F
    {5, 0x47},    // Letter G
    {4, 0x48},    // Letter H
    {38, 0x4A},   // Letter J
    {40, 0x4B},   // Letter K
    {37, 0x4C},   // Letter L
    {41, 0xBA},   // Semicolon
    {39, 0xDE},   // Quote
    {36, 0x0D},   // Enter
    {56, 0x10},   // Shift
    {6, 0x5A},    // Letter Z
    {7, 0x58},    // Letter X
    {8, 0x43},    // Letter C
    {9, 0x56},    // Letter V
    {11, 0x42},   // Letter B
    {45, 0x4E},   // Letter N
    {46, 0x4D},   // Letter M
    {43, 0xBC},   // Comma
    {47, 0xBE},   // Period
    {44, 0xBF},   // Slash
    {59, 0x11},   // Ctrl
    {58, 0x12},   // Alt
    {49, 0x20},   // Space
    {126, 0x26},  // Up arrow
    {125, 0x28},  // Down arrow
    {123, 0x25},  // Left arrow
    {124, 0x27},  // Right arrow
    {114, 0x2D},  // Insert
    {115, 0x24},  // Home
    {116, 0x21},  // Page Up
    {117, 0x2E},  // Delete
    {119, 0x23},  // End
    {121, 0x22},  // Page Down
    {71, 0x90},   // Num Lock
    {75, 0x6F},   // Keypad divide
    {67, 0x6A},   // Keypad multiply
    {89, 0x67},   // Keypad 7
    {91, 0x68},   // Keypad 8
    {92, 0x69},   // Keypad 9
    {78, 0x6D},   // Keypad minus
    {86, 0x64},   // Keypad 4
    {87, 0x65},   // Keypad 5
    {88, 0x66},   // Keypad 6
    {69, 0x6B},   // Keypad plus
    {83, 0x61},   // Keypad 1
    {84, 0x62},   // Keypad 2
    {85, 0x63},   // Keypad 3
    {76, 0x0D},   // Enter
    {82, 0x60},   // Keypad 0
    {65, 0x6E},   // Keypad decimal point
};

TEST_F(KeyMapTest, EveryVirtualKeySetsExactlyTheHostCodesOfItsRows) {
  static_assert(std::size(kRows) == 101);
  OpenField();
  for (int vk = 0; vk < 256; ++vk) {
    std::set<int32_t> expected;
    for (const auto& [code, key] : kRows) {
      if (key == vk) expected.insert(code);
    }
    BYTE state[256] = {};
    state[vk] = 0x80;
    SetKeyboardState(state);
    EXPECT_EQ(DownCodes(field_), expected) << "virtual key " << vk;
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
}

// The rule is the loop's `running` flag, not "inside a frame": after Stop the rest of the frame
// reads the keyboard afresh, and so does every KeyTest of a frame that Update performs.
TEST_F(KeyMapTest, KeyTestReadsAfreshWheneverTheLoopIsNotRunning) {
  OpenField();
  std::vector<bool> seen;
  RecordFrames(100, [&](Ref self, int n) {
    if (n != 1) return;
    Press(VK_UP);
    seen.push_back(KeyTest(self, 126));  // running: this frame's snapshot
    host().Call(self, "Stop");
    seen.push_back(KeyTest(self, 126));  // stopped: read now
    Lift(VK_UP);
    seen.push_back(KeyTest(self, 126));
  });
  host().Call(field_, "Run");
  host().OnEvent(field_, "NextFrame", [&](Ref self) {
    seen.push_back(KeyTest(self, 126));
    Press(VK_UP);
    seen.push_back(KeyTest(self, 126));
    Lift(VK_UP);
  });
  host().Call(field_, "Update");
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, true}));
}

TEST_F(KeyMapTest, TwoFieldsKeepSeparateMaps) {
  OpenField();
  const Ref other = host().AddControl(*window_, "Blitfield", 100, 100, 32, 32);
  std::vector<bool> seen;
  RecordFrames(2, [&](Ref self, int n) {
    if (n == 1) {
      Press(VK_UP);
      seen.push_back(KeyTest(other, 126));  // not running: reads the keyboard now
      seen.push_back(KeyTest(self, 126));   // running: still this frame's snapshot
    } else {
      seen.push_back(KeyTest(self, 126));
    }
  });
  host().Call(field_, "Run");
  Lift(VK_UP);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

}  // namespace
