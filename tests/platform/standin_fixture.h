// Shared pieces of the stand-in tests: a fixture that resets the stand-in and fails on leaked
// GDI objects, and small owners for DIB sections and memory DCs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "pixels/pixels.h"
#include "platform/standin.h"

namespace standin_test {

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandinReset();
    bitmaps_ = StandinLiveBitmaps();
    dcs_ = StandinLiveDCs();
  }
  void TearDown() override {
    EXPECT_EQ(StandinLiveBitmaps(), bitmaps_) << "bitmaps leaked";
    EXPECT_EQ(StandinLiveDCs(), dcs_) << "DCs leaked";
    StandinReset();
  }

 private:
  int bitmaps_ = 0;
  int dcs_ = 0;
};

// A header with room for a full colour table behind it.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The header of a top-down DIB with the pixel rules' colour table: the colour cube at depth 8,
// black and white at depth 1.
inline DibInfo TopDownInfo(int32_t width, int32_t height, int depth) {
  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(depth);
  info.header.biCompression = BI_RGB;
  const int entries = depth == 8 ? 256 : depth == 1 ? 2 : 0;
  for (int i = 0; i < entries; ++i) {
    const pixels::Rgb c = depth == 8 ? pixels::TableColour(static_cast<uint8_t>(i))
                          : i == 0   ? pixels::Rgb{0, 0, 0}
                                     : pixels::Rgb{255, 255, 255};
    info.colours[i] = RGBQUAD{c.b, c.g, c.r, 0};
  }
  return info;
}

inline HBITMAP CreateDib(const DibInfo& info, void** bits) {
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits,
                          nullptr, 0);
}

// A DIB section selected into its own memory DC; both are freed with it.
class DibDc {
 public:
  DibDc(int32_t width, int32_t height, int depth) {
    void* bits = nullptr;
    bitmap_ = CreateDib(TopDownInfo(width, height, depth), &bits);
    surface_ = {static_cast<uint8_t*>(bits), width, height,
                static_cast<int32_t>(pixels::DibStride(width, depth)), depth};
    Select();
  }
  // Takes an existing bitmap (e.g. from CreateBitmap) and its surface view, if any.
  explicit DibDc(HBITMAP bitmap, pixels::Surface surface = {})
      : bitmap_(bitmap), surface_(surface) {
    Select();
  }
  ~DibDc() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  DibDc(const DibDc&) = delete;
  DibDc& operator=(const DibDc&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  const pixels::Surface& surface() const { return surface_; }
  void Fill(pixels::Rgb colour) const {
    for (int32_t y = 0; y < surface_.height; ++y) {
      for (int32_t x = 0; x < surface_.width; ++x) Put(x, y, colour);
    }
  }
  void Put(int32_t x, int32_t y, pixels::Rgb colour) const {
    pixels::WriteColour(surface_, x, y, colour);
  }

 private:
  void Select() {
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
  }

  HBITMAP bitmap_ = nullptr;
  pixels::Surface surface_;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

constexpr COLORREF Rgb(BYTE r, BYTE g, BYTE b) {
  return COLORREF{r} | (COLORREF{g} << 8) | (COLORREF{b} << 16);
}
constexpr COLORREF kWhite = 0x00FFFFFFu;
constexpr COLORREF kBlack = 0;

}  // namespace standin_test
