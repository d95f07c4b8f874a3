// The Blitfield control's life: start values, what open, redraw and close make and release,
// Depth, Backdrop and Surface, the buffers RebuildBuffers builds, and a closed field.
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;
using zuno::Value;

// Each test drives the control through the host and then reads the engine's records through Field
// and Sprite, so it checks both what a program sees and what the library holds. The tests that
// compare picture colours set Depth to 32 first, because a 100 x 100 Pattern has 10000 colours and
// the start depth of 8 bits cannot hold that many.
class BlitfieldTest : public EngineTest {
 protected:
  // A picture whose every pixel tells its position.
  Ref Pattern(int32_t w, int32_t h) {
    // Red and green carry twice the coordinate in one byte, so pixels stay distinct up to 128 a
    // side: x = 99 gives 198, but x = 128 gives 256, which wraps to 0 like x = 0.
    return host().MakePicture(w, h, 32, [](int32_t x, int32_t y) {
      return Rgb{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 77};
    });
  }
  // Reads the engine's own buffer in memory, so a result does not depend on what the host has
  // drawn on the window.
  static Rgb At(const blitfield::OffscreenImage* image, int32_t x, int32_t y) {
    return pixels::ReadColour(image->Pixels(), x, y);
  }
};

bool Same(Rgb a, Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(BlitfieldTest, StartsWithItsStartValuesAndNothingMade) {
  // Without Show the open hook has not run, so the record still holds only its start values.
  Ref field = AddField(100, 50, /*show=*/false);
  const blitfield::BlitfieldState* st = Field(field);
  EXPECT_EQ(st->instance, field);
  EXPECT_EQ(st->depth, 8);
  EXPECT_EQ(st->clickToStop, 1);
  EXPECT_EQ(st->tileOriginX, 64);
  EXPECT_EQ(st->tileOriginY, 64);
  EXPECT_EQ(st->sprites.growBy, 64u);
  EXPECT_EQ(st->imageCache.growBy, 16u);
  EXPECT_EQ(st->blitter, nullptr);
  EXPECT_EQ(st->frameBuffer, nullptr);
  EXPECT_EQ(host().Get(field, "Depth"), Value(8));
  // The program sees a boolean, while the record keeps the number 1 in clickToStop.
  EXPECT_EQ(host().Get(field, "ClickToClose"), Value(true));
}

TEST_F(BlitfieldTest, DepthIsMappedAndAnUnchangedValueBuildsNothing) {
  Ref field = AddField(100, 50);
  // Zero and below give 0, and other values go up to the next of 8, 16 and 32, with 32 as the
  // ceiling. The pairs sit on both sides of each step (8 and 9, 16 and 17), and the two int32
  // extremes show that the mapping does not overflow.
  const std::pair<int32_t, int32_t> cases[] = {{-5, 0},        {0, 0},         {1, 8},   {8, 8},
                                               {9, 16},        {16, 16},       {17, 32}, {100, 32},
                                               {INT32_MIN, 0}, {INT32_MAX, 32}};
  for (auto [value, mapped] : cases) {
    host().Set(field, "Depth", value);
    EXPECT_EQ(host().Get(field, "Depth"), Value(mapped)) << value;
  }
  // The loop ended at 32, so this is a real change and builds at 8. Only after it are the frame's
  // address and an empty log a fair starting point.
  host().Set(field, "Depth", 8);
  const blitfield::OffscreenImage* frame = Field(field)->frameBuffer;
  host().ClearLogs();
  // The comparison is made on the mapped value: 7 maps to 8, which is already set, so there must
  // be no host call and no new frame buffer.
  host().Set(field, "Depth", 7);
  EXPECT_TRUE(host().Calls().empty());
  EXPECT_EQ(Field(field)->frameBuffer, frame);
}

TEST_F(BlitfieldTest, ADepthChangeRebuildsAtTheNewDepth) {
  Ref field = AddField(100, 50);
  // The field is already shown at depth 8. No redraw follows, so the setter itself has to replace
  // both buffers.
  host().Set(field, "Depth", 16);
  EXPECT_EQ(Field(field)->frameBuffer->depth, 16);
  EXPECT_EQ(Field(field)->tileBuffer->depth, 16);
}

// Expected sizes for one control size. The tile buffer has the 64-pixel tiles needed to cover the
// control plus two more per axis: 100 wide needs 2, so (2 + 2) * 64 = 256. The grid has 128-pixel
// cells, rounded up: 129 high needs 2 rows, 128 only 1.
struct SizeCase {
  int32_t width, height;
  int32_t tileWidth, tileHeight;
  int32_t columns, rows;
};

TEST_F(BlitfieldTest, BuffersAndGridFollowTheControlsSize) {
  const SizeCase cases[] = {
      {640, 480, 768, 640, 5, 4}, {100, 50, 256, 192, 1, 1}, {64, 64, 192, 192, 1, 1},
      {128, 129, 256, 320, 1, 2}, {0, 0, 128, 128, 0, 0},    {300, 200, 448, 384, 3, 2},
  };
  for (const SizeCase& c : cases) {
    // Each case gets a window and a field of its own, so no buffer is left over from the size
    // before.
    Ref field = AddField(c.width, c.height);
    const blitfield::BlitfieldState* st = Field(field);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ASSERT_NE(st->frameBuffer, nullptr);
    ASSERT_NE(st->tileBuffer, nullptr);
    EXPECT_EQ(st->frameBuffer->width, c.width);
    EXPECT_EQ(st->frameBuffer->height, c.height);
    EXPECT_EQ(st->tileBuffer->width, c.tileWidth);
    EXPECT_EQ(st->tileBuffer->height, c.tileHeight);
    EXPECT_EQ(st->gridColumns, c.columns);
    EXPECT_EQ(st->gridRows, c.rows);
    EXPECT_NE(st->screen, nullptr);
    // A 0 x 0 control has an empty grid but still gets both buffers, the tile buffer being just
    // the two spare tiles each way, 128 x 128.
    if (c.columns * c.rows > 0) {
      ASSERT_NE(st->gridCells, nullptr);
      // After a build every cell is marked, so the whole view counts as dirty.
      for (int i = 0; i < c.columns * c.rows; ++i) EXPECT_EQ(st->gridCells[i], 1) << i;
    }
  }
}

TEST_F(BlitfieldTest, SizesThatDoNotFitGiveNoStore) {
  Ref field = AddField(100, 50);
  // 60000 wide: as a 16-bit width it is negative.
  host().SetControlBounds(field, {-30000, 0, 60000, 50});
  // Changing the bounds does not rebuild by itself; the redraw makes the field compare sizes and
  // build.
  host().Redraw(field);
  const blitfield::BlitfieldState* st = Field(field);
  ASSERT_NE(st->frameBuffer, nullptr);
  // The image object exists but has no pixels, so a non-null frameBuffer alone does not mean there
  // is something to draw on. Code that uses the buffers has to check bitmap as well.
  EXPECT_EQ(st->frameBuffer->bitmap, nullptr);
  ASSERT_NE(st->tileBuffer, nullptr);
  EXPECT_EQ(st->tileBuffer->bitmap, nullptr);
  EXPECT_EQ(st->gridCells, nullptr);
  EXPECT_EQ(st->gridColumns, 0);
  // The host's width is reported in full; only the buffers are bound to 16 bits.
  EXPECT_EQ(host().Get(field, "SurfaceWidth"), Value(60000));
  // A depth change must also get through a build that has no pixels to work on.
  host().Set(field, "Depth", 16);
  EXPECT_EQ(st->frameBuffer->depth, 16);
  // The largest 16-bit width. The frame buffer still fits, but 32767 pixels need 512 tiles, and
  // with two spare ones that makes 514 * 64 = 32896, which is above the limit. Here the tile
  // buffer is missing altogether, unlike the pixel-less one above.
  host().SetControlBounds(field, {0, 0, 32767, 50});
  host().Redraw(field);
  EXPECT_NE(Field(field)->frameBuffer, nullptr);
  EXPECT_EQ(Field(field)->tileBuffer, nullptr);  // 32896 pixels wide
}

// A width that is negative as 16 bits still gives a frame buffer, one without pixels, so the
// next checks find it of the control's size: one build, not one per frame and two per redraw.
TEST_F(BlitfieldTest, ANegativeWidthIsBuiltOnce) {
  // Left hidden so that the handler and the odd width are in place before the first build;
  // otherwise a build at width 100 would come first.
  Ref field = AddField(100, 50, /*show=*/false);
  int painted = 0;
  host().OnEvent(field, "PaintTile", [&](Ref, Ref, int32_t, int32_t) { ++painted; });
  host().SetControlBounds(field, {-32768, 0, 65526, 50});  // -10 as a 16-bit width
  host().Show(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  ASSERT_NE(st->frameBuffer, nullptr);
  EXPECT_EQ(st->frameBuffer->width, -10);
  EXPECT_EQ(st->frameBuffer->bitmap, nullptr);
  ASSERT_NE(st->tileBuffer, nullptr);
  EXPECT_EQ(st->tileBuffer->width, 128);
  // A negative width needs no tiles, so only the two spare columns are left, and 50 pixels of
  // height need 1 + 2 rows. Painting covers one tile more than the buffer on each axis, which
  // gives 3 * 4 = 12.
  EXPECT_EQ(painted, 3 * 4);  // columns -1..1, rows -1..2
  // Each of these calls could start a build, and a build would add 12 to the count. An unchanged
  // total therefore proves that none did.
  for (int i = 0; i < 3; ++i) host().Call(field, "Update");
  host().Redraw(field);
  host().Call(field, "Scroll", {1, 1});
  EXPECT_EQ(painted, 3 * 4);
  EXPECT_EQ(Field(field)->frameBuffer, st->frameBuffer);
}

TEST_F(BlitfieldTest, TheFrameShowsTheBackgroundFromTheTileOrigin) {
  Ref field = AddField(150, 90, /*show=*/false);
  host().Set(field, "Depth", 32);
  Ref backdrop = Pattern(100, 100);
  host().Set(field, "Backdrop", backdrop);
  host().Show(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  ASSERT_NE(st->backdropImage, nullptr);
  // The points take in both corners of the view, an inner pixel, and x = 100, where the backdrop
  // starts again at its column 0. The far corner (149, 89) shows backdrop pixel (49, 89).
  const std::pair<int32_t, int32_t> points[] = {{0, 0}, {149, 89}, {37, 61}, {100, 0}};
  for (auto [x, y] : points) {
    EXPECT_TRUE(Same(At(st->frameBuffer, x, y), At(st->tileBuffer, x + 64, y + 64)))
        << x << "," << y;
    // World (x, y) shows backdrop pixel (x mod 100, y mod 100).
    EXPECT_TRUE(Same(At(st->frameBuffer, x, y), host().PicturePixel(backdrop, x % 100, y % 100)));
  }
  // Tile-buffer (0, 0) is world (-64, -64): the backdrop repeats from the world origin.
  EXPECT_TRUE(Same(At(st->tileBuffer, 0, 0), host().PicturePixel(backdrop, 36, 36)));
}

TEST_F(BlitfieldTest, ABuildRaisesPaintTileForEveryTileRowByRow) {
  Ref field = AddField(640, 480, /*show=*/false);
  std::vector<std::pair<int32_t, int32_t>> tiles;
  host().OnEvent(field, "PaintTile",
                 [&](Ref, Ref, int32_t x, int32_t y) { tiles.emplace_back(x, y); });
  host().Show(LastWindow());
  // The tile buffer for 640 x 480 is 12 x 10 tiles, and painting covers one more each way: columns
  // -1 to 11 and rows -1 to 9, so 13 * 11 = 143. The 14th event, tiles[13], therefore starts the
  // second row.
  ASSERT_EQ(tiles.size(), 143u);
  EXPECT_EQ(tiles[0], std::make_pair(-1, -1));
  EXPECT_EQ(tiles[1], std::make_pair(0, -1));
  EXPECT_EQ(tiles[12], std::make_pair(11, -1));
  EXPECT_EQ(tiles[13], std::make_pair(-1, 0));
  EXPECT_EQ(tiles.back(), std::make_pair(11, 9));
}

TEST_F(BlitfieldTest, WhatAPaintTileHandlerDrawsStaysInTheTile) {
  Ref field = AddField(100, 50, /*show=*/false);
  host().Set(field, "Depth", 32);
  host().OnEvent(field, "PaintTile", [&](Ref, Ref g, int32_t x, int32_t y) {
    // World tile (0, 0) begins at tile-buffer pixel (64, 64), so drawing at (0, 0) in the handler
    // must be moved there to show at the frame's corner.
    if (x == 0 && y == 0) host().FillRect(g, 0, 0, 64, 64, {0, 255, 0});
  });
  host().Show(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  EXPECT_TRUE(Same(At(st->frameBuffer, 0, 0), {0, 255, 0}));
  EXPECT_TRUE(Same(At(st->frameBuffer, 63, 49), {0, 255, 0}));
  // The first pixel of tile (1, 0), which the handler left alone; with no backdrop it stays black.
  EXPECT_TRUE(Same(At(st->frameBuffer, 64, 0), {0, 0, 0}));
}

TEST_F(BlitfieldTest, APaintTileHandlerMayRebuildTheField) {
  Ref field = AddField(100, 50, /*show=*/false);
  int calls = 0;
  // Setting Depth inside the event rebuilds at once and replaces the buffers the outer build is
  // working on. After raising the event the outer build must notice this and stop, not go on with
  // images that are gone.
  host().OnEvent(field, "PaintTile", [&](Ref self, Ref, int32_t, int32_t) {
    if (++calls == 1) host().Set(self, "Depth", 16);
  });
  host().Show(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  EXPECT_EQ(calls, 1 + 5 * 4);  // the nested build painted all 20 tiles; the outer one stopped
  ASSERT_NE(st->tileBuffer, nullptr);
  EXPECT_EQ(st->tileBuffer->depth, 16);
  EXPECT_EQ(st->frameBuffer->depth, 16);
}

TEST_F(BlitfieldTest, APaintTileHandlerMayCloseTheWindow) {
  // The field is not held here, so closing the window ends its life in the middle of the build.
  // Afterwards only the sprite's record may be read, not the field's.
  Ref field = AddField(100, 50, /*show=*/false);
  Ref s = NewSprite(field, Picture(4, 4));
  host().OnEvent(field, "PaintTile",
                 [&](Ref, Ref, int32_t, int32_t) { host().CloseWindow(LastWindow()); });
  host().Show(LastWindow());
  EXPECT_FALSE(host().Alive(field));
  EXPECT_EQ(Sprite(s)->owner, nullptr);
  EXPECT_EQ(Sprite(s)->picture, nullptr);
}

// ScrollX and ScrollY written by the program only store the numbers: neither the background nor
// Scroll(0, 0) follows them, but the next build paints the tiles for that position.
TEST_F(BlitfieldTest, AWrittenScrollPositionShowsFromTheNextBuild) {
  Ref field = AddField(100, 50, /*show=*/false);
  host().Set(field, "Depth", 32);
  Ref backdrop = Pattern(100, 100);
  host().Set(field, "Backdrop", backdrop);
  std::vector<std::pair<int32_t, int32_t>> tiles;
  host().OnEvent(field, "PaintTile",
                 [&](Ref, Ref, int32_t x, int32_t y) { tiles.emplace_back(x, y); });
  host().Show(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  // The first build was made at position (0, 0). These two writes must leave its pixels as they
  // are.
  host().Set(field, "ScrollX", 130);
  host().Set(field, "ScrollY", 20);
  // Drops the tiles of the first build, so that what is recorded from here on comes from the calls
  // below.
  tiles.clear();
  host().Call(field, "Scroll", {0, 0});
  EXPECT_TRUE(tiles.empty());
  EXPECT_TRUE(Same(At(st->frameBuffer, 0, 0), host().PicturePixel(backdrop, 0, 0)));

  // Unlike Depth, Backdrop builds again even when it is given the picture it already has.
  host().Set(field, "Backdrop", backdrop);  // builds again
  // The build takes the scroll position into the tiles it paints and keeps the origin at 64, so
  // frame (0, 0) now shows world (130, 20), which is backdrop pixel (30, 20).
  EXPECT_EQ(st->tileOriginX, 64);
  EXPECT_EQ(st->tileOriginY, 64);
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(tiles.front(), std::make_pair(1, -1));  // world (66, -44) at tile-buffer (0, 0)
  EXPECT_EQ(tiles.back(), std::make_pair(5, 2));
  for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 49}, std::pair{75, 3}}) {
    EXPECT_TRUE(Same(At(st->frameBuffer, x, y),
                     host().PicturePixel(backdrop, (x + 130) % 100, (y + 20) % 100)))
        << x << "," << y;
  }
}

TEST_F(BlitfieldTest, SurfaceAccessorsTalkToTheHost) {
  Ref field = AddField(100, 50);
  EXPECT_EQ(host().Get(field, "SurfaceLeft"), Value(10));
  EXPECT_EQ(host().Get(field, "SurfaceTop"), Value(10));
  EXPECT_EQ(host().Get(field, "SurfaceWidth"), Value(100));
  EXPECT_EQ(host().Get(field, "SurfaceHeight"), Value(50));
  host().ClearLogs();
  // Sizes of zero or less are dropped before the host is asked to move anything, whereas a
  // negative left edge is a valid position and is passed on.
  host().Set(field, "SurfaceWidth", 0);
  host().Set(field, "SurfaceWidth", -3);
  host().Set(field, "SurfaceHeight", 0);
  EXPECT_EQ(host().CallCount("ctlPosSetter"), 0);
  EXPECT_EQ(host().ControlBounds(field), (zuno::Bounds{10, 10, 100, 50}));
  host().Set(field, "SurfaceLeft", -20);
  host().Set(field, "SurfaceHeight", 70);
  EXPECT_EQ(host().ControlBounds(field), (zuno::Bounds{-20, 10, 100, 70}));
  // The field notices the new size at its next check, not at once.
  EXPECT_EQ(Field(field)->frameBuffer->height, 50);
}

TEST_F(BlitfieldTest, BackdropNilLeavesABlackBackground) {
  Ref field = AddField(100, 50, /*show=*/false);
  host().Set(field, "Depth", 32);
  Ref backdrop = Picture(16, 16, {250, 250, 0});
  // Taken before the property is set, so the test can see the field add one reference and give
  // back exactly that one.
  const int uses = host().Uses(backdrop);
  host().Set(field, "Backdrop", backdrop);
  EXPECT_EQ(host().Uses(backdrop), uses + 1);
  host().Show(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  ASSERT_NE(st->backdropImage, nullptr);
  EXPECT_TRUE(Same(At(st->frameBuffer, 5, 5), {250, 250, 0}));

  // Nil releases both the picture and the image made from it, and rebuilds at once: the pixels
  // below are black without a redraw.
  host().Set(field, "Backdrop", nullptr);
  EXPECT_EQ(host().Uses(backdrop), uses);
  EXPECT_EQ(st->backdrop, nullptr);
  EXPECT_EQ(st->backdropImage, nullptr);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 49}, std::pair{50, 20}}) {
    EXPECT_TRUE(Same(At(st->frameBuffer, x, y), {0, 0, 0}));
  }
}

TEST_F(BlitfieldTest, CloseDetachesTheSpritesAndReleasesEverything) {
  Ref field = AddField(100, 50, /*show=*/false);
  // The handler has to be there before Show, because the collisions record is made at open and
  // only if a handler exists. Without it the check for null after closing would prove nothing.
  host().OnEvent(field, "Collision", [](Ref, Ref, Ref) {});
  host().Show(LastWindow());
  host().Hold(field);  // so the record can be read after the window let go
  Ref pic = Picture(4, 4);
  Ref backdrop = Picture(8, 8);
  host().Set(field, "Backdrop", backdrop);
  const int picUses = host().Uses(pic);
  Ref a = NewSprite(field, pic);
  Ref b = NewSprite(field, pic);
  // Puts one sprite into the collision members, so closing has to cope with a sprite that is in a
  // group as well as one that is not.
  host().Set(a, "Group", 1);

  host().CloseWindow(LastWindow());
  const blitfield::BlitfieldState* st = Field(field);
  for (Ref s : {a, b}) {
    EXPECT_EQ(Sprite(s)->owner, nullptr);
    EXPECT_EQ(Sprite(s)->image, nullptr);
    EXPECT_EQ(Sprite(s)->picture, nullptr);
    // The field's reference is gone and the one NewSprite returned to the test remains, which is
    // why the sprite records can still be read.
    EXPECT_EQ(host().Uses(s), 1);
  }
  EXPECT_EQ(host().Uses(pic), picUses);
  EXPECT_EQ(st->blitter, nullptr);
  EXPECT_EQ(st->frameBuffer, nullptr);
  EXPECT_EQ(st->tileBuffer, nullptr);
  EXPECT_EQ(st->backdropImage, nullptr);
  EXPECT_EQ(st->screen, nullptr);
  EXPECT_EQ(st->gridCells, nullptr);
  EXPECT_EQ(st->collisions, nullptr);
  EXPECT_EQ(st->backdrop, nullptr);
  EXPECT_EQ(st->sprites.capacity, 0u);
  EXPECT_EQ(st->imageCache.capacity, 0u);
}

TEST_F(BlitfieldTest, AClosedFieldMakesNothing) {
  Ref field = AddField(100, 50);
  host().Hold(field);
  host().CloseWindow(LastWindow());
  Ref pic = Picture(4, 4);
  const int uses = host().Uses(pic);
  // A closed field takes no reference to the picture; it would have no later close in which to
  // release it.
  host().Set(field, "Backdrop", pic);
  EXPECT_EQ(host().Uses(pic), uses);
  host().Set(field, "Depth", 16);
  host().Redraw(field);
  Ref s = host().NewInstance("Sprite");
  // Both ways of adding a sprite must refuse: Attach leaves the owner null, and NewSprite returns
  // nil.
  host().Call(field, "Attach", {s});
  EXPECT_EQ(host().Call(field, "NewSprite", {pic, 0, 0}).ref, nullptr);
  const blitfield::BlitfieldState* st = Field(field);
  EXPECT_EQ(st->frameBuffer, nullptr);
  EXPECT_EQ(st->screen, nullptr);
  EXPECT_EQ(st->sprites.count, 0u);
  EXPECT_EQ(Sprite(s)->owner, nullptr);
}

TEST_F(BlitfieldTest, CollisionsExistOnlyWithAHandlerAtOpen) {
  Ref plain = AddField(100, 50);
  Ref s = NewSprite(plain, Picture(4, 4));
  host().Set(s, "Group", 1);
  EXPECT_EQ(Field(plain)->collisions, nullptr);
  // A handler set after the field opened is never called, whatever the groups.
  host().OnEvent(plain, "Collision", [](Ref, Ref, Ref) { ADD_FAILURE() << "Collision raised"; });
  // Both sprites lie at (0, 0) and overlap, so the silence is not due to their positions.
  Ref other = NewSprite(plain, Picture(4, 4));
  host().Set(other, "Group", -1);
  host().Call(plain, "Update");
  EXPECT_EQ(host().EventCount("Collision"), 0);

  // Sprites put on before the field opened catch up when it opens.
  Ref handled = AddField(100, 50, /*show=*/false);
  Ref early = NewSprite(handled, Picture(4, 4));
  host().Set(early, "Group", 3);
  EXPECT_EQ(Sprite(early)->image, nullptr);
  host().OnEvent(handled, "Collision", [](Ref, Ref, Ref) {});
  host().Show(LastWindow());
  ASSERT_NE(Field(handled)->collisions, nullptr);
  EXPECT_EQ(Field(handled)->collisions->members.count, 1u);
  EXPECT_NE(Sprite(early)->image, nullptr);
  // Group 0 takes a sprite out of the members and any other group tried here puts it in, so the
  // count goes from 1 to 0 and back to 1.
  host().Set(early, "Group", 0);
  EXPECT_EQ(Field(handled)->collisions->members.count, 0u);
  host().Set(early, "Group", 5);
  EXPECT_EQ(Field(handled)->collisions->members.count, 1u);
}

class DesignTimeTest : public BlitfieldTest {
 protected:
  // Turns off the host's run-time mode, the state in which a control sits in the editor.
  zuno::Options HostOptions() override {
    zuno::Options o;
    o.runtime = false;
    return o;
  }
};

// Setters still store their values at design time, and the backdrop is kept, unlike in a closed
// field. What must not appear, even after a redraw, is anything made for drawing.
TEST_F(DesignTimeTest, NothingIsMade) {
  Ref field = AddField(100, 50);
  Ref backdrop = Picture(8, 8);
  host().Set(field, "Backdrop", backdrop);
  host().Set(field, "Depth", 16);
  host().Redraw(field);
  const blitfield::BlitfieldState* st = Field(field);
  EXPECT_EQ(st->blitter, nullptr);
  EXPECT_EQ(st->frameBuffer, nullptr);
  EXPECT_EQ(st->tileBuffer, nullptr);
  EXPECT_EQ(st->screen, nullptr);
  EXPECT_EQ(st->backdropImage, nullptr);
  EXPECT_EQ(st->backdrop, backdrop);
  EXPECT_EQ(st->depth, 16);
}

}  // namespace
