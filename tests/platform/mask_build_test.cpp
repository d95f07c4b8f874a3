// The transparency mask of an image built with GDI calls only: NOTSRCCOPY of the image into a
// monochrome temporary, SRCCOPY of the image into the mask, SRCAND of the temporary back into
// the image. White in the image's own format becomes transparent (white in the mask) and black
// in the image; every other pixel stays opaque and, at depths 16 to 32, as it was. At depth 8
// the AND acts on the indices and white is entry 215, so an opaque pixel becomes its entry AND
// 215: the reason the engine builds its masks on the pixels instead. Each step makes and deletes
// its own DCs and restores the previous selection.
#include "standin_fixture.h"

namespace standin_test {
namespace {

using MaskBuild = StandinTest;

void BlitBitmaps(HBITMAP source, int width, int height, HBITMAP dest, DWORD rop) {
  HDC srcDc = CreateCompatibleDC(nullptr);
  HGDIOBJ srcOld = SelectObject(srcDc, source);
  HDC destDc = CreateCompatibleDC(nullptr);
  HGDIOBJ destOld = SelectObject(destDc, dest);
  EXPECT_NE(srcOld, nullptr);
  EXPECT_NE(destOld, nullptr);
  EXPECT_TRUE(BitBlt(destDc, 0, 0, width, height, srcDc, 0, 0, rop));
  SelectObject(srcDc, srcOld);
  SelectObject(destDc, destOld);
  EXPECT_TRUE(DeleteDC(srcDc));
  EXPECT_TRUE(DeleteDC(destDc));
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF colour = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

// Opaque unless the mask reads white; outside the mask it reads invalid, so opaque.
bool IsOpaque(HBITMAP mask, int x, int y) {
  return PixelOf(mask, x, y) != kWhite;
}

constexpr int kWidth = 5;
constexpr pixels::Rgb kColours[kWidth] = {
    {255, 255, 255},  // white
    {252, 252, 252},  // white once narrowed to 5 bits or to the colour table
    {255, 0, 0},     {0, 0, 0}, {255, 255, 254},  // white only once narrowed
};

struct DepthCase {
  int depth;
  bool narrowedWhite;  // whether 252 and 254 end up white in this format
};

TEST_F(MaskBuild, WhiteBecomesTransparentAndBlackUnderneath) {
  for (const DepthCase c :
       {DepthCase{8, true}, DepthCase{16, true}, DepthCase{24, false}, DepthCase{32, false}}) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth);
    void* bits = nullptr;
    HBITMAP image = CreateDib(TopDownInfo(kWidth, 2, c.depth), &bits);
    ASSERT_NE(image, nullptr);
    const pixels::Surface view{static_cast<uint8_t*>(bits), kWidth, 2,
                               static_cast<int32_t>(pixels::DibStride(kWidth, c.depth)), c.depth};
    for (int x = 0; x < kWidth; ++x) {
      pixels::WriteColour(view, x, 0, kColours[x]);
      pixels::WriteColour(view, kWidth - 1 - x, 1, kColours[x]);
    }
    COLORREF kept[2][kWidth];
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t entry =
            static_cast<uint8_t>(pixels::ReadRaw(view, x, y) & pixels::kWhiteIndex);
        kept[y][x] =
            c.depth == 8 ? pixels::ToColorRef(pixels::TableColour(entry)) : PixelOf(image, x, y);
      }
    }

    HBITMAP temp = CreateBitmap(kWidth, 2, 1, 1, nullptr);
    BlitBitmaps(image, kWidth, 2, temp, NOTSRCCOPY);
    HBITMAP mask = CreateBitmap(kWidth, 2, 1, 1, nullptr);
    BlitBitmaps(image, kWidth, 2, mask, SRCCOPY);
    BlitBitmaps(temp, kWidth, 2, image, SRCAND);
    EXPECT_TRUE(DeleteObject(temp));

    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int colour = y == 0 ? x : kWidth - 1 - x;
        const bool white = colour == 0 || (c.narrowedWhite && (colour == 1 || colour == 4));
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        EXPECT_EQ(IsOpaque(mask, x, y), !white);
        EXPECT_EQ(PixelOf(image, x, y), white ? kBlack : kept[y][x]);
      }
    }
    EXPECT_TRUE(IsOpaque(mask, -1, 0));
    EXPECT_TRUE(IsOpaque(mask, kWidth, 0));
    EXPECT_TRUE(DeleteObject(mask));
    EXPECT_TRUE(DeleteObject(image));
  }
}

}  // namespace
}  // namespace standin_test
