// Program code that re-enters a build or a scroll: a frame loop started from a PaintTile handler
// while the tiles of a rebuild are painted, the PaintTile method called while a scroll paints its
// new column, and a Backdrop set to the picture it already holds. All came from the fuzz harness
// (tests/fuzz_corpus: seed-stop-from-anywhere, regress-draw-into-view-while-columns-settle,
// regress-backdrop-set-to-itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "loop_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr Rgb kRed{255, 0, 0};

class ReentrantBuildTest : public LoopFixture {};

TEST_F(ReentrantBuildTest, RunInsideARebuildsPaintingLeavesTheScreenShowingTheBackground) {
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

// Every tile red with a blue line along its top row.
void PaintStriped(zuno::Host& host, Ref g) {
  host.FillRect(g, 0, 0, 64, 64, kRed);
  host.FillRect(g, 0, 0, 64, 1, Rgb{0, 0, 255});
}

TEST_F(ReentrantBuildTest, TileRepaintedWhileAScrollPaintsItsColumnLandsWhereTheViewIs) {
  bool inScroll = false;
  const Ref field = OpenField(180, 150, [&](Ref f) {
    host().OnEvent(f, "PaintTile", [&](Ref self, Ref g, int32_t, int32_t) {
      PaintStriped(host(), g);
      if (!inScroll) return;
      inScroll = false;
      // The frame buffer already shows the view 9 rows further up; the rows have not settled.
      host().Call(self, "PaintTile", {1, 0});
      host().Call(self, "Update");
    });
  });
  for (int i = 0; i < 7; ++i) host().Call(field, "Scroll", {-9, -9});
  inScroll = true;
  host().Call(field, "Scroll", {-9, -9});  // the columns settle, painting column -2
  ASSERT_FALSE(inScroll);
  // World row 0, the top row of tiles (0, 0) and (1, 0), now lies at view row 72.
  for (const int32_t x : {100, 140}) {
    EXPECT_EQ(FieldPixel(x, 72), (Rgb{0, 0, 255})) << x;
    EXPECT_EQ(FieldPixel(x, 63), kRed) << x;
    EXPECT_EQ(FieldPixel(x, 73), kRed) << x;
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

// A PaintTile handler that changes Depth or Backdrop on every event starts a rebuild from inside
// each rebuild; the one nested 64 deep does nothing, so the chain ends and the field is whole.
TEST_F(ReentrantBuildTest, HandlerThatRebuildsOnEveryEventStopsSixtyFourDeep) {
  for (const char* property : {"Depth", "Backdrop"}) {
    SCOPED_TRACE(property);
    ResetHost();
    const Ref field = OpenField(180, 100);
    const Ref red = Square(50, kRed);
    host().Call(field, "Update");
    int events = 0, depth = 0, deepest = 0;
    host().OnEvent(field, "PaintTile", [&](Ref self, Ref, int32_t, int32_t) {
      ++events;
      deepest = std::max(deepest, ++depth);
      if (std::string(property) == "Depth") {
        host().Set(self, "Depth", host().Get(self, "Depth").integer == 16 ? 32 : 16);
      } else {
        host().Set(self, "Backdrop", red);
      }
      --depth;
    });
    host().Set(field, property,
               std::string(property) == "Depth" ? zuno::Value{16} : zuno::Value{red});
    EXPECT_EQ(deepest, 64);
    // The innermost build paints all 6 x 5 of its tiles; each outer one ends after its first.
    EXPECT_EQ(events, 63 + 6 * 5);
    host().ClearEvent(field, "PaintTile");
    host().Call(field, "Update");
    if (std::string(property) == "Backdrop") {
      EXPECT_EQ(FieldPixel(5, 5), kRed);
    }
  }
}

}  // namespace
