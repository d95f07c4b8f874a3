// Composition and the screen update through the host emulator: which cells reach the window,
// which sprites are drawn again, and what the window shows afterwards.
//
// Two probes: the window is painted a colour that no scene uses before a frame, so that every
// pixel a copy reaches shows; and a sprite's pixels in the frame buffer (reached through the
// field's record) are overwritten with another such colour, so that the frame shows whether the
// sprite was drawn again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"
#include "gfx/offscreen_image.h"
#include "host_fixture.h"
#include "pixels/pixels.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr Rgb kUnset{255, 0, 255};  // painted over the window: not copied since
constexpr Rgb kStale{0, 255, 255};  // painted into the frame buffer: not drawn since
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr int32_t kLeft = 8;
constexpr int32_t kTop = 6;

class ComposeTest : public HostTest {
 protected:
  // A window with some room around the field; depth 32, no backdrop unless given.
  Ref Open(int32_t width, int32_t height, Ref backdrop = nullptr) {
    window_ = &host().OpenWindow(width + 2 * kLeft, height + 2 * kTop, kBlue);
    field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, width, height);
    host().Set(field_, "Depth", 32);
    if (backdrop != nullptr) host().Set(field_, "Backdrop", backdrop);
    host().Show(*window_);
    host().DispatchPending();
    return field_;
  }

  Ref Picture(int32_t w, int32_t h, Rgb colour) {
    return host().MakePicture(w, h, 32, [colour](int32_t, int32_t) { return colour; });
  }
  Ref NewSprite(Ref picture, int32_t x, int32_t y) {
    return host().Call(field_, "NewSprite", {picture, x, y}).ref;
  }
  void Move(Ref s, int32_t x, int32_t y) {
    host().Set(s, "X", x);
    host().Set(s, "Y", y);
  }
  // Composes one frame and returns how many copies reached the screen.
  int Update() {
    host().ClearLogs();
    host().Call(field_, "Update");
    return host().CallCount("ZUNOGraphicsDC");
  }

  blitfield::BlitfieldState* State() {
    return static_cast<blitfield::BlitfieldState*>(static_cast<void*>(host().RecordOf(field_)));
  }
  blitfield::SpriteData* Data(Ref s) {
    return static_cast<blitfield::SpriteData*>(static_cast<void*>(host().RecordOf(s)));
  }
  pixels::Surface Frame() { return State()->frameBuffer->Pixels(); }
  Rgb FramePixel(int32_t x, int32_t y) { return pixels::ReadColour(Frame(), x, y); }
  void MarkStale(int32_t x, int32_t y, int32_t w, int32_t h) {
    pixels::Fill(Frame(), x, y, w, h, kStale);
  }

  // Window pixels relative to the field's corner.
  Rgb Screen(int32_t x, int32_t y) { return host().WindowPixel(*window_, kLeft + x, kTop + y); }
  void PaintWindow() {
    const pixels::Surface s = host().WindowSurface(*window_);
    pixels::Fill(s, 0, 0, s.width, s.height, kUnset);
  }
  bool Copied(int32_t x, int32_t y) { return Screen(x, y) != kUnset; }
  // Which cells of the grid the last update copied, as "c,r" in row order.
  std::vector<std::string> CopiedCells(int32_t columns, int32_t rows) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < columns; ++c) {
        if (Copied(128 * c, 128 * r)) out.push_back(std::to_string(c) + "," + std::to_string(r));
      }
    }
    return out;
  }

  zuno::Window* window_ = nullptr;
  Ref field_ = nullptr;
};

using Cells = std::vector<std::string>;

// ---- What a frame copies ---------------------------------------------------------------------

TEST_F(ComposeTest, IdleFrameDrawsNothingAndCopiesNothing) {
  Open(256, 256);
  const Ref a = NewSprite(Picture(20, 20, kRed), 10, 10);
  NewSprite(Picture(30, 30, kGreen), 100, 140);
  ASSERT_EQ(Update(), 1);  // the first frame after a build copies everything at once
  MarkStale(12, 12, 4, 4);
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(FramePixel(13, 13), kStale);
  EXPECT_EQ(Screen(13, 13), kRed);
  EXPECT_EQ(Data(a)->changed, 0);
}

TEST_F(ComposeTest, AllCellsDirtyGiveOneCopyOfTheWholeControl) {
  Open(300, 200);
  PaintWindow();
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(Copied(0, 0));
  EXPECT_TRUE(Copied(299, 199));
  EXPECT_FALSE(Copied(300, 199));  // the control ends there
  EXPECT_FALSE(Copied(299, 200));
  EXPECT_EQ(Update(), 0);  // and every cell is clean afterwards
}

TEST_F(ComposeTest, OneDirtyCellIsCopiedClippedToTheControl) {
  Open(300, 200);
  const Ref s = NewSprite(Picture(8, 8, kRed), 260, 130);
  Update();
  PaintWindow();
  Move(s, 261, 130);
  EXPECT_EQ(Update(), 1);
  // Column 2, row 1 of a 300 x 200 control: 44 x 72 at (256, 128).
  EXPECT_TRUE(Copied(256, 128));
  EXPECT_TRUE(Copied(299, 199));
  EXPECT_FALSE(Copied(255, 128));
  EXPECT_FALSE(Copied(256, 127));
  EXPECT_FALSE(Copied(300, 150));
  EXPECT_FALSE(Copied(256, 200));
  EXPECT_EQ(Screen(261, 130), kRed);
  EXPECT_EQ(Screen(260, 130), kBlack);
  EXPECT_EQ(Update(), 0);
}

TEST_F(ComposeTest, SpriteOfOneCellAtTheOriginMarksFourCells) {
  Open(384, 384);
  Update();
  PaintWindow();
  NewSprite(Picture(128, 128, kRed), 0, 0);
  EXPECT_EQ(Update(), 4);
  EXPECT_EQ(CopiedCells(3, 3), (Cells{"0,0", "1,0", "0,1", "1,1"}));
}

TEST_F(ComposeTest, SpriteTouchingTheLeftBorderIsVisibleButChangesNothing) {
  for (const int32_t scroll : {0, 37}) {
    SCOPED_TRACE(scroll);
    Open(256, 128);
    if (scroll != 0) host().Call(field_, "Scroll", {scroll, 0});
    Update();
    PaintWindow();
    const Ref s = NewSprite(Picture(32, 32, kRed), scroll - 32, 10);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Data(s)->visible, 1);
    EXPECT_FALSE(Copied(0, 10));
    host().Call(s, "Close");
    host().CloseWindow(*window_);
  }
}

struct BorderCase {
  int32_t x, y;
  bool visible;
};

// On a 256 x 128 view a 32 x 32 sprite is on screen from the place where it touches the left or
// top border from outside to the place where its left or top edge lies on the last column or row.
TEST_F(ComposeTest, VisibleFromTouchingTheLeftAndTopToInsideTheRightAndBottom) {
  const BorderCase cases[] = {{-32, 10, true}, {-33, 10, false}, {255, 10, true}, {256, 10, false},
                              {10, -32, true}, {10, -33, false}, {10, 127, true}, {10, 128, false}};
  Open(256, 128);
  const Ref picture = Picture(32, 32, kRed);
  std::vector<Ref> sprites;
  for (const BorderCase& k : cases) sprites.push_back(NewSprite(picture, k.x, k.y));
  Update();
  for (size_t i = 0; i < sprites.size(); ++i) {
    EXPECT_EQ(Data(sprites[i])->visible, cases[i].visible ? 1 : 0)
        << cases[i].x << "," << cases[i].y;
  }
  EXPECT_EQ(Screen(255, 12), kRed);
}

TEST_F(ComposeTest, CellBeyondAControlThatShrankInsideTheFrameCopiesNothing) {
  Open(300, 200);
  const Ref s = NewSprite(Picture(8, 8, kRed), 260, 130);
  Update();
  PaintWindow();
  host().OnEvent(field_, "NextFrame", [&](Ref self) {
    host().SetControlBounds(self, zuno::Bounds{kLeft, kTop, 200, 100});
    Move(s, 262, 130);
  });
  EXPECT_EQ(Update(), 0);
  EXPECT_FALSE(Copied(256, 128));
}

// The control shrinks to 280 x 180 inside a 300 x 200 frame buffer (no build in between): every
// copy, of one cell or of the whole, takes its size from the control's rectangle.
TEST_F(ComposeTest, CopiesTakeTheirSizeFromTheControlNotTheFrame) {
  Open(300, 200);
  const Ref s = NewSprite(Picture(8, 8, kRed), 260, 130);
  Update();
  PaintWindow();
  bool scroll = false;
  host().OnEvent(field_, "NextFrame", [&](Ref self) {
    host().SetControlBounds(self, zuno::Bounds{kLeft, kTop, 280, 180});
    if (scroll) host().Call(self, "Scroll", {1, 0});  // every cell dirty, composed at once
    Move(s, 261, 130);
  });
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(Copied(256, 128));  // cell (2, 1) as 24 x 52
  EXPECT_TRUE(Copied(279, 179));
  EXPECT_FALSE(Copied(280, 150));
  EXPECT_FALSE(Copied(270, 180));
  // The frame buffer still has the old size; the next frame shrinks the control again.
  host().SetControlBounds(field_, zuno::Bounds{kLeft, kTop, 300, 200});
  PaintWindow();
  scroll = true;
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(Copied(0, 0));
  EXPECT_TRUE(Copied(279, 179));
  EXPECT_FALSE(Copied(280, 10));
  EXPECT_FALSE(Copied(10, 180));
}

TEST_F(ComposeTest, EmptyControlCopiesNothing) {
  Open(100, 100);
  NewSprite(Picture(8, 8, kRed), 1, 1);
  host().SetControlBounds(field_, zuno::Bounds{kLeft, kTop, 0, 0});
  EXPECT_EQ(Update(), 0);
  host().SetControlBounds(field_, zuno::Bounds{kLeft, kTop, 100, 100});
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Screen(2, 2), kRed);
}

// ---- What a frame draws again ----------------------------------------------------------------

TEST_F(ComposeTest, OnePixelMoveRedrawsTheSpriteUnderItFirst) {
  Open(384, 256);
  const Ref low = NewSprite(Picture(40, 40, kRed), 100, 100);
  const Ref high = NewSprite(Picture(20, 20, kGreen), 120, 120);
  Update();
  MarkStale(102, 102, 4, 4);  // a part of the lower sprite that the move does not touch
  PaintWindow();
  Move(high, 121, 120);
  EXPECT_EQ(Update(), 4);
  EXPECT_EQ(FramePixel(103, 103), kRed);  // drawn again, whole
  EXPECT_EQ(Screen(120, 125), kRed);      // the column the moved sprite left
  EXPECT_EQ(Screen(121, 125), kGreen);    // and it stays on top
  EXPECT_EQ(Screen(140, 125), kGreen);
  EXPECT_EQ(Screen(141, 125), kBlack);
  EXPECT_EQ(CopiedCells(3, 2), (Cells{"0,0", "1,0", "0,1", "1,1"}));
  EXPECT_EQ(Data(low)->changed, 0);
}

TEST_F(ComposeTest, SpritesSharingOnlyAnEdgeNeverRedrawEachOther) {
  Open(256, 256);
  const Ref red = Picture(32, 32, kRed);
  const Ref yellow = Picture(32, 32, kYellow);
  const Ref a = NewSprite(red, 32, 32);
  const std::vector<std::pair<int32_t, int32_t>> places = {{64, 32}, {0, 32}, {32, 64}, {32, 0}};
  std::vector<Ref> neighbours;
  for (const auto& [x, y] : places) neighbours.push_back(NewSprite(Picture(32, 32, kGreen), x, y));
  Update();
  for (const auto& [x, y] : places) MarkStale(x + 4, y + 4, 24, 24);
  host().Set(a, "Image", yellow);
  Update();
  EXPECT_EQ(Screen(40, 40), kYellow);
  for (const auto& [x, y] : places) EXPECT_EQ(FramePixel(x + 4, y + 4), kStale) << x << "," << y;
  // The other way round: the lower sprite in the middle is not drawn again either.
  MarkStale(36, 36, 24, 24);
  for (const Ref n : neighbours) host().Set(n, "Image", red);
  Update();
  EXPECT_EQ(FramePixel(40, 40), kStale);
  EXPECT_EQ(Screen(70, 40), kRed);
}

struct EqualCase {
  int32_t priorityOfOther;
  Rgb overlap;
};

class EqualPriorityTest : public ComposeTest, public ::testing::WithParamInterface<EqualCase> {};

// The mover comes first in the list. An equal neighbour is not drawn again, so the mover ends
// over it; a higher one is, and stays on top.
TEST_P(EqualPriorityTest, MoverOverlapsItsNeighbour) {
  Open(256, 128);
  const Ref mover = NewSprite(Picture(30, 30, kRed), 0, 10);
  const Ref other = NewSprite(Picture(30, 30, kGreen), 60, 10);
  host().Set(other, "Priority", GetParam().priorityOfOther);
  Update();
  Move(mover, 45, 10);
  Update();
  EXPECT_EQ(Screen(65, 20), GetParam().overlap);
  EXPECT_EQ(Screen(50, 20), kRed);
  EXPECT_EQ(Screen(80, 20), kGreen);
}

INSTANTIATE_TEST_SUITE_P(Priorities, EqualPriorityTest,
                         ::testing::Values(EqualCase{0, kRed}, EqualCase{1, kGreen}));

TEST_F(ComposeTest, SpriteMovedOffScreenIsRestoredOnceThenLeftAlone) {
  Open(256, 128);
  const Ref s = NewSprite(Picture(16, 16, kRed), 10, 10);
  Update();
  Move(s, -500, 10);
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Screen(12, 12), kBlack);
  EXPECT_EQ(Update(), 0);
  Move(s, -600, 10);
  EXPECT_EQ(Update(), 0);
  Move(s, 200, 100);
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Screen(205, 105), kRed);
}

TEST_F(ComposeTest, RemovingEveryImageLeavesOnlyTheBackground) {
  const Ref backdrop = host().MakePicture(50, 30, 32, [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 8), 90};
  });
  Open(200, 150, backdrop);
  std::vector<Rgb> background;
  for (int32_t y = 0; y < 150; ++y) {
    for (int32_t x = 0; x < 200; ++x) background.push_back(Screen(x, y));
  }
  std::vector<Ref> sprites;
  for (int i = 0; i < 6; ++i) {
    sprites.push_back(
        NewSprite(Picture(20 + 7 * i, 25, Rgb{255, uint8_t(40 * i), 0}), 23 * i, 17 * i));
  }
  // One of them comes into view only in the frame before its image goes.
  const Ref late = NewSprite(Picture(30, 30, kYellow), -400, 40);
  sprites.push_back(late);
  Update();
  Update();
  Move(late, 60, 40);
  Update();
  ASSERT_EQ(Screen(70, 50), kYellow);
  for (const Ref s : sprites) host().Set(s, "Image", nullptr);
  Update();
  for (int32_t y = 0; y < 150; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      ASSERT_EQ(Screen(x, y), background[size_t(y * 200 + x)]) << x << "," << y;
    }
  }
  EXPECT_EQ(Update(), 0);  // the empty places are restored once, not in every frame
}

// ---- Stacking kept right when other steps change the order or the frame buffer ---------------

TEST_F(ComposeTest, PriorityChangeAloneRestacksOverlappingSprites) {
  Open(128, 128);
  const Ref low = NewSprite(Picture(30, 30, kRed), 10, 10);
  NewSprite(Picture(30, 30, kGreen), 20, 20);
  Update();
  ASSERT_EQ(Screen(25, 25), kGreen);
  host().Set(low, "Priority", 5);
  Update();
  EXPECT_EQ(Screen(25, 25), kRed);
  EXPECT_EQ(Screen(45, 45), kGreen);
}

TEST_F(ComposeTest, SpriteMarkedByARepaintedTileThenMovedStaysUnderHigherOnes) {
  Open(256, 128);
  const Ref low = NewSprite(Picture(20, 20, kRed), 10, 10);  // on tile (0, 0)
  NewSprite(Picture(30, 30, kGreen), 150, 50);
  Update();
  host().Call(field_, "PaintTile", {0, 0});
  Move(low, 160, 60);
  Update();
  EXPECT_EQ(Screen(170, 70), kGreen);
  EXPECT_EQ(Screen(12, 12), kBlack);
}

TEST_F(ComposeTest, ClosingASpriteRedrawsOneThatCameIntoViewUnderIt) {
  Open(256, 128);
  const Ref under = NewSprite(Picture(30, 30, kRed), -300, 0);
  const Ref over = NewSprite(Picture(30, 30, kGreen), 40, 40);
  Update();
  Update();
  Move(under, 30, 30);
  Update();
  ASSERT_EQ(Screen(45, 45), kGreen);
  host().Call(over, "Close");
  Update();
  EXPECT_EQ(Screen(45, 45), kRed);
  EXPECT_EQ(Screen(65, 65), kBlack);
}

TEST_F(ComposeTest, SpritesAcrossWorldX32768OverlapAsAnywhereElse) {
  Open(256, 128);
  host().Call(field_, "Scroll", {32700, 0});
  const Ref low = NewSprite(Picture(30, 30, kRed), 32750, 10);  // reaches past 32767
  NewSprite(Picture(30, 30, kGreen), 32770, 20);
  Update();
  ASSERT_EQ(Screen(75, 25), kGreen);
  Move(low, 32751, 10);
  Update();
  EXPECT_EQ(Screen(75, 25), kGreen);
  EXPECT_EQ(Screen(52, 15), kRed);
}

// ---- The host's redraw request ---------------------------------------------------------------

TEST_F(ComposeTest, RedrawCopiesTheWholeFrameAndLeavesDirtyCellsDirty) {
  Open(300, 200);
  Update();
  host().Call(field_, "PaintTile", {4, 2});  // marks the cell at (256, 128)
  PaintWindow();
  host().ClearLogs();
  host().Redraw(field_);
  EXPECT_EQ(host().CallCount("ZUNOGraphicsDC"), 1);
  EXPECT_TRUE(Copied(0, 0));
  EXPECT_TRUE(Copied(299, 199));
  EXPECT_FALSE(Copied(300, 199));
  PaintWindow();
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(Copied(256, 128));
  EXPECT_FALSE(Copied(0, 0));
}

}  // namespace
