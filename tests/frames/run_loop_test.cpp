// The frame loop through the host emulator: timing on the virtual clock (which moves 1 ms at
// every tick-count read, so one pass of the loop is about 1 ms), stopping, re-entry, and fields
// closed while their loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "loop_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlack{0, 0, 0};

class RunLoopTest : public LoopFixture {
 protected:
  // Two overlapping 8 x 8 red sprites in groups 1 and 2 at (0, 0) and (4, 4), with a Collision
  // handler that counts (set before the window is shown, so the field gets a collision set).
  void OpenFieldWithPair(std::function<void(Ref)> onCollision = {}) {
    OpenField(64, 64, [this, onCollision](Ref f) {
      host().OnEvent(f, "Collision", [onCollision](Ref self, Ref, Ref) {
        if (onCollision) onCollision(self);
      });
    });
    const Ref picture = Square(8, kRed);
    a_ = host().Call(field_, "NewSprite", {picture, 0, 0}).ref;
    b_ = host().Call(field_, "NewSprite", {picture, 4, 4}).ref;
    host().Set(a_, "Group", 1);
    host().Set(b_, "Group", 2);
  }

  void Run() { host().Call(field_, "Run"); }

  Ref a_ = nullptr;
  Ref b_ = nullptr;
};

// ---- Timing ------------------------------------------------------------------------------

struct FirstFrameCase {
  int32_t frameSpeed;
  DWORD startTime;
};

class FirstFrameTest : public RunLoopTest, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(FirstFrameTest, ComesAtOnce) {
  OpenField();
  host().SetTime(GetParam().startTime);
  host().Set(field_, "FrameSpeed", GetParam().frameSpeed);
  RecordFrames(1);
  const DWORD start = host().Now();
  Run();
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_LE(frames_[0] - start, 3u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FirstFrameTest,
                         ::testing::Values(FirstFrameCase{60, 1000}, FirstFrameCase{0, 1000},
                                           // A clock above 2^31 and one about to wrap.
                                           FirstFrameCase{2, 0x80000010u},
                                           FirstFrameCase{2, 0xFFFFFFF0u},
                                           FirstFrameCase{INT32_MAX, 1000},
                                           FirstFrameCase{INT32_MAX, 0xFFFFFFF0u}));

struct IntervalCase {
  int32_t frameSpeed;
  uint32_t intervalMs;
};

class IntervalTest : public RunLoopTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalTest, FramesStartOneIntervalApart) {
  OpenField();
  host().Set(field_, "FrameSpeed", GetParam().frameSpeed);
  RecordFrames(5);
  Run();
  ASSERT_EQ(frames_.size(), 5u);
  for (uint32_t gap : Gaps()) {
    EXPECT_GE(gap, GetParam().intervalMs);
    EXPECT_LE(gap, GetParam().intervalMs + 1);  // within one pass
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, IntervalTest,
                         ::testing::Values(IntervalCase{1, 16}, IntervalCase{2, 33},
                                           IntervalCase{3, 50}, IntervalCase{4, 66},
                                           IntervalCase{6, 100}));

TEST_F(RunLoopTest, SpeedBeyond32BitProductKeepsItsInterval) {
  // 21475 x 100000 does not fit 32 bits; taken wide it is 357916 ms.
  OpenField();
  host().Set(field_, "FrameSpeed", 21475);
  RecordFrames(2);
  Run();
  ASSERT_EQ(frames_.size(), 2u);
  EXPECT_GE(Gaps()[0], 357916u);
  EXPECT_LE(Gaps()[0], 357917u);
}

class EveryPassTest : public RunLoopTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EveryPassTest, ZeroAndNegativeSpeedsGiveAFrameOnEveryPass) {
  OpenField();
  host().Set(field_, "FrameSpeed", GetParam());
  RecordFrames(5);
  Run();
  ASSERT_EQ(frames_.size(), 5u);
  for (uint32_t gap : Gaps()) EXPECT_LE(gap, 2u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, EveryPassTest, ::testing::Values(0, -1, -21475, INT32_MIN));

TEST_F(RunLoopTest, FrameThatOverrunsIsFollowedAtTheNextPass) {
  OpenField();
  host().Set(field_, "FrameSpeed", 2);
  RecordFrames(4, [this](Ref, int n) {
    if (n == 2) host().Advance(50);
  });
  Run();
  ASSERT_EQ(frames_.size(), 4u);
  const std::vector<uint32_t> gaps = Gaps();
  EXPECT_LE(gaps[0] - 33, 1u);
  EXPECT_GE(gaps[1], 50u);
  EXPECT_LE(gaps[1], 52u);      // no waiting once the frame is late
  EXPECT_LE(gaps[2] - 33, 1u);  // and the interval counts from the late frame
}

TEST_F(RunLoopTest, NoFrameComesEarlyWhenTheTickCountWraps) {
  OpenField();
  host().SetTime(0xFFFFFF00u);
  host().Set(field_, "FrameSpeed", 2);
  RecordFrames(12);
  Run();
  ASSERT_EQ(frames_.size(), 12u);
  EXPECT_GT(frames_.front(), frames_.back());  // the run crossed the wrap
  for (uint32_t gap : Gaps()) {
    EXPECT_GE(gap, 33u);
    EXPECT_LE(gap, 34u);
  }
}

TEST_F(RunLoopTest, FrameSpeedChangedDuringRunActsAtTheNextRun) {
  OpenField();
  host().Set(field_, "FrameSpeed", 2);
  RecordFrames(4, [this](Ref self, int n) {
    if (n == 1) host().Set(self, "FrameSpeed", 60);
  });
  Run();
  ASSERT_EQ(frames_.size(), 4u);
  for (uint32_t gap : Gaps()) EXPECT_LE(gap - 33, 1u);

  frames_.clear();
  RecordFrames(2);
  Run();
  ASSERT_EQ(frames_.size(), 2u);
  EXPECT_LE(Gaps()[0] - 1000, 1u);
}

// Every pass reads the clock once (1 ms) and hands on at most one message, so queued messages
// reach their windows one pass apart; an Update that one of them runs between two frames leaves
// the rate of the loop as it was.
TEST_F(RunLoopTest, OneMessagePerPassAndUpdateLeavesTheTimingAlone) {
  OpenField();
  host().Set(field_, "FrameSpeed", 6);  // 100 ms
  std::vector<DWORD> dispatched;
  RecordFrames(5, [&](Ref self, int n) {
    if (n != 1) return;
    for (int i = 0; i < 4; ++i) host().PostAction([&] { dispatched.push_back(host().Now()); });
    host().PostAction([this, self] { host().Call(self, "Update"); });
  });
  Run();
  ASSERT_EQ(dispatched.size(), 4u);
  for (size_t i = 1; i < dispatched.size(); ++i) {
    EXPECT_GE(dispatched[i] - dispatched[i - 1], 1u) << i;
    EXPECT_LE(dispatched[i] - dispatched[i - 1], 2u) << i;
  }
  // Frames 1 and 3 to 5 came from the loop, frame 2 from the Update.
  ASSERT_EQ(frames_.size(), 5u);
  EXPECT_LE(frames_[1] - frames_[0], 10u);
  EXPECT_LE(frames_[2] - frames_[0] - 100, 1u);
  EXPECT_LE(frames_[3] - frames_[2] - 100, 1u);
}

// ---- Ending the loop ---------------------------------------------------------------------

class StopMethodTest : public RunLoopTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(StopMethodTest, InsideNextFrameFinishesThatFrameAndPass) {
  int collisions = 0;
  OpenFieldWithPair([&collisions](Ref) { ++collisions; });
  bool dispatched = false;
  host().OnEvent(field_, "NextFrame", [&](Ref self) {
    frames_.push_back(host().Now());
    host().Set(a_, "X", 6);  // still over b
    host().Set(a_, "Y", 6);
    host().PostAction([&dispatched] { dispatched = true; });
    host().Call(self, GetParam());
  });
  Run();
  EXPECT_EQ(frames_.size(), 1u);
  EXPECT_EQ(collisions, 1);             // the collision pass of the stopping frame
  EXPECT_TRUE(dispatched);              // and the message step of its pass
  EXPECT_EQ(FieldPixel(13, 13), kRed);  // composed with a at its new place
  EXPECT_EQ(FieldPixel(1, 1), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Methods, StopMethodTest, ::testing::Values("Stop", "Close"));

TEST_F(RunLoopTest, StopAndCloseOutsideRunChangeNothing) {
  OpenField();
  host().Call(field_, "Stop");
  host().Call(field_, "Close");
  RecordFrames(2);
  Run();
  EXPECT_EQ(frames_.size(), 2u);  // the field is still open and runs
}

TEST_F(RunLoopTest, RunInsideRunChecksBoundsAndReturnsAtOnce) {
  OpenField(64, 64);
  size_t framesWhenNestedReturned = 0;
  RecordFrames(3, [&](Ref self, int n) {
    if (n != 1) return;
    host().SetControlBounds(self, zuno::Bounds{kLeft, kTop, 96, 64});
    host().Call(self, "Run");
    framesWhenNestedReturned = frames_.size();
  });
  Run();
  EXPECT_EQ(framesWhenNestedReturned, 1u);
  EXPECT_EQ(frames_.size(), 3u);
  // The nested Run rebuilt the buffers at the new width; the outer loop then showed all of it.
  EXPECT_EQ(FieldPixel(80, 10), kBlack);
}

struct ClickCase {
  const char* property;
  bool set;
};

class ClickToStopTest : public RunLoopTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickToStopTest, LeftButtonEndsRunOnlyWhenSet) {
  OpenField();
  host().Set(field_, "FrameSpeed", 60);
  host().Set(field_, GetParam().property, GetParam().set);
  DWORD pressed = 0;
  host().After(300, [&] {
    host().MouseButton(true);
    pressed = host().Now();
  });
  if (!GetParam().set) host().StopRunAfter(field_, 2500);
  RecordFrames(100);
  Run();
  const DWORD ended = host().Now();
  host().MouseButton(false);
  ASSERT_NE(pressed, 0u);
  if (GetParam().set) {
    EXPECT_EQ(frames_.size(), 1u);
    EXPECT_LE(ended - pressed, 3u);
  } else {
    EXPECT_EQ(frames_.size(), 3u);
    EXPECT_GE(ended - pressed, 2000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Properties, ClickToStopTest,
                         ::testing::Values(ClickCase{"ClickToStop", true},
                                           ClickCase{"ClickToStop", false},
                                           ClickCase{"ClickToClose", true},
                                           ClickCase{"ClickToClose", false}));

// ---- Update ------------------------------------------------------------------------------

TEST_F(RunLoopTest, UpdateWithoutRunPerformsOneFrame) {
  int collisions = 0;
  OpenFieldWithPair([&collisions](Ref) { ++collisions; });
  RecordFrames(100);
  host().Call(field_, "Update");
  EXPECT_EQ(frames_.size(), 1u);
  EXPECT_EQ(collisions, 1);
  EXPECT_EQ(FieldPixel(2, 2), kRed);
  EXPECT_EQ(FieldPixel(11, 11), kRed);
}

TEST_F(RunLoopTest, UpdateInsideNextFrameRaisesItAgain) {
  OpenField();
  bool nested = false;
  RecordFrames(1, [&](Ref self, int) {
    if (nested) return;
    nested = true;
    host().Call(self, "Update");
  });
  Run();
  EXPECT_EQ(frames_.size(), 2u);
}

// A NextFrame handler that calls Update, or Stop and then Run, with no guard: 64 of them run
// nested on the field, and the 65th call does nothing at all, not even look at the control's
// size. Then everything unwinds.
TEST_F(RunLoopTest, UnguardedFrameInsideNextFrameStopsSixtyFourDeep) {
  for (const std::string method : {"Update", "Run"}) {
    SCOPED_TRACE(method);
    ResetHost();
    OpenField();
    host().Call(field_, "Update");  // the buffers are built
    host().ClearLogs();
    host().Call(field_, "Update");
    const int boundsPerFrame = host().CallCount("GetControlBounds");
    int frames = 0, depth = 0, deepest = 0;
    host().OnEvent(field_, "NextFrame", [&](Ref self) {
      ++frames;
      deepest = std::max(deepest, ++depth);
      if (method == "Run") host().Call(self, "Stop");
      host().Call(self, method);
      --depth;
    });
    host().ClearLogs();
    host().Call(field_, method);
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(deepest, 64);
    EXPECT_EQ(host().CallCount("GetControlBounds"), 64 * boundsPerFrame);
  }
}

// ---- Fields that change or close under the loop -------------------------------------------

TEST_F(RunLoopTest, BuildThatFailsInsideAFrameSkipsComposition) {
  OpenFieldWithPair();
  RecordFrames(3, [this](Ref self, int n) {
    if (n != 1) return;
    // A negative width: the rebuild that the Depth change makes gets no frame buffer.
    host().SetControlBounds(self, zuno::Bounds{kLeft, kTop, -5, 64});
    host().Set(self, "Depth", 32);
  });
  Run();
  EXPECT_EQ(frames_.size(), 3u);
  host().Call(field_, "Update");  // and on demand, the same
  EXPECT_EQ(frames_.size(), 4u);
}

enum class CloseWay { kPostedFromNextFrame, kInsideNextFrame, kInsideCollision, kPostedAction };

class ClosedMidRunTest : public RunLoopTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ClosedMidRunTest, LoopEndsAfterThatPassAndReleasesEverything) {
  const CloseWay way = GetParam();
  int collisions = 0;
  OpenFieldWithPair([&](Ref) {
    ++collisions;
    if (way == CloseWay::kInsideCollision && frames_.size() == 2) host().CloseWindow(*window_);
  });
  RecordFrames(10, [&](Ref, int n) {
    if (n != 2) return;
    if (way == CloseWay::kPostedFromNextFrame) host().PostClose(*window_);
    if (way == CloseWay::kInsideNextFrame) host().CloseWindow(*window_);
    if (way == CloseWay::kPostedAction) host().PostAction([this] { host().CloseWindow(*window_); });
  });
  Run();
  EXPECT_EQ(frames_.size(), 2u);
  EXPECT_FALSE(window_->open());
  EXPECT_FALSE(host().Alive(field_));  // Run gave back the use it held
  // A field closed in its NextFrame has no collision pass left for that frame.
  EXPECT_EQ(collisions, way == CloseWay::kInsideNextFrame ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosedMidRunTest,
                         ::testing::Values(CloseWay::kPostedFromNextFrame,
                                           CloseWay::kInsideNextFrame, CloseWay::kInsideCollision,
                                           CloseWay::kPostedAction));

TEST_F(RunLoopTest, ClosedFieldNeitherRunsNorUpdates) {
  OpenField();
  RecordFrames(100);
  host().Hold(field_);
  host().CloseWindow(*window_);
  host().Call(field_, "Update");
  host().Call(field_, "Run");
  EXPECT_TRUE(frames_.empty());
  host().Release(field_);
  EXPECT_FALSE(host().Alive(field_));
}

}  // namespace
