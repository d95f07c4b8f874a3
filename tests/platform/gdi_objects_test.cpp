// Memory DCs, selection and deletion rules, and bad handles everywhere.
#include <climits>
#include <cstdint>
#include <vector>

#include "known_differences.h"
#include "standin_fixture.h"

namespace standin_test {
namespace {

using GdiObjects = StandinTest;

template <typename H>
H Forge(uintptr_t value) {
  return reinterpret_cast<H>(value);
}

LRESULT CALLBACK Ignore(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

TEST_F(GdiObjects, NewDcHoldsTheOneByOneBlackDefaultBitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 0, 1), CLR_INVALID);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiObjects, SelectReturnsThePreviousSelection) {
  void* bits = nullptr;
  HBITMAP a = CreateDib(TopDownInfo(2, 2, 32), &bits);
  HBITMAP b = CreateBitmap(2, 2, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ stock = SelectObject(dc, a);
  ASSERT_NE(stock, nullptr);
  EXPECT_NE(stock, static_cast<HGDIOBJ>(a));
  EXPECT_EQ(SelectObject(dc, a), static_cast<HGDIOBJ>(a));  // already selected
  EXPECT_EQ(SelectObject(dc, b), static_cast<HGDIOBJ>(a));
  EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(b));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
}

TEST_F(GdiObjects, BitmapLivesInOneDcAtATime) {
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);  // a reference DC is accepted
  ASSERT_NE(second, nullptr);
  HGDIOBJ stock = SelectObject(first, bitmap);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  EXPECT_EQ(GetPixel(second, 4, 4), CLR_INVALID);  // second still holds the 1 x 1 default

  // Selected out of the first DC, it may go into the second.
  EXPECT_EQ(SelectObject(first, stock), static_cast<HGDIOBJ>(bitmap));
  EXPECT_EQ(SelectObject(second, bitmap), stock);
  // Deleting the DC that holds it frees it for another.
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_EQ(SelectObject(first, bitmap), stock);
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiObjects, SelectedBitmapCannotBeDeletedAndSurvivesItsDc) {
  const int before = StandinLiveBitmaps();
  void* bits = nullptr;
  HBITMAP bitmap = CreateDib(TopDownInfo(4, 4, 24), &bits);
  static_cast<uint8_t*>(bits)[2] = 0xFF;  // pixel (0, 0) red
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetPixel(dc, 0, 0), Rgb(255, 0, 0));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(StandinLiveBitmaps(), before + 1);

  HDC again = CreateCompatibleDC(nullptr);
  HGDIOBJ stock = SelectObject(again, bitmap);
  EXPECT_EQ(GetPixel(again, 0, 0), Rgb(255, 0, 0));
  SelectObject(again, stock);
  EXPECT_TRUE(DeleteDC(again));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));  // stale now
  EXPECT_EQ(StandinLiveBitmaps(), before);
}

TEST_F(GdiObjects, DefaultBitmapIsAStockObject) {
  const int bitmapsBefore = StandinLiveBitmaps();
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP mine = CreateBitmap(1, 1, 1, 1, nullptr);
  HGDIOBJ stock = SelectObject(a, mine);
  EXPECT_EQ(StandinLiveBitmaps(), bitmapsBefore + 1);  // the stock bitmap is not counted

  EXPECT_TRUE(DeleteObject(stock));                               // ignored
  EXPECT_EQ(SelectObject(b, stock), stock);                       // still held by b, still valid
  EXPECT_EQ(SelectObject(a, stock), static_cast<HGDIOBJ>(mine));  // in two DCs at once
  EXPECT_EQ(GetPixel(a, 0, 0), kBlack);

  // Drawing into a DC that holds the shared default bitmap changes nothing. (Not tried against
  // Win32, where it would paint the one stock bitmap of the whole process.)
  if (KnownDifference("BitBlt: into the default bitmap") == nullptr) {
    const uint8_t white[2] = {0x80, 0};
    HBITMAP source = CreateBitmap(1, 1, 1, 1, white);
    HGDIOBJ stockAgain = SelectObject(b, source);
    EXPECT_TRUE(BitBlt(a, 0, 0, 1, 1, b, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(a, 0, 0), kBlack);
    SelectObject(b, stockAgain);
    EXPECT_TRUE(DeleteObject(source));
  }

  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(mine));
}

TEST_F(GdiObjects, LiveCountsFollowCreationAndDeletion) {
  const int bitmaps = StandinLiveBitmaps();
  const int dcs = StandinLiveDCs();
  std::vector<HDC> dcList;
  std::vector<HBITMAP> bitmapList;
  for (int i = 0; i < 50; ++i) {
    dcList.push_back(CreateCompatibleDC(nullptr));
    bitmapList.push_back(CreateBitmap(i + 1, 3, 1, 1, nullptr));
  }
  EXPECT_EQ(StandinLiveDCs(), dcs + 50);
  EXPECT_EQ(StandinLiveBitmaps(), bitmaps + 50);
  for (HDC dc : dcList) EXPECT_TRUE(DeleteDC(dc));
  for (HBITMAP bitmap : bitmapList) EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(StandinLiveDCs(), dcs);
  EXPECT_EQ(StandinLiveBitmaps(), bitmaps);
}

TEST_F(GdiObjects, ReusedSlotsDoNotReviveOldHandles) {
  HDC old = CreateCompatibleDC(nullptr);
  HBITMAP oldBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
  DeleteDC(old);
  DeleteObject(oldBitmap);
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP freshBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_NE(freshBitmap, oldBitmap);
  EXPECT_EQ(GetPixel(old, 0, 0), CLR_INVALID);
  EXPECT_EQ(SelectObject(fresh, oldBitmap), nullptr);
  EXPECT_FALSE(DeleteDC(old));
  EXPECT_FALSE(DeleteObject(oldBitmap));
  EXPECT_TRUE(DeleteDC(fresh));
  EXPECT_TRUE(DeleteObject(freshBitmap));
}

// Every call given a handle that is null, forged, stale or of the wrong kind fails the Win32
// way and leaves the live objects alone.
TEST_F(GdiObjects, BadHandlesFailEverywhere) {
  DibDc good(4, 4, 32);
  good.Fill({10, 20, 30});
  HDC staleDc = CreateCompatibleDC(nullptr);
  DeleteDC(staleDc);
  HBITMAP staleBitmap = CreateBitmap(2, 2, 1, 1, nullptr);
  DeleteObject(staleBitmap);
  HWND window = StandinCreateWindow(Ignore);
  const uintptr_t dcBits = reinterpret_cast<uintptr_t>(good.dc());
  const uintptr_t bitmapBits = reinterpret_cast<uintptr_t>(good.bitmap());

  const std::vector<uintptr_t> bad = {
      0,
      1,
      0x12345678u,
      UINTPTR_MAX,
      reinterpret_cast<uintptr_t>(staleDc),
      reinterpret_cast<uintptr_t>(staleBitmap),
      reinterpret_cast<uintptr_t>(window),
      dcBits + 4,
      dcBits ^ (uintptr_t{1} << (sizeof(uintptr_t) * 8 - 1)),
      bitmapBits + (uintptr_t{1} << (sizeof(uintptr_t) * 8 - 2)),  // another generation
  };
  for (uintptr_t value : bad) {
    SCOPED_TRACE(value);
    HDC dc = Forge<HDC>(value);
    HGDIOBJ object = Forge<HGDIOBJ>(value);
    if (value != 0) {
      EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    }
    EXPECT_EQ(SelectObject(dc, good.bitmap()), nullptr);
    EXPECT_EQ(SelectObject(good.dc(), object), nullptr);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, good.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(good.dc(), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteObject(object));
  }
  // Kinds do not mix: a DC is not a bitmap and a bitmap is not a DC.
  EXPECT_EQ(SelectObject(good.dc(), Forge<HGDIOBJ>(dcBits)), nullptr);
  EXPECT_EQ(SelectObject(Forge<HDC>(bitmapBits), good.bitmap()), nullptr);
  if (KnownDifference("DeleteObject: a DC") == nullptr) {
    EXPECT_FALSE(DeleteObject(Forge<HGDIOBJ>(dcBits)));
  }
  EXPECT_FALSE(DeleteDC(Forge<HDC>(bitmapBits)));
  EXPECT_EQ(GetPixel(Forge<HDC>(bitmapBits), 0, 0), CLR_INVALID);

  EXPECT_EQ(GetPixel(good.dc(), 3, 3), Rgb(10, 20, 30));
  EXPECT_TRUE(StandinDestroyWindow(window));
}

}  // namespace
}  // namespace standin_test
