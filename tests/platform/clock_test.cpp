// GetTickCount: the injected clock, wrapping at 2^32, and the wall clock by default.
#include <chrono>
#include <thread>

#include "standin_fixture.h"

namespace standin_test {
namespace {

using Clock = StandinTest;

// Checks where GetTickCount gets its time: from a function installed with StandinSetClock, or from
// the wall clock when none is set. Step returns the stored time and then advances it, so its
// context also shows whether it was asked.
struct Stepper {
  DWORD now;
  DWORD step;
};

DWORD Step(void* context) {
  auto* s = static_cast<Stepper*>(context);
  const DWORD now = s->now;
  s->now += s->step;
  return now;
}

TEST_F(Clock, InjectedClockWrapsAtTwoToThe32) {
  Stepper stepper{0xFFFFFFF0u, 8};
  StandinSetClock(Step, &stepper);
  const DWORD expected[] = {0xFFFFFFF0u, 0xFFFFFFF8u, 0x00000000u, 0x00000008u};
  DWORD previous = 0;
  for (size_t i = 0; i < std::size(expected); ++i) {
    const DWORD now = GetTickCount();
    EXPECT_EQ(now, expected[i]);
    if (i > 0) {
      // Unsigned subtraction wraps as well: 0 - 0xFFFFFFF8 is 8.
      EXPECT_EQ(DWORD(now - previous), 8u);  // elapsed time across the wrap
    }
    previous = now;
  }
}

TEST_F(Clock, WallClockByDefaultAndAfterReset) {
  Stepper stepper{5, 0};
  StandinSetClock(Step, &stepper);
  EXPECT_EQ(GetTickCount(), 5u);
  StandinSetClock(nullptr, &stepper);
  const DWORD start = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const DWORD elapsed = GetTickCount() - start;
  // Below the 20 ms slept, to allow for a coarse tick.
  EXPECT_GE(elapsed, 15u);
  EXPECT_LT(elapsed, 10000u);

  Stepper counting{100, 1};
  StandinSetClock(Step, &counting);
  EXPECT_EQ(GetTickCount(), 100u);
  StandinReset();
  GetTickCount();
  // One call moved it from 100 to 101; a second would have made it 102.
  EXPECT_EQ(counting.now, 101u);  // no longer asked
}

}  // namespace
}  // namespace standin_test
