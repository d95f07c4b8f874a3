// Pictures, descriptions, drawPicturePrimitive, the program's drawing and PNG files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "fake_host.h"

namespace {

using zuno::Ref;
using zuno::Rgb;

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kWhite{255, 255, 255};

// No test here calls Finish, so each one also requires a clean report when the fixture ends.
class PicturesTest : public FakeTest {};

// The rows sit on both sides of each limit: a side of 32767 is made and 32768 is not, and of the
// depths only 8, 16, 24 and 32 are accepted. INT_MIN checks that extreme values are refused as
// well.
TEST_F(PicturesTest, NewPictureTakesOnlySizesAndDepthsItCanMake) {
  struct Case {
    int32_t w, h, depth;
    bool made;
  } cases[] = {{1, 1, 8, true},      {64, 64, 16, true},    {3, 5, 24, true},
               {32767, 1, 32, true}, {0, 5, 32, false},     {5, 0, 32, false},
               {-1, 5, 32, false},   {32768, 1, 32, false}, {INT_MIN, INT_MIN, 32, false},
               {8, 8, 1, false},     {8, 8, 4, false},      {8, 8, 0, false},
               {8, 8, 33, false},    {8, 8, INT_MIN, false}};
  for (const Case& c : cases) {
    const Ref p = host().NewPicture(c.w, c.h, c.depth);
    EXPECT_EQ(p != nullptr, c.made) << c.w << " x " << c.h << " x " << c.depth;
    // A refused picture is null, so there is no format to read and nothing to release.
    if (p == nullptr) continue;
    const zuno::PictureFormat f = host().FormatOf(p);
    EXPECT_EQ(f.width, c.w);
    EXPECT_EQ(f.height, c.h);
    EXPECT_EQ(f.depth, c.depth);
    host().Release(p);
  }
}

// Channels that are multiples of 51 come back unchanged, as 51, 102 and 153 do. Others move to a
// near level: 250 is 5 from 255 but 46 from 204, so it turns white, and 10 is nearer 0 than 51, so
// it turns black.
TEST_F(PicturesTest, DepthEightUsesTheColourCube) {
  const Ref p = host().MakePicture(3, 1, 8, [](int32_t x, int32_t) {
    return x == 0 ? Rgb{51, 102, 153} : x == 1 ? Rgb{250, 250, 250} : Rgb{10, 0, 0};
  });
  EXPECT_EQ(host().PicturePixel(p, 0, 0), (Rgb{51, 102, 153}));
  EXPECT_EQ(host().PicturePixel(p, 1, 0), kWhite);
  EXPECT_EQ(host().PicturePixel(p, 2, 0), kBlack);
  // At depth 8 each pixel is one byte holding a palette index, so byte 1 of this single row
  // belongs to the pixel at x = 1.
  EXPECT_EQ(host().PictureSurface(p).bits[1], pixels::kWhiteIndex);
}

// Describe packs both sides into one number, width * 1000 + height, so 7 x 3 gives 7003. The lock
// count must be back at 0 after the call.
TEST_F(PicturesTest, TheDescriptionGivesWidthAndHeight) {
  const Ref t = host().NewInstance("Thing");
  const Ref p = host().NewPicture(7, 3, 16);
  EXPECT_EQ(host().Call(t, "Describe", {p}).integer, 7003);
  EXPECT_EQ(host().DescriptionLocks(p), 0);
  EXPECT_EQ(host().CallCount("lockPictureDescription"), 1);
  EXPECT_EQ(host().CallCount("unlockPictureDescription"), 1);
}

// A 4 x 4 picture at (3, 2) covers x 3 to 6 and y 2 to 5. The red checks are two opposite corners,
// and the black ones are pixels just outside the left, right and bottom edges.
TEST_F(PicturesTest, DrawPicturePrimitiveDrawsTheWholePictureAtTheRectangle) {
  const Ref t = host().NewInstance("Thing");
  const Ref red = host().MakePicture(4, 4, 24, [](int32_t, int32_t) { return kRed; });
  const Ref target = host().NewPicture(10, 10, 32);
  host().Call(t, "DrawAt", {red, target, 3, 2});
  EXPECT_EQ(host().PicturePixel(target, 3, 2), kRed);
  EXPECT_EQ(host().PicturePixel(target, 6, 5), kRed);
  EXPECT_EQ(host().PicturePixel(target, 2, 2), kBlack);
  EXPECT_EQ(host().PicturePixel(target, 7, 2), kBlack);
  EXPECT_EQ(host().PicturePixel(target, 3, 6), kBlack);
  // Two columns fall off the left edge and two rows off the bottom, so only x 0 to 1 and y 8 to 9
  // are painted.
  host().Call(t, "DrawAt", {red, target, -2, 8});  // clipped by the target
  EXPECT_EQ(host().PicturePixel(target, 0, 9), kRed);
  EXPECT_EQ(host().PicturePixel(target, 2, 9), kBlack);
}

TEST_F(PicturesTest, ProgramDrawingIsClipped) {
  const Ref p = host().NewPicture(16, 16, 32);
  host().FillRect(p, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kRed);  // reaches -1, -1: nothing
  EXPECT_EQ(host().PicturePixel(p, 0, 0), kBlack);
  // The arguments are a corner and a size: -5 + 7 = 2 is the first column and row not painted, so
  // the fill ends at (1, 1).
  host().FillRect(p, -5, -5, 7, 7, kRed);
  EXPECT_EQ(host().PicturePixel(p, 1, 1), kRed);
  EXPECT_EQ(host().PicturePixel(p, 2, 2), kBlack);
  // The right edge, INT_MAX - 1 + INT_MAX, does not fit in 32 bits, so clipping cannot rely on a
  // plain int32_t sum.
  host().FillRect(p, INT_MAX - 1, 0, INT_MAX, 5, kRed);
  host().FillRect(p, 0, 0, -3, 5, kRed);
  host().SetPixel(p, -1, 0, kWhite);
  host().SetPixel(p, 16, 0, kWhite);
  host().SetPixel(p, 15, 15, kWhite);
  EXPECT_EQ(host().PicturePixel(p, 15, 15), kWhite);
}

// Both ends of a line are drawn, and the direction does not matter: the second line runs from
// right to left. The pixel at (1, 0) shows that the diagonal is one pixel thin.
TEST_F(PicturesTest, LinesAndOvals) {
  const Ref p = host().NewPicture(16, 16, 32);
  host().DrawLine(p, 0, 0, 15, 15, kWhite);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(host().PicturePixel(p, i, i), kWhite) << i;
  EXPECT_EQ(host().PicturePixel(p, 1, 0), kBlack);
  host().DrawLine(p, 15, 3, 0, 3, kRed);
  EXPECT_EQ(host().PicturePixel(p, 0, 3), kRed);
  EXPECT_EQ(host().PicturePixel(p, 15, 3), kRed);
  // This diagonal has 2^32 points, of which 16 lie in the picture, so stepping through all of them
  // would take far too long.
  host().DrawLine(p, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kRed);  // quick, and through (0, 0)
  EXPECT_EQ(host().PicturePixel(p, 0, 0), kRed);
  EXPECT_EQ(host().PicturePixel(p, 9, 9), kRed);

  const Ref o = host().NewPicture(8, 8, 32);
  // The oval touches the middle of each side of its box but leaves the corners unpainted.
  host().FillOval(o, 0, 0, 8, 8, kWhite);
  EXPECT_EQ(host().PicturePixel(o, 4, 4), kWhite);
  EXPECT_EQ(host().PicturePixel(o, 0, 4), kWhite);
  EXPECT_EQ(host().PicturePixel(o, 4, 7), kWhite);
  EXPECT_EQ(host().PicturePixel(o, 0, 0), kBlack);
  EXPECT_EQ(host().PicturePixel(o, 7, 7), kBlack);
  // This box ends at INT_MIN + INT_MAX = -1, short of the picture, and the next one has no width.
  host().FillOval(o, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kRed);
  host().FillOval(o, 0, 0, 0, 5, kRed);
  EXPECT_EQ(host().PicturePixel(o, 0, 0), kBlack);
}

TEST_F(PicturesTest, DrawPictureAndTargets) {
  const Ref dst = host().NewPicture(8, 8, 16);
  const Ref src =
      host().MakePicture(2, 2, 32, [](int32_t x, int32_t) { return x == 0 ? kRed : kWhite; });
  // At (7, 7) only the source's top left pixel lands inside the 8 x 8 target, and that one is red.
  host().DrawPicture(dst, src, 7, 7);
  EXPECT_EQ(host().PicturePixel(dst, 7, 7), kRed);
  EXPECT_THROW(host().FillRect(host().NewInstance("Thing"), 0, 0, 1, 1, kRed),
               std::invalid_argument);
  // A released picture is refused both as the source of a drawing and as its target.
  host().Release(src);
  EXPECT_THROW(host().DrawPicture(dst, src, 0, 0), std::invalid_argument);
  EXPECT_THROW(host().SetPixel(src, 0, 0, kRed), std::invalid_argument);
}

TEST_F(PicturesTest, PngRoundTrip) {
  if (!zuno::Host::PngAvailable()) GTEST_SKIP() << "built without libpng";
  // The largest channel values are 4 * 50 = 200 and 2 * 80 = 160, so the casts lose nothing. Red
  // varies with x, green with y, and blue is constant, so swapped channels or flipped rows would
  // show.
  const Ref p = host().MakePicture(5, 3, 32, [](int32_t x, int32_t y) {
    return Rgb{static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 80), 7};
  });
  const std::string path = ::testing::TempDir() + "zunohost_roundtrip.png";
  ASSERT_TRUE(host().SavePng(p, path));
  const Ref q = host().LoadPicture(path);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(host().FormatOf(q).depth, 32);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(host().PicturePixel(q, x, y), host().PicturePixel(p, x, y));
  }
  zuno::Window& w = host().OpenWindow(4, 4, Rgb{1, 2, 3});
  // The window is saved over the same file, so the next load must give the window's colour and not
  // the old picture.
  ASSERT_TRUE(host().SavePng(w, path));
  const Ref r = host().LoadPicture(path);
  EXPECT_EQ(host().PicturePixel(r, 3, 3), (Rgb{1, 2, 3}));
  std::remove(path.c_str());
  // The file has just been removed: loading a missing file gives null and does not throw.
  EXPECT_EQ(host().LoadPicture(path), nullptr);
}

}  // namespace
