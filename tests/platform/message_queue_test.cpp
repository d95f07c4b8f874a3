// The thread message queue: order, window and range filters, PM_NOREMOVE, dispatching to
// window procedures (also re-entrantly), destroyed windows and the posting limit.
#include <cstdint>
#include <vector>

#include "known_differences.h"
#include "standin_fixture.h"

namespace standin_test {
namespace {

// One entry of a window procedure. The defaulted comparison covers all four fields, so comparing
// vectors of calls checks the arguments, the number of calls and their order at once.
struct Call {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Call&, const Call&) = default;
};

// Global because a window procedure is a plain function with no access to the fixture. SetUp
// empties it, so each test sees only its own calls.
std::vector<Call> calls;

// The result depends on wParam, so a test can tell that DispatchMessageA passed it through: wParam
// 5 gives 50, while 0 is what it answers when no procedure is called.
LRESULT CALLBACK Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  calls.push_back({hwnd, message, wParam, lParam});
  return static_cast<LRESULT>(wParam) * 10;
}

class MessageQueue : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    calls.clear();
    a_ = StandinCreateWindow(Record);
    b_ = StandinCreateWindow(Record);
  }
  // A test may have destroyed a window already, and destroying it again just answers FALSE, so the
  // results are not checked.
  void TearDown() override {
    StandinDestroyWindow(a_);
    StandinDestroyWindow(b_);
    StandinTest::TearDown();
  }
  // The messages (only their numbers) that PeekMessageA removes with this filter, in order.
  static std::vector<UINT> Drain(HWND hwnd = nullptr, UINT first = 0, UINT last = 0) {
    std::vector<UINT> out;
    MSG msg;
    while (PeekMessageA(&msg, hwnd, first, last, PM_REMOVE)) out.push_back(msg.message);
    return out;
  }

  HWND a_ = nullptr;
  HWND b_ = nullptr;
};

// Counts its calls through the context pointer, so a count still at 0 proves that the clock was
// never read.
DWORD CountedClock(void* context) {
  return ++*static_cast<DWORD*>(context);
}

// Messages are stamped by the system's clock: posting never reads an injected clock, so that it
// moves no virtual time.
TEST_F(MessageQueue, OldestFirstWithEveryField) {
  DWORD reads = 0;
  StandinSetClock(CountedClock, &reads);
  EXPECT_TRUE(PostMessageA(a_, WM_USER, 1, -1));
  EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 1, 2, 3));
  // INTPTR_MIN would not survive being stored in 32 bits on a 64-bit build, whereas the -1 above
  // would come back intact through sign extension.
  EXPECT_TRUE(PostMessageA(b_, WM_USER + 2, 4, INTPTR_MIN));
  EXPECT_EQ(reads, 0u);

  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a_);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, -1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b_);
  EXPECT_EQ(msg.lParam, INTPTR_MIN);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, NoRemoveLeavesTheMessage) {
  PostMessageA(a_, WM_USER, 7, 0);
  PostMessageA(a_, WM_USER + 1, 8, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER, WM_USER + 1}));
}

TEST_F(MessageQueue, WindowFilter) {
  PostMessageA(a_, 0x401, 0, 0);
  PostMessageA(nullptr, 0x402, 0, 0);
  PostMessageA(b_, 0x403, 0, 0);
  PostMessageA(a_, 0x404, 0, 0);
  // The three drains depend on their order: each removes its own messages, and the last, without a
  // filter, shows what the others left.
  EXPECT_EQ(Drain(b_), (std::vector<UINT>{0x403}));
  // (HWND)-1 selects only messages posted with a null window; a null filter means every message.
  EXPECT_EQ(Drain(reinterpret_cast<HWND>(intptr_t{-1})), (std::vector<UINT>{0x402}));
  EXPECT_EQ(Drain(), (std::vector<UINT>{0x401, 0x404}));
}

TEST_F(MessageQueue, RangeFilter) {
  struct Case {
    UINT first, last;
    std::vector<UINT> taken;
  };
  // A posted WM_QUIT is a message like any other.
  const std::vector<Case> cases = {
      {0, 0, {WM_KEYDOWN, WM_LBUTTONDOWN, WM_QUIT, WM_USER}},
      {WM_KEYDOWN, WM_KEYDOWN, {WM_KEYDOWN}},
      {0x200, 0x2FF, {WM_LBUTTONDOWN}},
      {WM_USER, 0xFFFFFFFFu, {WM_USER}},
      {WM_QUIT, WM_KEYDOWN, {WM_KEYDOWN, WM_QUIT}},
      {0x300, 0x3FF, {}},
      {0x401, 0x400, {}},  // an empty range
      {1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    PostMessageA(a_, WM_KEYDOWN, 0, 0);
    PostMessageA(a_, WM_LBUTTONDOWN, 0, 0);
    PostMessageA(nullptr, WM_QUIT, 0, 0);
    PostMessageA(a_, WM_USER, 0, 0);
    // Both bounds are inclusive, and the result keeps posting order: WM_QUIT to WM_KEYDOWN yields
    // WM_KEYDOWN first although its number is higher. Only 0 with 0 means no filter, so 1 to 0
    // takes nothing, and 0x401 to 0x400 is not swapped, which would let WM_USER (0x400) through.
    EXPECT_EQ(Drain(nullptr, c.first, c.last), c.taken);
    // Removes what the filter left behind, so the next row starts from an empty queue.
    Drain();
  }
}

TEST_F(MessageQueue, BadArgumentsAndDeadWindows) {
  MSG msg{};
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(uintptr_t{0x1234}), WM_USER, 0, 0));
  if (KnownDifference("PostMessageA: to (HWND)-1") == nullptr) {
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(intptr_t{-1}), WM_USER, 0, 0));
  }
  EXPECT_EQ(StandinCreateWindow(nullptr), nullptr);

  PostMessageA(a_, WM_USER, 0, 0);
  // Sits between the two messages of a_, so destroying that window has to remove entries on both
  // sides and leave this one.
  PostMessageA(b_, WM_USER + 1, 0, 0);
  PostMessageA(a_, WM_USER + 2, 0, 0);
  EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(uintptr_t{0x1234}), 0, 0, PM_REMOVE));

  // Destroying a window drops its messages and refuses new ones.
  ASSERT_TRUE(StandinDestroyWindow(a_));
  EXPECT_FALSE(StandinDestroyWindow(a_));
  EXPECT_FALSE(PostMessageA(a_, WM_USER, 0, 0));
  EXPECT_FALSE(PeekMessageA(&msg, a_, 0, 0, PM_REMOVE));
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 1}));
  EXPECT_EQ(DispatchMessageA(&msg), 0);  // for a destroyed window
  EXPECT_TRUE(calls.empty());
}

TEST_F(MessageQueue, PostingStopsAtTheQueueLimit) {
  if (const char* why = KnownDifference("PostMessageA: the limit of 10000 messages")) {
    GTEST_SKIP() << why;
  }
  // The bound of 20000 ends the loop even if no limit is enforced; the count then fails the check
  // below.
  int posted = 0;
  while (posted < 20000 && PostMessageA(nullptr, WM_USER, 0, 0)) ++posted;
  EXPECT_EQ(posted, 10000);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Taking one message leaves 9999, so there is room for exactly this one.
  EXPECT_TRUE(PostMessageA(nullptr, WM_USER, 0, 0));
  StandinReset();
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, DispatchCallsTheWindowProcedure) {
  const MSG toA{a_, WM_USER, 5, 6, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&toA), 50);
  const MSG thread{nullptr, WM_USER, 5, 6, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&thread), 0);
  const MSG unknown{reinterpret_cast<HWND>(uintptr_t{0x1234}), WM_USER, 5, 6, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageA(&unknown), 0);
  if (KnownDifference("DispatchMessageA: a null message") == nullptr) {
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
  }
  // A single call is recorded, so neither the thread message nor the one for an unknown window
  // reached the procedure.
  EXPECT_EQ(calls, (std::vector<Call>{{a_, WM_USER, 5, 6}}));
}

// The key presses post their characters (Keyboard.CharactersOfKeyPresses has the layout).
TEST_F(MessageQueue, TranslateAnswersForKeyMessages) {
  const UINT keys[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
  for (UINT message : keys) {
    const MSG msg{a_, message, 'A', 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&msg)) << message;
  }
  // Asked once ahead of the loop, so the difference is marked and reported a single time.
  const bool wmChar = KnownDifference("TranslateMessage: WM_CHAR") == nullptr;
  for (UINT message : {WM_NULL, WM_CHAR, WM_LBUTTONDOWN, WM_USER}) {
    const MSG msg{a_, message, 'A', 0, 0, {0, 0}};
    if (message != WM_CHAR || wmChar) {
      EXPECT_FALSE(TranslateMessage(&msg)) << message;
    }
  }
  if (KnownDifference("TranslateMessage: a null message") == nullptr) {
    EXPECT_FALSE(TranslateMessage(nullptr));
  }
  // Only the two presses post a character; the releases answer TRUE but add nothing to the queue.
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_CHAR, WM_SYSCHAR}));
}

// A procedure that, on its first message, posts a thread message, pumps the next message of
// its own window (which comes back into it) and destroys its window.
HWND reentrantWindow = nullptr;
// Counts the calls that go past the early return, so 1 shows that the nested call did not pump or
// destroy again.
int reentrantDepth = 0;

LRESULT CALLBACK Reentrant(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  calls.push_back({hwnd, message, wParam, lParam});
  // The nested call, for WM_USER + 1, ends here, which limits the recursion to one level.
  if (message != WM_USER) return 1;
  ++reentrantDepth;
  PostMessageA(nullptr, WM_USER + 9, 0, 0);
  MSG inner;
  // Filtering by its own window makes this take WM_USER + 1 and leave the message for a_ in the
  // queue.
  if (PeekMessageA(&inner, hwnd, 0, 0, PM_REMOVE)) {
    TranslateMessage(&inner);
    DispatchMessageA(&inner);
  }
  // Runs while the procedure is still active and drops the window's remaining message, WM_USER +
  // 2.
  EXPECT_TRUE(StandinDestroyWindow(hwnd));
  return 2;
}

TEST_F(MessageQueue, ProceduresMayPumpAndDestroyTheirWindow) {
  reentrantDepth = 0;
  reentrantWindow = StandinCreateWindow(Reentrant);
  PostMessageA(reentrantWindow, WM_USER, 1, 0);
  PostMessageA(reentrantWindow, WM_USER + 1, 2, 0);
  PostMessageA(reentrantWindow, WM_USER + 2, 3, 0);
  PostMessageA(a_, WM_USER + 3, 4, 0);

  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The result is the outer call's 2, not the 1 that the nested dispatch returned.
  EXPECT_EQ(DispatchMessageA(&msg), 2);
  EXPECT_EQ(reentrantDepth, 1);
  EXPECT_EQ(calls, (std::vector<Call>{{reentrantWindow, WM_USER, 1, 0},
                                      {reentrantWindow, WM_USER + 1, 2, 0}}));
  // The third message of the destroyed window is gone; the others remain in order.
  EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 3, WM_USER + 9}));
  // msg still holds the first WM_USER, whose window is now gone, so no procedure runs and the
  // answer is 0.
  EXPECT_EQ(DispatchMessageA(&msg), 0);
}

}  // namespace
}  // namespace standin_test
