// Marking dirty cells and the rectangle overlap tests, on bare records: the 16-bit results
// wherever values fit in 16 bits, and the wide results beyond.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/dirty_grid.h"
#include "engine/overlap.h"
#include "engine/sprite_data.h"
#include "gfx/offscreen_image.h"

namespace {

using blitfield::BlitfieldState;
using blitfield::SpriteData;

struct Grid {
  BlitfieldState field{};
  std::vector<uint8_t> cells;
  Grid(int32_t columns, int32_t rows) : cells(static_cast<size_t>(columns * rows), 0) {
    field.gridColumns = columns;
    field.gridRows = rows;
    field.gridCells = cells.data();
  }
  // The marked cells as "c,r" texts, row by row.
  std::vector<std::string> Marked() const {
    std::vector<std::string> out;
    for (int32_t r = 0; r < field.gridRows; ++r) {
      for (int32_t c = 0; c < field.gridColumns; ++c) {
        if (cells[static_cast<size_t>(r * field.gridColumns + c)] != 0) {
          out.push_back(std::to_string(c) + "," + std::to_string(r));
        }
      }
    }
    return out;
  }
};

struct MarkCase {
  int64_t x, y, w, h;
  std::vector<std::string> marked;
};

TEST(DirtyGridTest, MarksFromTheCornerToThePixelJustBeyond) {
  using V = std::vector<std::string>;
  const MarkCase cases[] = {
      {0, 0, 128, 128, V{"0,0", "1,0", "0,1", "1,1"}},  // the far edge marks the next cell
      {0, 0, 127, 127, V{"0,0"}},
      {200, 10, 0, 0, V{"1,0"}},       // zero size marks the cell holding the corner
      {-10, -10, 20, 15, V{"0,0"}},    // clipped at the origin
      {-10, 0, 10, 50, V{}},           // ends on the left border: nothing
      {0, -20, 50, 20, V{}},           // ends on the top border: nothing
      {300, 130, 500, 500, V{"2,1"}},  // clipped to the last column and row
      {600, 0, 10, 10, V{}},           // wholly right of the grid
      {-5, -5, -3, 100, V{}},
  };
  for (const MarkCase& c : cases) {
    Grid g(3, 2);
    blitfield::MarkCells(&g.field, c.x, c.y, c.w, c.h);
    EXPECT_EQ(g.Marked(), c.marked) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST(DirtyGridTest, RectanglesAcross16BitsAreMarkedWhereTheyLie) {
  // A 32767-pixel-wide view has 256 columns.
  Grid g(256, 1);
  blitfield::MarkCells(&g.field, 32700, 0, 100, 10);  // its right edge passes 32767
  EXPECT_EQ(g.Marked(), (std::vector<std::string>{"255,0"}));
  Grid h(256, 1);
  blitfield::MarkCells(&h.field, -40000, 0, 40010, 10);  // from far left into the view
  EXPECT_EQ(h.Marked(), (std::vector<std::string>{"0,0"}));
  Grid k(256, 1);
  blitfield::MarkCells(&k.field, 70000, 0, 10, 10);  // would wrap into the view at 16 bits
  EXPECT_TRUE(k.Marked().empty());
}

TEST(DirtyGridTest, NoGridMarksNothing) {
  BlitfieldState field{};
  field.gridColumns = 3;
  field.gridRows = 2;
  blitfield::MarkCells(&field, 0, 0, 10, 10);  // no cells to write: must not crash
  EXPECT_EQ(field.gridCells, nullptr);
}

struct Box {
  int32_t x, y, w, h;
};

struct OverlapCase {
  Box a, b;
  bool overlap;
};

class OverlapTest : public testing::Test {
 protected:
  // Sprites whose current and drawn rectangles are both `box`.
  SpriteData Make(Box box) {
    images_.push_back(std::make_unique<blitfield::OffscreenImage>(
        static_cast<int16_t>(box.w), static_cast<int16_t>(box.h), int16_t{8}));
    SpriteData s{};
    s.x = s.drawnX = box.x;
    s.y = s.drawnY = box.y;
    s.drawnWidth = box.w;
    s.drawnHeight = box.h;
    s.image = images_.back().get();
    return s;
  }
  std::vector<std::unique_ptr<blitfield::OffscreenImage>> images_;
};

TEST_F(OverlapTest, SharedEdgesDoNotOverlapAndBothTestsAreSymmetric) {
  const OverlapCase cases[] = {
      {{0, 0, 10, 10}, {10, 0, 10, 10}, false},  // side by side
      {{0, 0, 10, 10}, {0, 10, 10, 10}, false},  // one above the other
      {{0, 0, 10, 10}, {9, 9, 10, 10}, true},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true},  // inside
      {{-5, -5, 5, 5}, {-1, -1, 1, 1}, true},
      {{-5, -5, 5, 5}, {0, 0, 1, 1}, false},
      {{32760, 0, 20, 10}, {32770, 0, 10, 10}, true},  // across world x = 32768
      {{0, 32760, 10, 20}, {0, 32775, 10, 10}, true},
      {{-32768, 0, 10, 10}, {-32770, 0, 5, 5}, true},
      {{32767, 0, 1, 1}, {-32768, 0, 1, 1}, false},  // far apart, however 16 bits would wrap
  };
  for (const OverlapCase& c : cases) {
    SpriteData a = Make(c.a);
    SpriteData b = Make(c.b);
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y);
    EXPECT_EQ(blitfield::OverlapsNow(&a, &b), c.overlap);
    EXPECT_EQ(blitfield::OverlapsNow(&b, &a), c.overlap);
    EXPECT_EQ(blitfield::OverlapsDrawn(&a, &b), c.overlap);
    EXPECT_EQ(blitfield::OverlapsDrawn(&b, &a), c.overlap);
  }
}

TEST_F(OverlapTest, OnlyTheDrawnTestSeesASpriteWithoutImage) {
  SpriteData a = Make({0, 0, 10, 10});
  SpriteData b = Make({5, 5, 10, 10});
  b.image = nullptr;
  EXPECT_FALSE(blitfield::OverlapsNow(&a, &b));
  EXPECT_FALSE(blitfield::OverlapsNow(&b, &a));
  EXPECT_TRUE(blitfield::OverlapsDrawn(&a, &b));
}

}  // namespace
