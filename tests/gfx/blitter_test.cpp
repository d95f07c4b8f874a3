// The Blitter's copies between images, its tiling, and the copy to the control's window
// through the screen target.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>

#include "gfx/screen_target.h"
#include "gfx_fixture.h"

namespace bf = blitfield;

namespace gfx_test {
namespace {

// The tests paint the destination with a known colour or pattern before copying, so a pixel
// wrongly written and one wrongly left alone both show up.
class CopyTest : public GfxTest {};

TEST_F(CopyTest, AMaskedSourceKeepsTheDestinationWhereItIsTransparent) {
  for (int32_t depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    // White is what the mask makes transparent: the left half has to let the red destination
    // through, the right half has to cover it with blue.
    zuno::Ref picture =
        host().MakePicture(8, 4, 32, [](int32_t x, int32_t) { return x < 4 ? kWhite : kBlue; });
    Image sprite = FromPicture(picture, depth, true);
    Image dest = Blank(8, 4, depth);
    Paint(*dest, [](int32_t, int32_t) { return kRed; });
    blitter_.Copy(sprite.get(), 0, 0, 8, 4, dest.get(), 0, 0);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(At(*dest, x, y), x < 4 ? kRed : kBlue) << x << "," << y;
      }
    }
    host().Release(picture);
  }
}

// A 32-bit sprite drawn into a 24-bit image (a depth-32 field's frame buffer) goes through its
// 24-bit copy: the result is the masked copy from its own 32-bit pixels, byte for byte, clipped
// on every side.
TEST_F(CopyTest, A32BitSpriteInto24BitsMatchesTheConvertingCopy) {
  // The first branch alone yields white. Elsewhere blue is at most 8 * 29 + 1 = 233, so no other
  // pixel turns transparent by accident.
  zuno::Ref picture = host().MakePicture(37, 9, 32, [](int32_t x, int32_t y) {
    if ((x * 7 + y * 3) % 5 == 0) return kWhite;
    return zuno::Rgb{uint8_t(x * 41 + y), uint8_t(255 - x), uint8_t(y * 29 + 1)};
  });
  Image sprite = FromPicture(picture, 32, true);
  // Both forms of the sprite have to exist, or the comparison below would not set the 24-bit copy
  // against the 32-bit pixels.
  ASSERT_NE(sprite->Pixels().bits, nullptr);
  ASSERT_EQ(sprite->PixelsFor(24).depth, 24);
  // The first two places fit inside 41 x 13. (-5, -3) cuts the left and top, (20, 4) the right (20
  // + 37 = 57), and (-36, 8) leaves only source column 36, in destination column 0, with the
  // bottom cut after five rows.
  for (const auto& [dx, dy] : {std::pair{0, 0}, {3, 2}, {-5, -3}, {20, 4}, {-36, 8}}) {
    SCOPED_TRACE(testing::Message() << dx << "," << dy);
    Image viaCopy = Blank(41, 13, 24);
    Image reference = Blank(41, 13, 24);
    // Both images start with the same pattern, so pixels under transparent parts have to match
    // too, and a stray write in one of them shows.
    Paint(*viaCopy, Where);
    Paint(*reference, Where);
    blitter_.Copy(sprite.get(), 0, 0, 37, 9, viaCopy.get(), dx, dy);
    pixels::BlitMasked(sprite->Pixels(), sprite->MaskBits(), 0, 0, 37, 9, reference->Pixels(), dx,
                       dy);
    const pixels::Surface& a = viaCopy->Pixels();
    const pixels::Surface& b = reference->Pixels();
    for (int32_t y = 0; y < a.height; ++y) {
      // Compares the 41 * 3 = 123 pixel bytes of a row and leaves out whatever else the stride
      // spans.
      ASSERT_EQ(0, std::memcmp(a.bits + y * a.stride, b.bits + y * b.stride, 3 * size_t{41}))
          << "row " << y;
    }
  }
  host().Release(picture);
}

TEST_F(CopyTest, AnUnmaskedSourceCopiesWhiteAsWhite) {
  zuno::Ref picture =
      host().MakePicture(4, 4, 32, [](int32_t x, int32_t) { return x < 2 ? kWhite : kGreen; });
  // Without a mask white is a colour like the others, so it replaces the red.
  Image backdrop = FromPicture(picture, 24, false);
  Image dest = Blank(4, 4, 24);
  Paint(*dest, [](int32_t, int32_t) { return kRed; });
  blitter_.Copy(backdrop.get(), 0, 0, 4, 4, dest.get(), 0, 0);
  EXPECT_EQ(At(*dest, 0, 0), kWhite);
  EXPECT_EQ(At(*dest, 3, 3), kGreen);
}

// Pixels outside the destination are not written; destination pixels whose source lies
// outside the source keep their value.
TEST_F(CopyTest, IsClippedToBothImages) {
  Image source = Blank(10, 10, 24);
  Paint(*source, Where);
  Image dest = Blank(10, 10, 32);
  Paint(*dest, [](int32_t, int32_t) { return kRed; });
  // Destination (x, y) takes source (x + 8, y + 8). The source ends at 9 and the destination
  // starts at 0, which leaves only columns and rows 0 and 1.
  blitter_.Copy(source.get(), 6, 6, 8, 8, dest.get(), -2, -2);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const bool copied = x < 2 && y < 2;
      EXPECT_EQ(At(*dest, x, y), copied ? Where(x + 8, y + 8) : kRed) << x << "," << y;
    }
  }
  // Neither copy has any overlap: a span of INT_MAX from INT_MIN ends at -1, before the first
  // pixel. Sums such as INT_MAX + INT_MAX do not fit in 32 bits, so the clipping has to cope with
  // them.
  blitter_.Copy(source.get(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, dest.get(), INT_MAX, 0);
  blitter_.Copy(source.get(), 0, 0, INT_MAX, INT_MAX, dest.get(), INT_MIN, INT_MIN);
  blitter_.Copy(nullptr, 0, 0, 10, 10, dest.get(), 0, 0);
  blitter_.Copy(source.get(), 0, 0, 10, 10, nullptr, 0, 0);
  EXPECT_EQ(At(*dest, 5, 5), kRed);
}

// Tile takes a source position, a size and a destination position. The pixel at offset (i, j) in
// the rectangle comes from source (srcX + i, srcY + j), each wrapped to the source's size.
class TileTest : public GfxTest {};

// A 100 x 50 source into a 64 x 64 rectangle from (250, -10): rows of pieces from source rows
// 40 (10 high), 0 (50 high) and 0 (4 high); each row a piece from column 50 (50 wide) and one
// from column 0 (14 wide).
TEST_F(TileTest, LaysTheSourceRepeatedFromTheWrappedPosition) {
  Image source = Blank(100, 50, 24);
  Paint(*source, Where);
  Image dest = Blank(80, 80, 24);
  Paint(*dest, [](int32_t, int32_t) { return kRed; });
  blitter_.Tile(source.get(), 250, -10, 64, 64, dest.get(), 8, 4);
  int wrong = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      const bool inside = x >= 8 && x < 72 && y >= 4 && y < 68;
      const int32_t i = x - 8, j = y - 4;
      // 250 wraps to 50 in a width of 100, and -10 wraps to 40 in a height of 50.
      const Rgb expected = inside ? Where((50 + i) % 100, (40 + j) % 50) : kRed;
      // Mismatches are counted and checked once, so a failure gives one message instead of up to
      // 6400.
      wrong += At(*dest, x, y) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  // The piece boundaries named above.
  EXPECT_EQ(At(*dest, 8, 4), Where(50, 40));
  EXPECT_EQ(At(*dest, 8 + 50, 4), Where(0, 40));
  EXPECT_EQ(At(*dest, 8, 4 + 10), Where(50, 0));
  // The last pixel of the rectangle: (50 + 63) % 100 = 13 and (40 + 63) % 50 = 3.
  EXPECT_EQ(At(*dest, 8 + 63, 4 + 63), Where(13, 3));
}

TEST_F(TileTest, GoesThroughTheSourcesMask) {
  zuno::Ref picture = host().MakePicture(
      4, 4, 32, [](int32_t x, int32_t y) { return (x + y) % 2 == 0 ? kWhite : kGreen; });
  Image sprite = FromPicture(picture, 24, true);
  Image dest = Blank(10, 10, 24);
  Paint(*dest, [](int32_t, int32_t) { return kRed; });
  // Starting at source column 1 lays pieces 3, 4 and 3 columns wide and shifts the checkerboard by
  // one, hence the x + 1 in the check.
  blitter_.Tile(sprite.get(), 1, 0, 10, 10, dest.get(), 0, 0);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      EXPECT_EQ(At(*dest, x, y), (x + 1 + y) % 2 == 0 ? kRed : kGreen) << x << "," << y;
    }
  }
}

TEST_F(TileTest, EmptyRectanglesAndSourcesLayNothing) {
  Image source = Blank(7, 5, 24);
  Paint(*source, Where);
  Image dest = Blank(20, 20, 24);
  Paint(*dest, [](int32_t, int32_t) { return kRed; });
  // A source with no width has nothing to wrap a position by, so Tile has to stop before it
  // divides by that width.
  Image none = Blank(0, 5, 24);
  blitter_.Tile(source.get(), 0, 0, 0, 20, dest.get(), 0, 0);
  blitter_.Tile(source.get(), 0, 0, 20, 0, dest.get(), 0, 0);
  blitter_.Tile(source.get(), 0, 0, -5, -5, dest.get(), 0, 0);
  blitter_.Tile(none.get(), 0, 0, 20, 20, dest.get(), 0, 0);
  blitter_.Tile(nullptr, 0, 0, 20, 20, dest.get(), 0, 0);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(At(*dest, x, y), kRed) << x << "," << y;
  }
}

// A rectangle far larger than the destination fills it with the right phase and costs no more
// than the destination's size.
TEST_F(TileTest, HugeRectanglesAndPositionsKeepThePhase) {
  Image source = Blank(3, 2, 24);
  Paint(*source, Where);
  Image dest = Blank(16, 16, 24);
  // The first case starts at source (7 % 3, 3 % 2) = (1, 1). In the second, INT_MIN wraps to
  // column 1 and INT_MAX to row 1; destination (0, 0) lies 5 and 7 further on, which gives (0, 0).
  // The third has a negative row and a rectangle that still covers the whole destination.
  const struct {
    int32_t srcX, srcY, width, height, destX, destY;
  } cases[] = {{7, 3, INT_MAX, INT_MAX, 0, 0},
               {INT_MIN, INT_MAX, INT_MAX, INT_MAX, -5, -7},
               {40000, -40000, 100, 100, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.srcX << "," << c.srcY << " at " << c.destX << "," << c.destY);
    blitter_.Tile(source.get(), c.srcX, c.srcY, c.width, c.height, dest.get(), c.destX, c.destY);
    // The % operator keeps the sign of its left side, so m is added and the remainder taken again:
    // -1 with m = 3 gives 2.
    auto wrap = [](int64_t v, int64_t m) { return static_cast<int32_t>(((v % m) + m) % m); };
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const Rgb expected =
            Where(wrap(int64_t{c.srcX} + x - c.destX, 3), wrap(int64_t{c.srcY} + y - c.destY, 2));
        ASSERT_EQ(At(*dest, x, y), expected) << x << "," << y;
      }
    }
  }
  // A rectangle that ends before the destination starts.
  Paint(*dest, [](int32_t, int32_t) { return kRed; });
  // INT_MIN + INT_MAX = -1, so the rectangle stops short of column and row 0, and the fresh red
  // has to stay.
  blitter_.Tile(source.get(), 0, 0, INT_MAX, INT_MAX, dest.get(), INT_MIN, INT_MIN);
  EXPECT_EQ(At(*dest, 0, 0), kRed);
}

class ScreenTest : public GfxTest {};

TEST_F(ScreenTest, CopiesToTheControlsPlaceInItsWindow) {
  zuno::Window& window = host().OpenWindow(120, 100, kBlue);
  zuno::Ref control = host().AddControl(window, "Blitfield", 10, 20, 64, 48);
  // The caller owns the target and deletes it at the end of the test.
  bf::ScreenTarget* screen = blitter_.MakeScreenTarget(control);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->left, 10);
  EXPECT_EQ(screen->top, 20);
  EXPECT_EQ(screen->width, 64);
  EXPECT_EQ(screen->height, 48);
  ASSERT_NE(screen->graphics, nullptr);

  Image frame = Blank(64, 48, 24);
  // One green pixel at the frame's origin shows where that origin lands in the window.
  Paint(*frame, [](int32_t x, int32_t y) { return x == 0 && y == 0 ? kGreen : kRed; });
  blitter_.CopyToScreen(frame.get(), 0, 0, 64, 48, screen, 0, 0);
  EXPECT_EQ(host().WindowPixel(window, 10, 20), kGreen);
  EXPECT_EQ(host().WindowPixel(window, 11, 20), kRed);
  // The control's last pixel is (10 + 63, 20 + 47) = (73, 67). Column 9 before it and column 74
  // after it have to stay blue.
  EXPECT_EQ(host().WindowPixel(window, 73, 67), kRed);
  EXPECT_EQ(host().WindowPixel(window, 9, 20), kBlue);
  EXPECT_EQ(host().WindowPixel(window, 74, 67), kBlue);

  // A part of the image to a place inside the control.
  blitter_.CopyToScreen(frame.get(), 0, 0, 2, 1, screen, 30, 5);
  // Positions are relative to the control: (10 + 30, 20 + 5) = (40, 25).
  EXPECT_EQ(host().WindowPixel(window, 40, 25), kGreen);
  EXPECT_EQ(host().WindowPixel(window, 41, 25), kRed);
  // Positions beyond any window, and missing images, do nothing.
  blitter_.CopyToScreen(frame.get(), 0, 0, 64, 48, screen, INT_MAX, INT_MAX);
  blitter_.CopyToScreen(nullptr, 0, 0, 64, 48, screen, 0, 0);
  blitter_.CopyToScreen(frame.get(), 0, 0, 64, 48, nullptr, 0, 0);
  Image none = Blank(0, 0, 24);
  blitter_.CopyToScreen(none.get(), 0, 0, 64, 48, screen, 0, 0);
  // None of these calls, the odd ones included, may make the host write debug output.
  EXPECT_TRUE(host().DebugOutput().empty()) << host().DebugOutput();
  delete screen;  // gives the graphics back; the report checks it
}

TEST_F(ScreenTest, AHostWithoutBoundsOrGraphicsGivesAnInertTarget) {
  // Withheld before the target is made, because MakeScreenTarget is where the bounds and the
  // graphics are obtained.
  host().SetWithheld("GetControlBounds", true);
  host().SetWithheld("ZUNOGetControlGraphics", true);
  zuno::Window& window = host().OpenWindow(50, 50, kBlue);
  zuno::Ref control = host().AddControl(window, "Blitfield", 10, 20, 30, 30);
  bf::ScreenTarget* screen = blitter_.MakeScreenTarget(control);
  ASSERT_NE(screen, nullptr);
  // The OR is zero only if all four values are zero.
  EXPECT_EQ(screen->left | screen->top | screen->width | screen->height, 0);
  EXPECT_EQ(screen->graphics, nullptr);
  Image frame = Blank(30, 30, 24);
  // With no graphics to draw on, the copy has to return without touching the window, so the
  // control's corner stays blue.
  blitter_.CopyToScreen(frame.get(), 0, 0, 30, 30, screen, 0, 0);
  EXPECT_EQ(host().WindowPixel(window, 10, 20), kBlue);
  delete screen;
}

}  // namespace
}  // namespace gfx_test
