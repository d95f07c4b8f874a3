// The virtual clock, scheduled actions, input through the message queue, the run guard and the
// captured debug output.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"

namespace {

using zuno::Ref;
using zuno::Value;

// Gives each test a window with one Panel, whose Spin, Stop, KeyState and Say methods let the
// plug-in's side of the clock and input be seen.
class ClockTest : public FakeTest {
 protected:
  void SetUp() override {
    FakeTest::SetUp();
    window_ = &host().OpenWindow(40, 40);
    panel_ = host().AddControl(*window_, "Panel", 0, 0, 10, 10);
  }
  zuno::Window* window_ = nullptr;
  Ref panel_ = nullptr;
};

TEST_F(ClockTest, EveryReadMovesTheClockOnAndItWraps) {
  EXPECT_EQ(host().Now(), 1000u);
  // A read returns the time first and moves it on by one afterwards, so this gives 1000 and the
  // next 1001. Now() does not move it.
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(GetTickCount(), 1001u);
  host().SetTime(0xFFFFFFFEu);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFEu);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
  EXPECT_EQ(GetTickCount(), 0u);
  host().SetAutoAdvance(0);
  // The read that returned 0 had already moved the clock to 1. With no automatic step it stays
  // there, and Advance(10) brings it to 11.
  EXPECT_EQ(GetTickCount(), 1u);
  EXPECT_EQ(GetTickCount(), 1u);
  host().Advance(10);
  EXPECT_EQ(host().Now(), 11u);
}

TEST_F(ClockTest, ActionsRunWhenTheirTimeComesAcrossTheWrap) {
  host().SetTime(0xFFFFFFF0u);
  int ran = 0;
  // 0xFFFFFFF0 + 0x20 wraps to 0x10. A plain comparison of now with the due time would take the
  // action as overdue at once.
  host().At(0x10u, [&] { ++ran; });  // 32 ms ahead, past the wrap
  host().Advance(31);
  EXPECT_EQ(ran, 0);
  host().Advance(1);
  EXPECT_EQ(ran, 1);
  host().After(5, [&] { ++ran; });
  // The clock stands at 0x10 and the action is due at 0x15. Five reads return 0x10 to 0x14 and
  // leave the clock on 0x15; the sixth read runs the action.
  for (int i = 0; i < 5; ++i) (void)GetTickCount();
  EXPECT_EQ(ran, 1);
  (void)GetTickCount();
  EXPECT_EQ(ran, 2);
}

TEST_F(ClockTest, StopRunAfterEndsALoopThroughItsMessages) {
  const DWORD start = host().Now();
  host().StopRunAfter(panel_, 100);
  host().Call(panel_, "Spin");
  EXPECT_GE(host().Now() - start, 100u);
  EXPECT_LT(host().Now() - start, 110u);
}

TEST_F(ClockTest, ProgramActionsRunInsideTheLoop) {
  int pings = 0;
  host().OnEvent(panel_, "Ping", [&](Ref, int32_t) { ++pings; });
  host().After(20, [&] {
    // Spin takes at most one message per pass and ends after the pass in which Stop ran, so Fire
    // has to be posted ahead of Stop.
    host().PostAction([&] { host().Call(panel_, "Fire", {1}); });
    host().PostAction([&] { host().Call(panel_, "Stop"); });
  });
  host().Call(panel_, "Spin");
  EXPECT_EQ(pings, 1);
}

TEST_F(ClockTest, TheMouseButtonIsLiveAtOnce) {
  host().After(30, [&] { host().MouseButton(true); });
  host().Call(panel_, "Spin");
  EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  host().MouseButton(false);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST_F(ClockTest, KeysReachTheKeyboardStateWhenTheirMessageIsTaken) {
  host().KeyDown(VK_SPACE);
  EXPECT_NE(GetAsyncKeyState(VK_SPACE) & 0x8000, 0);
  // KeyState reads the keyboard state, which lags behind the asynchronous state until the key's
  // message is dispatched.
  EXPECT_EQ(host().Call(panel_, "KeyState", {VK_SPACE}), Value(false));
  host().DispatchPending();
  EXPECT_EQ(host().Call(panel_, "KeyState", {VK_SPACE}), Value(true));
  host().KeyUp(VK_SPACE);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0x8000, 0);
  host().DispatchPending();
  EXPECT_EQ(host().Call(panel_, "KeyState", {VK_SPACE}), Value(false));
}

TEST_F(ClockTest, TheRunGuardStopsALoopThatDoesNotEnd) {
  // Spin leaves its loop through Stop or the left button, and this test uses neither.
  host().SetRunLimit(500);
  host().Call(panel_, "Spin");                          // nothing stops it but the guard
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);  // let go once the call returned
  const zuno::Report& r = Finish();
  EXPECT_EQ(r.Count(zuno::FaultKind::kRunLimit), 1) << r.text;
  EXPECT_TRUE(r.CleanExcept({zuno::FaultKind::kRunLimit})) << r.text;
}

TEST_F(ClockTest, DebugOutputIsCaptured) {
  host().Call(panel_, "Say", {0});
  host().Call(panel_, "Say", {1});
  EXPECT_EQ(host().DebugOutput(), "zero\nnot zero\n");
}

}  // namespace
