// KeyTest through the host emulator: which host key codes each Windows key sets, codes out of
// range, and the per-frame snapshot while the loop runs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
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
  REQUIRE_VIRTUAL_CLOCK();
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
