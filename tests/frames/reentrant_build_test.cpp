// Program code that re-enters a build: a frame loop started from a PaintTile handler while the
// tiles of a rebuild are painted, and a Backdrop set to the picture it already holds. Both came
// from the fuzz harness (tests/fuzz_corpus: seed-stop-from-anywhere, regress-backdrop-set-to-
// itself).
#include <gtest/gtest.h>

#include "loop_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr Rgb kRed{255, 0, 0};

class ReentrantBuildTest : public LoopFixture {};

TEST_F(ReentrantBuildTest, RunInsideARebuildsPaintingLeavesTheScreenShowingTheBackground) {
  REQUIRE_VIRTUAL_CLOCK();
  const Ref field = OpenField(180, 100);
  const Ref backdrop = Square(50, kRed);
  host().Set(field, "Backdrop", backdrop);
  RecordFrames(1);
  bool started = false;
  host().OnEvent(field, "PaintTile", [&](Ref self, Ref, int32_t, int32_t) {
    if (started) return;
    started = true;
    host().Call(self, "Run");  // composes while the new frame buffer is still blank
  });
  host().Set(field, "Depth", 16);  // rebuilds: the first tile painted starts the loop
  ASSERT_TRUE(started);
  host().Call(field, "Update");
  // Every cell of the view, also those that the loop inside the build had copied and cleaned.
  for (const int32_t x : {5, 130, 175}) {
    for (const int32_t y : {5, 95}) EXPECT_EQ(FieldPixel(x, y), kRed) << x << "," << y;
  }
}

TEST_F(ReentrantBuildTest, BackdropSetToThePictureItHoldsKeepsIt) {
  const Ref field = OpenField(64, 64);
  const Ref backdrop = Square(10, kRed);
  host().Set(field, "Backdrop", backdrop);
  host().Release(backdrop);  // the field holds its last use
  host().Set(field, "Backdrop", host().Get(field, "Backdrop"));
  ASSERT_TRUE(host().Alive(backdrop));
  host().Call(field, "Update");
  EXPECT_EQ(FieldPixel(30, 30), kRed);
}

}  // namespace
