// Pixel stores and the device-context copy between two bitmaps.
#include <gtest/gtest.h>

#include <climits>

#include "gfx/offscreen_bitmap.h"
#include "gfx_fixture.h"

namespace bf = blitfield;

namespace gfx_test {
namespace {

class OffscreenBitmapTest : public GfxTest {};

TEST_F(OffscreenBitmapTest, StoresAreTopDownBlackWithTheDibStride) {
  // Each stride is the row's bytes rounded up to a multiple of 4: 5 pixels take 5, 10, 15 and 20
  // bytes, which gives 8, 12, 16 and 20.
  const struct {
    int32_t depth;
    int32_t stride;  // of a 5-pixel row
  } cases[] = {{8, 8}, {16, 12}, {24, 16}, {32, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    void* rows = nullptr;
    // Starts at a value no row can have, so a stride that was never written fails the comparison.
    int32_t stride = -1;
    HBITMAP bitmap = bf::CreateOffscreenBitmap(5, 3, c.depth, &rows, &stride);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(stride, c.stride);
    const uint8_t* bytes = static_cast<const uint8_t*>(rows);
    // Runs over stride times height, so the padding at the end of each row must be zero too.
    for (int i = 0; i < 3 * c.stride; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    DeleteObject(bitmap);
  }
}

TEST_F(OffscreenBitmapTest, OtherDepthsAndSizesThatDoNotFitGiveNoStore) {
  for (int32_t depth : {0, 1, 4, 12, -8, 64}) {
    // Points at itself to be non-null beforehand: a refused call must clear the pointer, yet leave
    // the stride as it was.
    void* rows = &rows;
    int32_t stride = 1234;
    EXPECT_EQ(bf::CreateOffscreenBitmap(5, 3, depth, &rows, &stride), nullptr) << depth;
    EXPECT_EQ(stride, 1234) << "no stride for depth " << depth;
    EXPECT_EQ(rows, nullptr);
  }
  const struct {
    int32_t width, height;
  } sizes[] = {
      {0, 5},       {5, 0},      {-1, 5}, {5, -1}, {32768, 1}, {1, 32768}, {INT_MAX, INT_MAX},
      {INT_MIN, 1}, {1, INT_MIN}};
  for (const auto& s : sizes) {
    void* rows = nullptr;
    int32_t stride = 0;
    EXPECT_EQ(bf::CreateOffscreenBitmap(s.width, s.height, 32, &rows, &stride), nullptr)
        << s.width << " x " << s.height;
  }
  void* rows = nullptr;
  int32_t stride = 0;
  // 32767 is the largest width a signed 16-bit number holds; its row pads to 32768 bytes, so the
  // stride needs a wider type than the width.
  HBITMAP widest = bf::CreateOffscreenBitmap(32767, 1, 8, &rows, &stride);
  EXPECT_NE(widest, nullptr);
  EXPECT_EQ(stride, 32768);
  DeleteObject(widest);
}

// At depth 8 the store's indices stand for the 6 x 6 x 6 cube plus 40 blacks.
TEST_F(OffscreenBitmapTest, Depth8ReadsThroughTheColourCube) {
  void* rows = nullptr;
  int32_t stride = 0;
  HBITMAP bitmap = bf::CreateOffscreenBitmap(4, 1, 8, &rows, &stride);
  ASSERT_NE(bitmap, nullptr);
  uint8_t* bytes = static_cast<uint8_t*>(rows);
  // The last cube entry, 36 * 5 + 6 * 5 + 5, is white.
  bytes[0] = 215;
  // Index 51 has the levels 1, 2 and 3; levels lie 51 apart, hence (51, 102, 153) below.
  bytes[1] = 36 * 1 + 6 * 2 + 3;
  // 216 and 255 are the first and last entries after the cube.
  bytes[2] = 216;
  bytes[3] = 255;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 1, 0), pixels::ToColorRef(Rgb{51, 102, 153}));
  EXPECT_EQ(GetPixel(dc, 2, 0), 0u);
  EXPECT_EQ(GetPixel(dc, 3, 0), 0u);
  // GDI does not delete a bitmap that is still selected into a device context, so the earlier one
  // goes back first.
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(OffscreenBitmapTest, BlitBitmapsAppliesTheRasterOperation) {
  void* srcRows = nullptr;
  void* dstRows = nullptr;
  int32_t stride = 0;
  HBITMAP src = bf::CreateOffscreenBitmap(4, 4, 24, &srcRows, &stride);
  // Takes the stride of the 24-bit store (12) before the next call overwrites the variable with
  // that of the 32-bit one (16).
  const pixels::Surface s{static_cast<uint8_t*>(srcRows), 4, 4, stride, 24};
  HBITMAP dst = bf::CreateOffscreenBitmap(4, 4, 32, &dstRows, &stride);
  const pixels::Surface d{static_cast<uint8_t*>(dstRows), 4, 4, stride, 32};
  ASSERT_TRUE(src != nullptr && dst != nullptr);
  pixels::Fill(s, 0, 0, 4, 4, kBlue);
  pixels::Fill(d, 0, 0, 4, 4, kRed);

  // Covers x and y from 1 to 2, so the corners (0, 0) and (3, 3) stay red.
  bf::BlitBitmaps(src, 0, 0, 2, 2, dst, 1, 1, SRCCOPY);
  EXPECT_EQ(pixels::ReadColour(d, 1, 1), kBlue);
  EXPECT_EQ(pixels::ReadColour(d, 2, 2), kBlue);
  EXPECT_EQ(pixels::ReadColour(d, 0, 0), kRed);
  EXPECT_EQ(pixels::ReadColour(d, 3, 3), kRed);

  // The operations from here on build on each other at (0, 0): red OR blue gives (255, 0, 255).
  bf::BlitBitmaps(src, 0, 0, 4, 4, dst, 0, 0, SRCPAINT);
  EXPECT_EQ(pixels::ReadColour(d, 0, 0), (Rgb{255, 0, 255}));
  // Inverts the blue source and ignores what the destination held.
  bf::BlitBitmaps(src, 0, 0, 4, 4, dst, 0, 0, NOTSRCCOPY);
  EXPECT_EQ(pixels::ReadColour(d, 0, 0), (Rgb{255, 255, 0}));
  // (255, 255, 0) AND (0, 0, 255) share no bits, which leaves black.
  bf::BlitBitmaps(src, 0, 0, 4, 4, dst, 0, 0, SRCAND);
  EXPECT_EQ(pixels::ReadColour(d, 0, 0), kBlack);
  EXPECT_TRUE(host().DebugOutput().empty()) << host().DebugOutput();
  DeleteObject(src);
  DeleteObject(dst);
}

}  // namespace
}  // namespace gfx_test
