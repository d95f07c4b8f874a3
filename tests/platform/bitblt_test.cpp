// BitBlt: the four raster operations between formats, clipping at every edge, overlapping
// copies within one bitmap, and the calls that are refused.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "known_differences.h"
#include "standin_fixture.h"

namespace standin_test {
namespace {

using BitBltTest = StandinTest;

struct RopCase {
  const char* what;
  int srcDepth;
  int dstDepth;
  DWORD rop;
  pixels::Rgb src;
  pixels::Rgb dst;
  COLORREF expected;
  const char* known = nullptr;  // the known difference from Win32, if any
};

// The colour of table entry `index`.
constexpr COLORREF Entry(int index) {
  return Rgb(BYTE(51 * (index / 36)), BYTE(51 * (index / 6 % 6)), BYTE(51 * (index % 6)));
}

// Through GetPixel: the source is converted to the destination's format first, then the
// operation is applied to the stored bits, which at depth 8 are the indices: (255, 0, 102) is
// entry 182, (51, 102, 153) entry 51, white entry 215.
TEST_F(BitBltTest, RasterOperationsBetweenFormats) {
  const RopCase cases[] = {
      {"copy 24->24", 24, 24, SRCCOPY, {255, 0, 0}, {0, 0, 0}, Rgb(255, 0, 0)},
      {"and 32->24", 32, 24, SRCAND, {0xF0, 0x0F, 0xFF}, {0x3C, 0xFF, 0x00}, Rgb(0x30, 0x0F, 0)},
      {"or 24->32", 24, 32, SRCPAINT, {0x10, 0x20, 0x40}, {1, 2, 4}, Rgb(0x11, 0x22, 0x44)},
      {"not 32->32", 32, 32, NOTSRCCOPY, {0, 255, 0x0F}, {9, 9, 9}, Rgb(255, 0, 0xF0)},
      {"copy 24->16 narrows", 24, 16, SRCCOPY, {252, 252, 252}, {0, 0, 0}, kWhite},
      {"copy 16->24 widens", 16, 24, SRCCOPY, {255, 0, 0}, {0, 0, 0}, Rgb(255, 0, 0)},
      {"not 24->16", 24, 16, NOTSRCCOPY, {255, 0, 255}, {0, 0, 0}, Rgb(0, 255, 0)},
      {"copy 24->8 nearest", 24, 8, SRCCOPY, {250, 5, 100}, {0, 0, 0}, Rgb(255, 0, 102)},
      {"copy 8->32 through the table",
       8,
       32,
       SRCCOPY,
       {51, 102, 153},
       {0, 0, 0},
       Rgb(51, 102, 153)},
      {"and 8->8 indices", 8, 8, SRCAND, {255, 0, 102}, {51, 102, 153}, Entry(182 & 51)},
      {"and 8->8 white does not keep",
       8,
       8,
       SRCAND,
       {255, 255, 255},
       {51, 102, 153},
       Entry(215 & 51)},
      {"and 1->8 white does not keep",
       1,
       8,
       SRCAND,
       {255, 255, 255},
       {255, 0, 102},
       Entry(215 & 182)},
      {"and 24->8 nearest first", 24, 8, SRCAND, {250, 5, 100}, {51, 102, 153}, Entry(182 & 51)},
      {"or 8->8 indices", 8, 8, SRCPAINT, {255, 0, 102}, {51, 102, 153}, Entry(182 | 51)},
      {"or 8->8 black keeps", 8, 8, SRCPAINT, {0, 0, 0}, {51, 102, 153}, Rgb(51, 102, 153)},
      {"not 8->8 past the cube is black", 8, 8, NOTSRCCOPY, {0, 51, 51}, {9, 9, 9}, kBlack},
      {"not 8->8", 8, 8, NOTSRCCOPY, {255, 255, 255}, {9, 9, 9}, Entry(255 - 215)},
      {"not 8->24", 8, 24, NOTSRCCOPY, {51, 102, 153}, {0, 0, 0}, Rgb(204, 153, 102)},
      {"copy 1->24 white", 1, 24, SRCCOPY, {255, 255, 255}, {7, 7, 7}, kWhite},
      {"copy 1->8 black", 1, 8, SRCCOPY, {0, 0, 0}, {255, 0, 0}, kBlack},
      {"and 1->16 white keeps", 1, 16, SRCAND, {255, 255, 255}, {255, 0, 0}, Rgb(255, 0, 0)},
      {"and 1->32 black clears", 1, 32, SRCAND, {0, 0, 0}, {255, 0, 0}, kBlack},
      {"copy 24->1 white", 24, 1, SRCCOPY, {255, 255, 255}, {0, 0, 0}, kWhite},
      {"copy 24->1 near white",
       24,
       1,
       SRCCOPY,
       {254, 255, 255},
       {255, 255, 255},
       kBlack,
       "BitBlt: a colour into a 1-bit DIB section"},
      {"not 32->1 red", 32, 1, NOTSRCCOPY, {255, 0, 0}, {0, 0, 0}, kWhite},
      {"or 1->1", 1, 1, SRCPAINT, {0, 0, 0}, {255, 255, 255}, kWhite},
  };
  for (const RopCase& c : cases) {
    SCOPED_TRACE(c.what);
    DibDc src(3, 2, c.srcDepth);
    DibDc dst(3, 2, c.dstDepth);
    src.Fill(c.src);
    dst.Fill(c.dst);
    ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 1, 1, src.dc(), 2, 0, c.rop));
    if (c.known == nullptr || KnownDifference(c.known) == nullptr) {
      EXPECT_EQ(GetPixel(dst.dc(), 1, 1), c.expected);
    }
    // Only the one pixel changed.
    const COLORREF untouched = GetPixel(dst.dc(), 0, 0);
    EXPECT_EQ(GetPixel(dst.dc(), 2, 1), untouched);
    EXPECT_EQ(GetPixel(dst.dc(), 1, 0), untouched);
  }
}

TEST_F(BitBltTest, MonochromeBitmapsTakePartLikeDibs) {
  const uint8_t bits[] = {0xA0, 0x00};  // white, black, white
  DibDc mono(CreateBitmap(3, 1, 1, 1, bits));
  DibDc colour(3, 1, 24);
  colour.Fill({10, 200, 30});
  ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 3, 1, mono.dc(), 0, 0, SRCAND));
  EXPECT_EQ(GetPixel(colour.dc(), 0, 0), Rgb(10, 200, 30));
  EXPECT_EQ(GetPixel(colour.dc(), 1, 0), kBlack);
  EXPECT_EQ(GetPixel(colour.dc(), 2, 0), Rgb(10, 200, 30));
}

// A refused call leaves the destination black; an empty one is valid and draws nothing.
TEST_F(BitBltTest, RefusesOtherRopsAndNegativeSizes) {
  constexpr char kOtherRops[] = "BitBlt: other raster operations";
  constexpr char kNegative[] = "BitBlt: a negative width or height";
  struct Case {
    int x, y, w, h;
    DWORD rop;
    const char* known;
  };
  const Case cases[] = {
      {0, 0, 4, 4, 0, kOtherRops},
      {0, 0, 4, 4, 0x00CC0000u /* SRCCOPY without its low word */, kOtherRops},
      {0, 0, 4, 4, 0x00660046u /* SRCINVERT */, kOtherRops},
      {0, 0, 4, 4, 0x00F00021u /* PATCOPY */, kOtherRops},
      {0, 0, 4, 4, 0x40CC0020u /* SRCCOPY | CAPTUREBLT */, kOtherRops},
      {0, 0, 4, 4, 0xFFFFFFFFu, kOtherRops},
      {0, 0, -1, 4, SRCCOPY, kNegative},
      {3, 3, -4, -4, SRCCOPY, kNegative},
      {0, 0, 4, INT_MIN, SRCCOPY, kNegative},
  };
  DibDc src(4, 4, 32);
  src.Fill({255, 255, 255});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rop " << c.rop << " size " << c.w << "x" << c.h);
    DibDc dst(4, 4, 32);
    const BOOL done = BitBlt(dst.dc(), c.x, c.y, c.w, c.h, src.dc(), 0, 0, c.rop);
    if (KnownDifference(c.known) != nullptr) continue;
    EXPECT_FALSE(done);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst.dc(), x, y), kBlack);
    }
  }
  DibDc dst(4, 4, 32);
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 0, 0, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc(), 0, 0), kBlack);
}

struct ClipCase {
  int dx, dy, w, h, sx, sy;
};

// A white 4 x 4 source copied onto a black 8 x 8 destination at every edge and beyond: the
// white pixels are exactly those whose destination and source positions both lie inside, and
// the call is TRUE even when nothing is left. Also at depth 8 with SRCPAINT, which ORs the
// indices: white over black is white there too.
TEST_F(BitBltTest, ClipsAtEveryEdge) {
  const ClipCase cases[] = {
      {2, 2, 4, 4, 0, 0},
      {-2, 0, 4, 4, 0, 0},
      {6, 0, 4, 4, 0, 0},
      {0, -2, 4, 4, 0, 0},
      {0, 6, 4, 4, 0, 0},
      {-2, -2, 4, 4, 0, 0},
      {6, 6, 4, 4, 0, 0},
      {-2, 6, 4, 4, 0, 0},
      {6, -2, 4, 4, 0, 0},
      {8, 0, 4, 4, 0, 0},
      {-4, 0, 4, 4, 0, 0},
      {0, 8, 4, 4, 0, 0},
      {0, -4, 4, 4, 0, 0},
      {0, 0, 8, 8, -2, -2},
      {0, 0, 8, 8, 2, 3},
      {1, 1, 4, 4, 4, 0},
      {0, 0, INT_MAX, INT_MAX, 0, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
      {INT_MAX, INT_MAX, INT_MAX, 1, 0, 0},
      {0, 0, 4, 4, INT_MIN, INT_MIN},
      {-1, -1, 4, 4, INT_MAX, INT_MAX},
      {INT_MAX - 1, 0, 4, 4, INT_MIN + 1, 0},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "dest " << c.dx << "," << c.dy << " size " << c.w << "x"
                                    << c.h << " src " << c.sx << "," << c.sy);
    for (const auto& [depth, rop] : {std::pair{32, SRCCOPY}, std::pair{8, SRCPAINT}}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth);
      DibDc src(4, 4, depth);
      DibDc dst(8, 8, depth);
      src.Fill({255, 255, 255});
      ASSERT_TRUE(BitBlt(dst.dc(), c.dx, c.dy, c.w, c.h, src.dc(), c.sx, c.sy, rop));
      for (int64_t y = 0; y < 8; ++y) {
        for (int64_t x = 0; x < 8; ++x) {
          const int64_t u = x - c.dx, v = y - c.dy;  // offset into the rectangle
          const int64_t srcX = c.sx + u, srcY = c.sy + v;
          const bool inside = u >= 0 && v >= 0 && u < c.w && v < c.h && srcX >= 0 && srcY >= 0 &&
                              srcX < 4 && srcY < 4;
          ASSERT_EQ(GetPixel(dst.dc(), int(x), int(y)), inside ? kWhite : kBlack)
              << "pixel " << x << "," << y;
        }
      }
    }
  }
}

// Within one bitmap the result is as if the source were copied aside first, in every direction.
TEST_F(BitBltTest, OverlappingCopiesInOneBitmap) {
  struct Shift {
    int dx, dy;
  };
  for (const Shift& s :
       {Shift{1, 0}, Shift{-1, 0}, Shift{0, 1}, Shift{0, -1}, Shift{1, -1}, Shift{-1, 1}}) {
    SCOPED_TRACE(testing::Message() << s.dx << "," << s.dy);
    DibDc dib(5, 5, 24);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) dib.Put(x, y, {uint8_t(x * 40), uint8_t(y * 40), 7});
    }
    ASSERT_TRUE(BitBlt(dib.dc(), 1 + s.dx, 1 + s.dy, 3, 3, dib.dc(), 1, 1, SRCCOPY));
    for (int v = 0; v < 3; ++v) {
      for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(GetPixel(dib.dc(), 1 + s.dx + u, 1 + s.dy + v),
                  Rgb(uint8_t((1 + u) * 40), uint8_t((1 + v) * 40), 7));
      }
    }
    // At depth 8 with OR on the indices: entry x + 6y, each ORed with its neighbour's old one.
    DibDc indexed(5, 5, 8);
    for (int i = 0; i < 25; ++i)
      indexed.surface().bits[(i / 5) * 8 + i % 5] = uint8_t(i % 5 + 6 * (i / 5));
    ASSERT_TRUE(BitBlt(indexed.dc(), 1 + s.dx, 1 + s.dy, 3, 3, indexed.dc(), 1, 1, SRCPAINT));
    for (int v = 0; v < 3; ++v) {
      for (int u = 0; u < 3; ++u) {
        const int x = 1 + s.dx + u, y = 1 + s.dy + v;
        EXPECT_EQ(GetPixel(indexed.dc(), x, y), Entry((x + 6 * y) | ((1 + u) + 6 * (1 + v))));
      }
    }
  }
}

}  // namespace
}  // namespace standin_test
