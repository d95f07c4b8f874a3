// Building masks, reading mask bits, and testing two masks for a common opaque pixel.
#include <gtest/gtest.h>

#include <climits>

#include "pixel_reference.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

TEST(BuildMask, WhiteIsTransparentAndBlackUnderneathAtEachDepth) {
  struct Colour {
    Rgb rgb;
    bool transparent[4];  // at depths 8, 16, 24, 32
  };
  const Colour colours[] = {
      {kWhite, {true, true, true, true}},
      {Rgb{252, 252, 252}, {true, true, false, false}},  // 215 at 8; 31,31,31 at 16
      {Rgb{255, 255, 254}, {true, true, false, false}},
      {Rgb{247, 255, 255}, {true, false, false, false}},
      {Rgb{}, {false, false, false, false}},
      {Rgb{200, 10, 30}, {false, false, false, false}},
      {Rgb{255, 255, 0}, {false, false, false, false}},
  };
  const int32_t depths[] = {8, 16, 24, 32};
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(depths[d]);
    Image image(7, 3, depths[d]);
    for (int x = 0; x < 7; ++x) {
      for (int y = 0; y < 3; ++y) pixels::WriteColour(image.s, x, y, colours[x].rgb);
    }
    const Image drawn = image;
    for (int32_t maskStride : {2, 4, 8}) {  // stand-in, DIB and engine rows
      Image again = drawn;
      Image mask(7, 3, 1, maskStride);
      std::fill(mask.bytes.begin(), mask.bytes.end(), 0x55);
      pixels::BuildMask(again.s, mask.s);
      for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 3; ++y) {
          const bool clear = colours[x].transparent[d];
          EXPECT_EQ(pixels::MaskBit(mask.s, x, y), clear) << x;
          EXPECT_EQ(RawAt(again.s, x, y), clear ? 0u : RawAt(drawn.s, x, y)) << x;
        }
      }
      // The padding bits of the mask rows stay as they were.
      EXPECT_EQ(mask.bytes[0] & 1, 1);
      EXPECT_EQ(mask.bytes[maskStride - 1], 0x55);
    }
  }
}

// The mask build is SRCAND of a NOTSRCCOPY temporary: besides white turning black, that clears
// the reserved bits at 16 and 32 and takes the repeated blacks of depth 8 to entry 0.
TEST(BuildMask, TheImageIsAndedWithWhite) {
  struct Case {
    int32_t depth;
    uint32_t raw;
    uint32_t want;
    bool transparent;
  };
  for (const Case& c :
       {Case{32, 0xAB102030, 0x00102030, false}, Case{32, 0xABFFFFFF, 0, true},
        Case{16, 0x8421, 0x0421, false}, Case{16, 0xFFFF, 0, true}, Case{8, 230, 0, false},
        Case{8, 214, 214, false}, Case{24, 0xFFFFFE, 0xFFFFFE, false}}) {
    Image image(1, 1, c.depth);
    Image mask(1, 1, 1);
    PutRaw(image.s, 0, 0, c.raw);
    pixels::BuildMask(image.s, mask.s);
    EXPECT_EQ(RawAt(image.s, 0, 0), c.want) << c.depth << " " << std::hex << c.raw;
    EXPECT_EQ(RawAt(mask.s, 0, 0), c.transparent ? 1u : 0u);
  }
}

TEST(BuildMask, WithoutAnImageDoesNothing) {
  Image mask(4, 4, 1);
  std::fill(mask.bytes.begin(), mask.bytes.end(), 0x5A);
  Surface none{nullptr, 4, 4, 12, 24};
  pixels::BuildMask(none, mask.s);
  EXPECT_EQ(mask.bytes, std::vector<uint8_t>(mask.bytes.size(), 0x5A));
  Image image(4, 4, 24);
  std::fill(image.bytes.begin(), image.bytes.end(), 0xFF);
  pixels::BuildMask(image.s, Surface{});  // still blackens the white pixels
  EXPECT_EQ(image.bytes, std::vector<uint8_t>(image.bytes.size(), 0));
}

TEST(MaskBit, InsideAndOutside) {
  Image mask(10, 2, 1, 2);
  PutRaw(mask.s, 9, 1, 1);
  EXPECT_TRUE(pixels::MaskBit(mask.s, 9, 1));
  EXPECT_FALSE(pixels::MaskBit(mask.s, 8, 1));
  for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, 2}, {0, -1}, {INT_MIN, INT_MAX}}) {
    EXPECT_FALSE(pixels::MaskBit(mask.s, x, y));
  }
  EXPECT_FALSE(pixels::MaskBit(Surface{}, 0, 0));
}

// Per pixel: opaque in both where neither mask has its bit set.
bool ReferenceAnyOpaque(const Surface* a, int ax, int ay, const Surface* b, int bx, int by, int w,
                        int h) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const bool opaqueA = a == nullptr || RawAt(*a, ax + i, ay + j) == 0;
      const bool opaqueB = b == nullptr || RawAt(*b, bx + i, by + j) == 0;
      if (opaqueA && opaqueB) return true;
    }
  }
  return false;
}

// Mostly transparent masks with tight rows, so that a word read past a row's end shows in ASan
// at the last row.
void FillSparse(Image& mask, std::mt19937& rng, int opaquePerMille) {
  for (int y = 0; y < mask.s.height; ++y) {
    for (int x = 0; x < mask.s.width; ++x) {
      PutRaw(mask.s, x, y, static_cast<int>(rng() % 1000) < opaquePerMille ? 0 : 1);
    }
  }
}

TEST(AnyOpaqueInBoth, MatchesThePixelReferenceOnRandomMasks) {
  std::mt19937 rng(3);
  for (int width = 1; width <= 130; ++width) {
    for (int trial = 0; trial < 6; ++trial) {
      const int wa = width + static_cast<int>(rng() % 9), wb = width + static_cast<int>(rng() % 9);
      Image a(wa, 5, 1);
      Image b(wb, 6, 1);
      FillSparse(a, rng, 15 + trial * 10);
      FillSparse(b, rng, 15 + trial * 10);
      const int ax = static_cast<int>(rng() % (wa - width + 1));
      const int bx = static_cast<int>(rng() % (wb - width + 1));
      const int h = 1 + static_cast<int>(rng() % 5);
      const int ay = static_cast<int>(rng() % (5 - h + 1)),
                by = static_cast<int>(rng() % (6 - h + 1));
      ASSERT_EQ(pixels::AnyOpaqueInBoth(&a.s, ax, ay, &b.s, bx, by, width, h),
                ReferenceAnyOpaque(&a.s, ax, ay, &b.s, bx, by, width, h))
          << "width " << width << " at " << ax << "," << ay << " / " << bx << "," << by;
      ASSERT_EQ(pixels::AnyOpaqueInBoth(&a.s, ax, ay, nullptr, 0, 0, width, h),
                ReferenceAnyOpaque(&a.s, ax, ay, nullptr, 0, 0, width, h));
    }
  }
}

// A single common opaque pixel at every column, for windows of word-sized widths reaching the
// masks' right edges, at odd offsets.
TEST(AnyOpaqueInBoth, FindsTheOneCommonPixelAtEveryColumn) {
  for (int width : {1, 7, 8, 31, 32, 33, 63, 64, 65, 127, 128, 129, 130}) {
    for (int offset : {0, 1, 3, 7}) {
      Image a(width + offset, 3, 1);
      Image b(width + 5, 3, 1);
      std::fill(a.bytes.begin(), a.bytes.end(), 0xFF);
      std::fill(b.bytes.begin(), b.bytes.end(), 0xFF);
      ASSERT_FALSE(pixels::AnyOpaqueInBoth(&a.s, offset, 0, &b.s, 5, 0, width, 3));
      for (int x = 0; x < width; ++x) {
        PutRaw(a.s, offset + x, 2, 0);
        PutRaw(b.s, 5 + x, 2, 0);
        ASSERT_TRUE(pixels::AnyOpaqueInBoth(&a.s, offset, 0, &b.s, 5, 0, width, 3))
            << width << " " << offset << " " << x;
        PutRaw(b.s, 5 + x, 2, 1);
        ASSERT_FALSE(pixels::AnyOpaqueInBoth(&a.s, offset, 0, &b.s, 5, 0, width, 3));
        PutRaw(a.s, offset + x, 2, 1);
      }
    }
  }
}

TEST(AnyOpaqueInBoth, NullMasksAndWindowsOutside) {
  Image clear(20, 4, 1);
  std::fill(clear.bytes.begin(), clear.bytes.end(), 0xFF);
  EXPECT_TRUE(pixels::AnyOpaqueInBoth(nullptr, 0, 0, nullptr, 0, 0, 1, 1));
  EXPECT_TRUE(pixels::AnyOpaqueInBoth(nullptr, 5, 5, nullptr, 9, 9, INT_MAX, INT_MAX));
  EXPECT_FALSE(pixels::AnyOpaqueInBoth(nullptr, 0, 0, nullptr, 0, 0, 0, 5));
  EXPECT_FALSE(pixels::AnyOpaqueInBoth(nullptr, 0, 0, nullptr, 0, 0, INT_MIN, 5));
  EXPECT_FALSE(pixels::AnyOpaqueInBoth(&clear.s, 0, 0, nullptr, 0, 0, 20, 4));
  // Only the part of the window inside both masks is looked at.
  Image opaque(20, 4, 1);
  EXPECT_TRUE(pixels::AnyOpaqueInBoth(&opaque.s, 19, 3, nullptr, 0, 0, INT_MAX, INT_MAX));
  EXPECT_FALSE(pixels::AnyOpaqueInBoth(&opaque.s, 20, 0, nullptr, 0, 0, 5, 5));
  EXPECT_FALSE(pixels::AnyOpaqueInBoth(&opaque.s, INT_MIN, INT_MIN, &opaque.s, 0, 0, INT_MAX, 4));
  EXPECT_FALSE(pixels::AnyOpaqueInBoth(&opaque.s, INT_MAX, 0, &opaque.s, 0, 0, INT_MAX, 4));
}

}  // namespace
}  // namespace pixels_test
