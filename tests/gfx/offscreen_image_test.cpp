// Offscreen images: made from host pictures (with and without a mask) or blank, shifted in
// place, asked whether a pixel is opaque, and destroyed while paints hold them.
#include <gtest/gtest.h>

#include <climits>

#include "gfx_fixture.h"

namespace bf = blitfield;

namespace gfx_test {
namespace {

class OffscreenImageTest : public GfxTest {
 protected:
  // 8 x 2: columns 0-1 white, 2-3 (252, 252, 252), 4-5 red, 6-7 (10, 20, 30).
  zuno::Ref StripesPicture() {
    return host().MakePicture(8, 2, 32, [](int32_t x, int32_t) {
      if (x < 2) return kWhite;
      if (x < 4) return kNearWhite;
      if (x < 6) return kRed;
      return Rgb{10, 20, 30};
    });
  }
};

// White in the image's own format is transparent: pure white at 24 and 32 bits, every colour
// with all three 5-bit channels at their maximum at 16 bits, entry 215 at 8 bits.
TEST_F(OffscreenImageTest, AMaskedImageMakesItsWhiteTransparentAndBlack) {
  zuno::Ref picture = StripesPicture();
  const struct {
    int32_t depth;
    bool nearWhiteTransparent;
  } cases[] = {{8, true}, {16, true}, {24, false}, {32, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    Image image = FromPicture(picture, c.depth, true);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->depth, c.depth);
    EXPECT_NE(image->masked, 0);
    ASSERT_TRUE(image->HasMask());
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        const bool transparent = x < 2 || (x < 4 && c.nearWhiteTransparent);
        EXPECT_EQ(pixels::MaskBit(image->MaskBits(), x, y), transparent);
        EXPECT_EQ(image->IsOpaque(static_cast<int16_t>(x), static_cast<int16_t>(y)), !transparent);
        const Rgb drawn = x < 4 ? (x < 2 ? kWhite : kNearWhite) : (x < 6 ? kRed : Rgb{10, 20, 30});
        EXPECT_EQ(At(*image, x, y), transparent ? kBlack : Stored(drawn, c.depth));
      }
    }
  }
  EXPECT_EQ(host().DescriptionLocks(picture), 0);
}

TEST_F(OffscreenImageTest, AnUnmaskedImageKeepsItsWhite) {
  zuno::Ref picture = StripesPicture();
  Image image = FromPicture(picture, 32, false);
  ASSERT_NE(image->bitmap, nullptr);
  EXPECT_EQ(image->masked, 0);
  EXPECT_FALSE(image->HasMask());
  EXPECT_EQ(At(*image, 0, 0), kWhite);
  EXPECT_EQ(At(*image, 2, 1), kNearWhite);
  EXPECT_EQ(At(*image, 4, 0), kRed);
  for (int16_t x = -1; x <= 8; ++x) EXPECT_TRUE(image->IsOpaque(x, 0)) << x;
}

TEST_F(OffscreenImageTest, OutsideItsMaskAPixelIsOpaque) {
  zuno::Ref picture = host().MakePicture(4, 4, 32, [](int32_t, int32_t) { return kWhite; });
  Image image = FromPicture(picture, 24, true);
  ASSERT_TRUE(image->HasMask());
  EXPECT_FALSE(image->IsOpaque(0, 0));
  EXPECT_FALSE(image->IsOpaque(3, 3));
  EXPECT_TRUE(image->IsOpaque(-1, 0));
  EXPECT_TRUE(image->IsOpaque(4, 0));
  EXPECT_TRUE(image->IsOpaque(0, 4));
  EXPECT_TRUE(image->IsOpaque(INT16_MIN, INT16_MAX));
}

// Pictures whose size gives no store: nothing is drawn, and the description is still unlocked.
TEST_F(OffscreenImageTest, APictureImageWithoutStoreIsHarmless) {
  zuno::Ref picture = StripesPicture();
  Image noDepth = FromPicture(picture, 0, true);
  ASSERT_NE(noDepth, nullptr);
  EXPECT_EQ(noDepth->bitmap, nullptr);
  EXPECT_FALSE(noDepth->HasMask());
  EXPECT_TRUE(noDepth->IsOpaque(0, 0));
  noDepth->Scroll(1, 1);
  Image hugeDepth = FromPicture(picture, 65536 + 24, false);
  EXPECT_EQ(hugeDepth->bitmap, nullptr) << "a depth beyond 16 bits must not wrap to 24";
  Image nullPicture = FromPicture(nullptr, 24, true);
  EXPECT_EQ(nullPicture->bitmap, nullptr);
  EXPECT_EQ(host().DescriptionLocks(picture), 0);

  // The widest picture a HostRect can hold is drawn whole.
  zuno::Ref widest = host().MakePicture(
      32767, 1, 8, [](int32_t x, int32_t) { return x == 32766 ? kWhite : kRed; });
  Image fits = FromPicture(widest, 8, true);
  ASSERT_NE(fits->bitmap, nullptr);
  EXPECT_EQ(At(*fits, 0, 0), kRed);
  EXPECT_EQ(At(*fits, 32765, 0), kRed);
  EXPECT_FALSE(fits->IsOpaque(32766, 0));
}

TEST_F(OffscreenImageTest, WithoutPictureEntriesTheImageIsEmpty) {
  host().SetWithheld("lockPictureDescription", true);
  host().SetWithheld("unlockPictureDescription", true);
  zuno::Ref picture = StripesPicture();
  Image image = FromPicture(picture, 24, true);
  EXPECT_EQ(image->width, 0);
  EXPECT_EQ(image->height, 0);
  EXPECT_EQ(image->bitmap, nullptr);
}

TEST_F(OffscreenImageTest, BlankImagesAreBlackAndAtMost24Bits) {
  const struct {
    int32_t asked, made;
  } depths[] = {{8, 8}, {16, 16}, {24, 24}, {32, 24}, {25, 24}, {70000, 24}};
  for (const auto& d : depths) {
    SCOPED_TRACE(d.asked);
    Image image = Blank(3, 2, d.asked);
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(image->depth, d.made);
    EXPECT_EQ(image->Pixels().depth, d.made);
    EXPECT_EQ(image->masked, 0);
    EXPECT_FALSE(image->HasMask());
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(At(*image, x, y), kBlack);
    }
  }
}

// Sizes that 16 bits cannot hold do not wrap into small valid ones.
TEST_F(OffscreenImageTest, BlankImagesWithoutStore) {
  const struct {
    int32_t width, height, depth;
  } cases[] = {{10, 10, 0},           {0, 10, 24},         {10, -1, 24},
               {32768, 1, 8},         {65536 + 10, 10, 8}, {10, 65536 + 10, 8},
               {INT_MIN, INT_MIN, 8}, {10, 10, -65536 + 8}};
  for (const auto& c : cases) {
    Image image = Blank(c.width, c.height, c.depth);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitmap, nullptr) << c.width << " x " << c.height << " @ " << c.depth;
    EXPECT_EQ(image->Pixels().bits, nullptr);
  }
  // Copies into and from an image without store do nothing.
  Image none = Blank(10, 10, 0);
  Image some = Blank(10, 10, 24);
  Paint(*some, Where);
  blitter_.Copy(some.get(), 0, 0, 10, 10, none.get(), 0, 0);
  blitter_.Tile(some.get(), 0, 0, 10, 10, none.get(), 0, 0);
  blitter_.Copy(none.get(), 0, 0, 10, 10, some.get(), 0, 0);
  blitter_.Tile(none.get(), 0, 0, 10, 10, some.get(), 0, 0);
  EXPECT_EQ(none->bitmap, nullptr);
  EXPECT_EQ(At(*some, 3, 4), Where(3, 4));
}

class ScrollTest : public GfxTest {
 protected:
  // What pixel (x, y) of a 320 x 200 image showing Where() holds after Scroll(dh, dv): the
  // pixel from (x - dh, y - dv) when it moved there, else its own.
  static Rgb Expected(int32_t x, int32_t y, int32_t dh, int32_t dv) {
    constexpr int32_t w = 320, h = 200;
    const bool moves = (dh >= 0 ? dh < w : -dh < w) && (dv >= 0 ? dv < h : -dv < h);
    const int32_t sx = x - dh, sy = y - dv;
    if (moves && sx >= 0 && sx < w && sy >= 0 && sy < h) return Where(sx, sy);
    return Where(x, y);
  }
};

TEST_F(ScrollTest, ShiftsInPlaceAndLeavesTheUncoveredEdges) {
  const struct {
    int16_t dh, dv;
  } cases[] = {{0, 0},    {64, 0},    {0, -64},     {-320, 0},      {0, 200},       {-1, 1},
               {13, -77}, {319, 199}, {-319, -199}, {INT16_MIN, 0}, {0, INT16_MIN}, {INT16_MAX, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Scroll(" << c.dh << ", " << c.dv << ")");
    Image image = Blank(320, 200, 24);
    Paint(*image, Where);
    image->Scroll(c.dh, c.dv);
    int wrong = 0;
    for (int32_t y = 0; y < 200; ++y) {
      for (int32_t x = 0; x < 320; ++x) wrong += At(*image, x, y) != Expected(x, y, c.dh, c.dv);
    }
    EXPECT_EQ(wrong, 0);
  }
}

// An image destroyed while paints hold it is only retired, on every hold of it and on no other,
// and the last hold to end destroys it: AddressSanitizer reports a use after that, and an image
// that no one destroyed.
TEST_F(OffscreenImageTest, AHeldImageLivesUntilItsLastHoldEnds) {
  bf::OffscreenImage* image = blitter_.MakeBlankImage(4, 4, 8);
  bf::OffscreenImage* other = blitter_.MakeBlankImage(4, 4, 8);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(other, nullptr);
  {
    const bf::PaintHold outer(image);
    {
      const bf::PaintHold inner(image);
      const bf::PaintHold beside(other);
      bf::DestroyImage(image);
      EXPECT_TRUE(inner.Retired());
      EXPECT_TRUE(outer.Retired());
      EXPECT_FALSE(beside.Retired());
      Paint(*image, [](int32_t, int32_t) { return kRed; });
    }
    EXPECT_EQ(At(*image, 3, 3), kRed);  // the outer paint still holds it
  }
  bf::DestroyImage(other);  // held no more: destroyed at once
  bf::DestroyImage(nullptr);
}

}  // namespace
}  // namespace gfx_test
