// The tile layer through the host emulator: which PaintTile events a build, a scroll and the
// PaintTile method raise and in what order, what the view shows afterwards, huge scrolls, and
// handlers that scroll, paint, rebuild or close the field while tiles are being painted.
//
// Each tile is painted in a colour of its own, so the view can be checked pixel by pixel against
// the world position it claims to show.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/sprite_data.h"
#include "host_fixture.h"

namespace {

using zuno::Ref;
using zuno::Rgb;
using Tile = std::pair<int32_t, int32_t>;  // column, row

constexpr int32_t kLeft = 10;
constexpr int32_t kTop = 20;
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

int64_t FloorDiv64(int64_t a) {
  return a >= 0 ? a / 64 : -((-a + 63) / 64);
}

// A colour per tile, distinct for neighbours.
Rgb TileColour(int64_t c, int64_t r) {
  return Rgb{static_cast<uint8_t>(40 + (c & 7) * 25), static_cast<uint8_t>(40 + (r & 7) * 25),
             static_cast<uint8_t>(((c + r) & 1) * 200)};
}

// Tiles c0..c1 of every row r0..r1, row by row.
std::vector<Tile> RowByRow(int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  std::vector<Tile> tiles;
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) tiles.emplace_back(c, r);
  }
  return tiles;
}

// Column c, rows -1 to 9: the tiles one new column of a 640 x 480 view brings in.
std::vector<Tile> Column(int32_t c) {
  return RowByRow(c, c, -1, 9);
}

class TilesTest : public HostTest {
 protected:
  // A 640 x 480 field at depth 32 whose PaintTile handler fills each tile with its colour and
  // then runs `extra`; `beforeShow` may set more before the first build.
  void OpenTiled(std::function<void(Ref self, Ref g, int32_t c, int32_t r)> extra = {},
                 const std::function<void()>& beforeShow = {}) {
    window_ = &host().OpenWindow(kLeft + kWidth + 10, kTop + kHeight + 10);
    field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, kWidth, kHeight);
    host().Set(field_, "Depth", 32);
    host().OnEvent(field_, "PaintTile", [this, extra](Ref self, Ref g, int32_t c, int32_t r) {
      painted_.emplace_back(c, r);
      host().FillRect(g, 0, 0, 64, 64, TileColour(c, r));
      if (extra) extra(self, g, c, r);
    });
    if (beforeShow) beforeShow();
    host().Show(*window_);
  }

  blitfield::BlitfieldState& State() {
    return *reinterpret_cast<blitfield::BlitfieldState*>(host().RecordOf(field_));
  }

  Rgb ViewPixel(int32_t x, int32_t y) { return host().WindowPixel(*window_, kLeft + x, kTop + y); }

  // Every 8th pixel of the view shows the tile of the world point it stands for; `shown` gives
  // the colour a tile colour becomes on the way (at 16 bits: the low bits are lost).
  void ExpectViewShowsTiles(Rgb (*shown)(Rgb) = [](Rgb c) { return c; }) {
    const int64_t sx = State().scrollX;
    const int64_t sy = State().scrollY;
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; y += 8) {
      for (int32_t x = 0; x < kWidth; x += 8) {
        const Rgb want = shown(TileColour(FloorDiv64(x + sx), FloorDiv64(y + sy)));
        if (ViewPixel(x, y) != want && wrong++ < 5) {
          ADD_FAILURE() << "view (" << x << ", " << y << ") at scroll (" << sx << ", " << sy
                        << ") does not show its tile";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  void Scroll(int32_t dx, int32_t dy) { host().Call(field_, "Scroll", {dx, dy}); }

  zuno::Window* window_ = nullptr;
  Ref field_ = nullptr;
  std::vector<Tile> painted_;
  bool green_ = false;
};

// ---- Build -----------------------------------------------------------------------------------

TEST_F(TilesTest, BuildPaintsEveryTileRowByRowFromTheTopLeft) {
  OpenTiled();
  EXPECT_EQ(painted_.size(), 143u);
  EXPECT_EQ(painted_, RowByRow(-1, 11, -1, 9));
  EXPECT_EQ(State().tileOriginX, 64);
  ExpectViewShowsTiles();
  EXPECT_EQ(ViewPixel(0, 0), TileColour(0, 0));
}

// ---- Scrolling -------------------------------------------------------------------------------

struct ScrollCase {
  int32_t dx, dy;
  std::vector<Tile> painted;
  int32_t originX, originY;
};

void PrintTo(const ScrollCase& k, std::ostream* out) {
  *out << "Scroll(" << k.dx << ", " << k.dy << ")";
}

class ScrollCaseTest : public TilesTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollCaseTest, PaintsTheNewTilesAndShowsTheWorld) {
  const ScrollCase& k = GetParam();
  OpenTiled();
  painted_.clear();
  Scroll(k.dx, k.dy);
  EXPECT_EQ(painted_, k.painted);
  EXPECT_EQ(State().scrollX, k.dx);
  EXPECT_EQ(State().scrollY, k.dy);
  EXPECT_EQ(State().tileOriginX, k.originX);
  EXPECT_EQ(State().tileOriginY, k.originY);
  ExpectViewShowsTiles();
}

// Columns from c0 to c1 (either way), one after the other, each of rows r0 to r1.
std::vector<Tile> Columns(int32_t c0, int32_t c1, int32_t r0 = -1, int32_t r1 = 9) {
  std::vector<Tile> tiles;
  const int32_t step = c1 >= c0 ? 1 : -1;
  for (int32_t c = c0;; c += step) {
    for (const Tile& t : RowByRow(c, c, r0, r1)) tiles.push_back(t);
    if (c == c1) break;
  }
  return tiles;
}

// Rows from r0 to r1 (either way), one after the other, each of columns c0 to c1.
std::vector<Tile> Rows(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
  std::vector<Tile> tiles;
  const int32_t step = r1 >= r0 ? 1 : -1;
  for (int32_t r = r0;; r += step) {
    for (const Tile& t : RowByRow(c0, c1, r, r)) tiles.push_back(t);
    if (r == r1) break;
  }
  return tiles;
}

std::vector<Tile> Then(std::vector<Tile> first, const std::vector<Tile>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollCaseTest,
    ::testing::Values(
        ScrollCase{1, 0, {}, 65, 64}, ScrollCase{64, 0, {}, 128, 64},
        ScrollCase{65, 0, Column(11), 65, 64}, ScrollCase{-64, 0, {}, 0, 64},
        ScrollCase{-65, 0, Column(-2), 63, 64}, ScrollCase{0, 65, RowByRow(-1, 11, 9, 9), 64, 65},
        ScrollCase{0, -65, RowByRow(-1, 11, -2, -2), 64, 63},
        // The row comes after the column, at the new horizontal position.
        ScrollCase{65, 65, Then(Column(11), RowByRow(0, 12, 9, 9)), 65, 65},
        // Ten columns one after the other.
        ScrollCase{700, 0, Columns(11, 20), 124, 64}, ScrollCase{-700, 0, Columns(-2, -11), 4, 64},
        ScrollCase{300, 200, Then(Columns(11, 14), RowByRow(3, 15, 9, 11)), 108, 72},
        // Twelve steps, as many as the 768-pixel buffer has columns: tile by tile, each column
        // still held at the end. Of thirteen or more only the last twelve are painted; the
        // earlier ones would be shifted out again by the same scroll.
        ScrollCase{768, 0, Columns(11, 21), 128, 64}, ScrollCase{769, 0, Columns(11, 22), 65, 64},
        ScrollCase{833, 0, Columns(12, 23), 65, 64}, ScrollCase{-768, 0, Columns(-2, -12), 0, 64},
        ScrollCase{-769, 0, Columns(-2, -13), 63, 64},
        ScrollCase{-833, 0, Columns(-3, -14), 63, 64},
        // Ten row steps, as many as the 640-pixel-high buffer has rows.
        ScrollCase{0, 641, Rows(9, 18, -1, 11), 64, 65},
        ScrollCase{0, 705, Rows(10, 19, -1, 11), 64, 65},
        // The 1552 row steps that the last ten shift out again are taken first, before the
        // column is painted over rows that the last ten replace in turn.
        ScrollCase{65, 100000, Then(Columns(11, 11, 1551, 1561), Rows(1561, 1570, 0, 12)), 65, 96},
        ScrollCase{1000000000, 0, Columns(15624998, 15625009), 128, 64},
        ScrollCase{INT_MIN, 0, Columns(-33554421, -33554432), 0, 64},
        ScrollCase{INT_MAX, INT_MIN,
                   Then(Columns(33554430, 33554441, -33554422, -33554412),
                        Rows(-33554423, -33554432, 33554430, 33554442)),
                   127, 0}));

TEST_F(TilesTest, ScrollZeroDoesNothingAtAll) {
  OpenTiled();
  painted_.clear();
  host().ClearLogs();
  Scroll(0, 0);
  EXPECT_TRUE(painted_.empty());
  EXPECT_EQ(host().CallCount("GetControlBounds"), 0);
}

TEST_F(TilesTest, ScrollStopsAtTheEndsOfTheIntegerRange) {
  OpenTiled();
  Scroll(INT_MAX, 0);
  painted_.clear();
  Scroll(INT_MAX, 0);
  EXPECT_EQ(State().scrollX, INT_MAX);
  EXPECT_TRUE(painted_.empty());
  Scroll(INT_MIN, 0);
  Scroll(INT_MIN, 0);
  Scroll(-5, INT_MIN);
  Scroll(0, INT_MIN);
  EXPECT_EQ(State().scrollX, INT_MIN);
  EXPECT_EQ(State().scrollY, INT_MIN);
  // The tile buffer's column 0 still starts on a tile boundary.
  EXPECT_EQ((int64_t{State().scrollX} - State().tileOriginX) % 64, 0);
  EXPECT_EQ((int64_t{State().scrollY} - State().tileOriginY) % 64, 0);
  ExpectViewShowsTiles();
}

TEST_F(TilesTest, ManySmallScrollsKeepTheViewRight) {
  OpenTiled();
  const int32_t steps[][2] = {{37, 0}, {0, -91}, {-130, 22}, {640, 480}, {-1, -1}, {200, -300}};
  for (const auto& s : steps) {
    Scroll(s[0], s[1]);
    ExpectViewShowsTiles();
    EXPECT_GE(State().tileOriginX, 0);
    EXPECT_LE(State().tileOriginX, 128);
  }
}

TEST_F(TilesTest, ScrollWithoutABlitterMovesNothing) {
  window_ = &host().OpenWindow(kLeft + kWidth + 10, kTop + kHeight + 10);
  field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, kWidth, kHeight);
  host().OnEvent(field_, "PaintTile",
                 [this](Ref, Ref, int32_t c, int32_t r) { painted_.emplace_back(c, r); });
  // Before the window is shown there is no Blitter: nothing can be built, nothing moves.
  Scroll(100, 0);
  EXPECT_EQ(State().scrollX, 0);
  EXPECT_TRUE(painted_.empty());
}

// ---- Sprites cut by the view's edge ----------------------------------------------------------

TEST_F(TilesTest, SpriteCutByTheEdgeWhereTheStripComesInIsRedrawn) {
  OpenTiled();
  const Ref red = host().MakePicture(40, 40, 32, [](int32_t, int32_t) { return Rgb{255, 0, 0}; });
  const Ref cut = host().Call(field_, "NewSprite", {red, 620, 100}).ref;
  const Ref inside = host().Call(field_, "NewSprite", {red, 300, 100}).ref;
  host().Call(field_, "Update");
  auto* cutData = reinterpret_cast<blitfield::SpriteData*>(host().RecordOf(cut));
  auto* insideData = reinterpret_cast<blitfield::SpriteData*>(host().RecordOf(inside));
  // During Run a scroll composes nothing, so the marks it sets can be seen.
  host().OnEvent(field_, "NextFrame", [&](Ref self) {
    host().Call(self, "Scroll", {10, 0});
    EXPECT_EQ(cutData->marked, 1);
    EXPECT_EQ(insideData->marked, 0);
    host().Call(self, "Stop");
  });
  host().Call(field_, "Run");
  host().ClearEvent(field_, "NextFrame");
  Scroll(10, 0);  // and once more outside Run, composed at once
  // The part that the strips brought in shows the sprite, not the background.
  for (int32_t x = 600; x < 640; x += 4) EXPECT_EQ(ViewPixel(x, 120), (Rgb{255, 0, 0})) << x;
  EXPECT_EQ(ViewPixel(280, 120), (Rgb{255, 0, 0}));
  EXPECT_EQ(ViewPixel(279, 120), TileColour(4, 1));
}

// A 40 x 40 sprite at (x, y), on screen at the last composition, and a scroll by (dx, dy): is
// it marked for drawing? Only a sprite that reaches past the edge where the strip comes in is.
struct CutCase {
  int32_t dx, dy, x, y;
  bool marked;
};

void PrintTo(const CutCase& k, std::ostream* out) {
  *out << "Scroll(" << k.dx << ", " << k.dy << ") with the sprite at (" << k.x << ", " << k.y
       << ")";
}

class CutSpriteTest : public TilesTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutSpriteTest, OnlyASpritePastTheIncomingEdgeIsMarked) {
  const CutCase& k = GetParam();
  OpenTiled();
  const Ref red = host().MakePicture(40, 40, 32, [](int32_t, int32_t) { return Rgb{255, 0, 0}; });
  const Ref s = host().Call(field_, "NewSprite", {red, k.x, k.y}).ref;
  host().Call(field_, "Update");
  auto* data = reinterpret_cast<blitfield::SpriteData*>(host().RecordOf(s));
  int marked = -1;
  // During Run a scroll composes nothing, so its marks can be seen.
  host().OnEvent(field_, "NextFrame", [&](Ref self) {
    host().Call(self, "Scroll", {k.dx, k.dy});
    marked = data->marked;
    host().Call(self, "Stop");
  });
  host().Call(field_, "Run");
  EXPECT_EQ(marked, k.marked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CutSpriteTest,
    ::testing::Values(CutCase{10, 0, 600, 100, false},  // ends on the right border: inside
                      CutCase{10, 0, 601, 100, true}, CutCase{10, 0, 640, 100, false},  // unseen
                      CutCase{10, 0, -1, 100, false},  // cut on the other side
                      CutCase{-10, 0, 0, 100, false}, CutCase{-10, 0, -1, 100, true},
                      CutCase{0, 10, 100, 440, false}, CutCase{0, 10, 100, 441, true},
                      CutCase{0, -10, 100, 0, false}, CutCase{0, -10, 100, -1, true},
                      // Touching the top border from above counts as on screen.
                      CutCase{0, -10, 100, -40, true}, CutCase{0, -10, 100, -41, false}));

// ---- The PaintTile method --------------------------------------------------------------------

// A 20 x 20 sprite at (x, y) and the PaintTile method for tile (c, 0): the sprite is marked when
// it was on screen and its rectangle overlaps the tile; touching the tile is not overlapping.
struct OnTileCase {
  int32_t c, x, y;
  bool marked;
};

void PrintTo(const OnTileCase& k, std::ostream* out) {
  *out << "tile (" << k.c << ", 0) with the sprite at (" << k.x << ", " << k.y << ")";
}

class OnTileTest : public TilesTest, public ::testing::WithParamInterface<OnTileCase> {};

TEST_P(OnTileTest, SpriteOverlappingTheTileIsMarked) {
  const OnTileCase& k = GetParam();
  OpenTiled();
  const Ref red = host().MakePicture(20, 20, 32, [](int32_t, int32_t) { return Rgb{255, 0, 0}; });
  const Ref s = host().Call(field_, "NewSprite", {red, k.x, k.y}).ref;
  host().Call(field_, "Update");
  host().Call(field_, "PaintTile", {k.c, 0});  // composes nothing
  EXPECT_EQ(reinterpret_cast<blitfield::SpriteData*>(host().RecordOf(s))->marked, k.marked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, OnTileTest,
    ::testing::Values(OnTileCase{1, 44, 10, false}, OnTileCase{1, 45, 10, true},
                      OnTileCase{1, 127, 10, true}, OnTileCase{1, 128, 10, false},
                      OnTileCase{1, 80, 63, true}, OnTileCase{1, 80, 64, false},
                      OnTileCase{1, 80, -19, true}, OnTileCase{1, 80, -20, false},
                      // Left of the view: on screen while its right edge touches the border.
                      OnTileCase{-1, -20, 10, true}, OnTileCase{-1, -21, 10, false}));

TEST_F(TilesTest, PaintTileMethodRepaintsOneTileAndMarksItsCell) {
  OpenTiled([this](Ref, Ref g, int32_t, int32_t) {
    if (green_) host().FillRect(g, 0, 0, 64, 64, Rgb{0, 255, 0});
  });
  host().Call(field_, "Update");
  painted_.clear();
  green_ = true;
  host().Call(field_, "PaintTile", {0, 0});
  EXPECT_EQ(painted_, (std::vector<Tile>{{0, 0}}));
  const blitfield::BlitfieldState& s = State();
  ASSERT_NE(s.gridCells, nullptr);
  for (int32_t i = 0; i < s.gridRows * s.gridColumns; ++i) {
    EXPECT_EQ(int{s.gridCells[i]}, i == 0 ? 1 : 0) << i;
  }
  host().Call(field_, "Update");
  EXPECT_EQ(ViewPixel(0, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(ViewPixel(63, 63), (Rgb{0, 255, 0}));
  EXPECT_EQ(ViewPixel(64, 0), TileColour(1, 0));

  painted_.clear();
  host().Call(field_, "PaintTile", {-1, -1});
  EXPECT_EQ(painted_, (std::vector<Tile>{{-1, -1}}));
  for (int32_t i = 0; i < s.gridRows * s.gridColumns; ++i) EXPECT_EQ(int{s.gridCells[i]}, 0) << i;
  host().Call(field_, "Update");
  EXPECT_EQ(ViewPixel(0, 0), (Rgb{0, 255, 0}));
}

TEST_F(TilesTest, PaintTileMethodRedrawsTheSpritesOnTheTile) {
  OpenTiled();
  const Ref red = host().MakePicture(20, 20, 32, [](int32_t, int32_t) { return Rgb{255, 0, 0}; });
  host().Call(field_, "NewSprite", {red, 54, 10});  // across tiles 0 and 1
  host().Call(field_, "Update");
  host().Call(field_, "PaintTile", {1, 0});
  host().Call(field_, "Update");
  EXPECT_EQ(ViewPixel(66, 12), (Rgb{255, 0, 0}));
  EXPECT_EQ(ViewPixel(80, 12), TileColour(1, 0));
}

TEST_F(TilesTest, PaintTileMethodFarAwayAndBeforeABuildChangesNothing) {
  window_ = &host().OpenWindow(kLeft + kWidth + 10, kTop + kHeight + 10);
  field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, kWidth, kHeight);
  host().OnEvent(field_, "PaintTile",
                 [this](Ref, Ref, int32_t c, int32_t r) { painted_.emplace_back(c, r); });
  host().Call(field_, "PaintTile", {0, 0});  // no buffers yet
  EXPECT_TRUE(painted_.empty());
  host().Show(*window_);
  painted_.clear();
  // Tiles whose place lies beyond the 32-bit range from the view are not held.
  host().Call(field_, "PaintTile", {INT_MIN, INT_MAX});
  host().Call(field_, "PaintTile", {INT_MAX, 0});
  EXPECT_TRUE(painted_.empty());
  host().Call(field_, "PaintTile", {33554000, -1});
  EXPECT_EQ(painted_, (std::vector<Tile>{{33554000, -1}}));
}

// ---- Backdrop --------------------------------------------------------------------------------

Rgb BackdropColour(int32_t x, int32_t y) {
  return Rgb{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), 77};
}

class BackdropTest : public TilesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackdropTest, RepeatsFromTheWorldOriginUnderAHandlerThatDrawsNothing) {
  const bool withHandler = GetParam();
  window_ = &host().OpenWindow(kLeft + kWidth + 10, kTop + kHeight + 10);
  field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, kWidth, kHeight);
  host().Set(field_, "Depth", 32);
  const Ref backdrop = host().MakePicture(100, 100, 32, BackdropColour);
  host().Set(field_, "Backdrop", backdrop);
  if (withHandler) {
    host().OnEvent(field_, "PaintTile",
                   [this](Ref, Ref, int32_t c, int32_t r) { painted_.emplace_back(c, r); });
  }
  host().Show(*window_);
  EXPECT_EQ(painted_.size(), withHandler ? 143u : 0u);
  EXPECT_EQ(ViewPixel(0, 0), BackdropColour(0, 0));
  EXPECT_EQ(ViewPixel(250, 7), BackdropColour(50, 7));
  Scroll(0, -1);
  EXPECT_EQ(ViewPixel(250, 0), BackdropColour(50, 99));  // world (250, -1)
  Scroll(-1000, -1000);
  // World (-1000 + x, -1001 + y) for view (x, y).
  EXPECT_EQ(ViewPixel(0, 0), BackdropColour(0, 99));
  EXPECT_EQ(ViewPixel(17, 3), BackdropColour(17, 2));
}

INSTANTIATE_TEST_SUITE_P(Handler, BackdropTest, ::testing::Bool());

// ---- Handlers that re-enter ------------------------------------------------------------------

TEST_F(TilesTest, HandlerThatScrollsDuringAScroll) {
  bool once = true;
  // From the last tile of the column that Scroll(65, 0) brings in.
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t r) {
    if (c == 11 && r == 9 && once && State().scrollX == 65) {
      once = false;
      host().Call(self, "Scroll", {65, 7});
    }
  });
  Scroll(65, 0);
  EXPECT_FALSE(once);
  EXPECT_EQ(State().scrollX, 130);
  EXPECT_EQ(State().scrollY, 7);
  ExpectViewShowsTiles();
  Scroll(-300, 100);
  ExpectViewShowsTiles();
}

TEST_F(TilesTest, HandlerThatScrollsInTheMiddleOfAStrip) {
  bool once = true;
  // From a tile inside the buffer, with more of the strip still to come.
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t r) {
    if (c == 11 && r == 3 && once && State().scrollX == 65) {
      once = false;
      host().Call(self, "Scroll", {65, 7});
    }
  });
  painted_.clear();
  Scroll(65, 0);
  EXPECT_FALSE(once);
  // The inner scroll shifts the buffer and paints column 12; the rest of column 11 follows one
  // tile further left, and the tile under way is drawn back where it went.
  EXPECT_EQ(painted_, Then(Then(RowByRow(11, 11, -1, 3), Column(12)), RowByRow(11, 11, 4, 9)));
  host().Call(field_, "Update");
  ExpectViewShowsTiles();
  Scroll(-200, -50);
  ExpectViewShowsTiles();
}

// A scroll by less than a tile's worth of margin moves no tile: the build goes on as it was.
TEST_F(TilesTest, HandlerThatScrollsAPixelAtOneTileOfABuild) {
  int scrolls = 0;
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t r) {
    if (c == 0 && r == 0) {
      ++scrolls;
      host().Call(self, "Scroll", {1, 0});
    }
  });
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(painted_, RowByRow(-1, 11, -1, 9));
  EXPECT_EQ(State().scrollX, 1);
  host().Call(field_, "Update");
  ExpectViewShowsTiles();
}

// Every event scrolls by 1. The 65th takes the origin past 128: the buffer shifts by a tile and
// the new column (11, rows -1 to 9, each scrolling again) is painted inside that handler; the
// rest of the build is placed one tile further left. The same once more for column 12 at the
// 53rd event after that.
TEST_F(TilesTest, HandlerThatScrollsOnEveryEventOfABuild) {
  OpenTiled([&](Ref self, Ref, int32_t, int32_t) { host().Call(self, "Scroll", {1, 0}); });
  const std::vector<Tile> all = RowByRow(-1, 11, -1, 9);
  std::vector<Tile> want(all.begin(), all.begin() + 65);
  want = Then(want, Column(11));
  want.insert(want.end(), all.begin() + 65, all.begin() + 65 + 53);
  want = Then(want, Column(12));
  want.insert(want.end(), all.begin() + 65 + 53, all.end());
  EXPECT_EQ(painted_, want);
  EXPECT_EQ(State().scrollX, 165);
  EXPECT_EQ(State().tileOriginX, 101);
  host().Call(field_, "Update");
  ExpectViewShowsTiles();
}

TEST_F(TilesTest, HandlerThatScrollsHugelyDuringABuild) {
  bool once = true;
  // From the last tile that the build paints.
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t r) {
    if (c == 11 && r == 9 && once) {
      once = false;
      host().Call(self, "Scroll", {1000000000, -3});
    }
  });
  EXPECT_EQ(State().scrollX, 1000000000);
  EXPECT_EQ(State().scrollY, -3);
  ExpectViewShowsTiles();
  Scroll(-1000000000, 0);
  ExpectViewShowsTiles();
}

TEST_F(TilesTest, HandlerThatPaintsTilesWhileTilesArePainted) {
  int left = 3;
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t r) {
    if (left > 0 && (c == 11 || c == 2) && r == 2) {
      --left;
      host().Call(self, "PaintTile", {c - 1, r});
      host().Call(self, "PaintTile", {3, 3});
    }
  });
  host().Call(field_, "Update");
  Scroll(65, 0);
  ExpectViewShowsTiles();
  host().Call(field_, "PaintTile", {2, 2});
  host().Call(field_, "Update");
  ExpectViewShowsTiles();
}

Rgb Through16Bits(Rgb c) {
  auto five = [](uint8_t v) { return static_cast<uint8_t>(((v >> 3) << 3) | (v >> 5)); };
  return Rgb{five(c.r), five(c.g), five(c.b)};
}

// A handler that calls the PaintTile method for its own tile with no guard: the Scroll and
// PaintTile methods together run 64 deep on the field, and the 65th call does nothing.
TEST_F(TilesTest, HandlerThatRepaintsItsOwnTileStopsSixtyFourDeep) {
  bool armed = false;
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t r) {
    if (armed) host().Call(self, "PaintTile", {c, r});
  });
  armed = true;
  painted_.clear();
  host().Call(field_, "PaintTile", {2, 3});
  EXPECT_EQ(painted_, std::vector<Tile>(64, Tile{2, 3}));
  // Under a scroll each tile of the new column starts 63 more.
  painted_.clear();
  Scroll(65, 0);
  std::vector<Tile> want;
  for (const Tile& t : Column(11)) want.insert(want.end(), 64, t);
  EXPECT_EQ(painted_, want);
  armed = false;
  host().Call(field_, "Update");
  ExpectViewShowsTiles();
}

TEST_F(TilesTest, HandlerThatRebuildsTheBuffersDuringAScroll) {
  bool once = true;
  // Column 12 comes in at the second of three steps, while the origin still lies beyond 128.
  OpenTiled([&](Ref self, Ref, int32_t c, int32_t) {
    if (c == 12 && once) {
      once = false;
      host().Set(self, "Depth", 16);  // a new build at 16 bits, painted from scratch
    }
  });
  Scroll(200, 0);
  EXPECT_FALSE(once);
  EXPECT_EQ(State().tileOriginX, 72);
  ExpectViewShowsTiles(Through16Bits);
}

TEST_F(TilesTest, HandlerThatClosesTheWindowDuringAScroll) {
  OpenTiled([&](Ref, Ref, int32_t c, int32_t) {
    if (c == 12 && window_->open()) host().CloseWindow(*window_);
  });
  const Ref red = host().MakePicture(8, 8, 32, [](int32_t, int32_t) { return Rgb{255, 0, 0}; });
  host().Call(field_, "NewSprite", {red, 10, 10});
  host().Hold(field_);
  Scroll(130, 0);
  EXPECT_FALSE(window_->open());
  host().Call(field_, "Scroll", {65, 0});
  host().Call(field_, "PaintTile", {0, 0});
  host().Release(field_);
}

TEST_F(TilesTest, HandlerThatClosesTheWindowDuringThePaintTileMethod) {
  OpenTiled([&](Ref, Ref, int32_t c, int32_t r) {
    if (c == 1 && r == 1 && window_->open() && painted_.size() > 143) {
      host().CloseWindow(*window_);
    }
  });
  host().Call(field_, "PaintTile", {1, 1});
  EXPECT_FALSE(window_->open());
}

}  // namespace
