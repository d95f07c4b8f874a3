// Pixel stores as top-down DIB sections, and the device-context copy between two bitmaps.
#include "gfx/offscreen_bitmap.h"

#include "pixels/pixels.h"

namespace blitfield {
namespace {

// BITMAPINFO with room for the full 8-bit colour table.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD table[256];
};

// A depth outside these four is refused before any size arithmetic or GDI call.
bool IsStoreDepth(int32_t depth) noexcept {
  return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

void FillColourTable(RGBQUAD* table) noexcept {
  for (int i = 0; i < 256; ++i) {
    const pixels::Rgb c = pixels::TableColour(static_cast<uint8_t>(i));
    // RGBQUAD stores blue first, so the channels are named one by one; the fourth byte is reserved
    // and stays 0.
    table[i] = RGBQUAD{c.b, c.g, c.r, 0};
  }
}

}  // namespace

HBITMAP CreateOffscreenBitmap(int32_t width, int32_t height, int32_t depth, void** rowsOut,
                              int32_t* strideOut) noexcept {
  void* rows = nullptr;
  // Cleared before the first check, so a caller sees null rows on every failing path.
  if (rowsOut != nullptr) *rowsOut = nullptr;
  if (!IsStoreDepth(depth)) return nullptr;
  const int64_t stride = pixels::DibStride(width, depth);
  // Reported even if the height then rules out a store; a negative stride leaves the caller's
  // value untouched.
  if (stride >= 0 && strideOut != nullptr) *strideOut = static_cast<int32_t>(stride);
  // Only sizes whose whole store fits are handed to GDI; the rest get no store.
  if (pixels::DibBytes(width, height, depth) < 0) return nullptr;

  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // negative: rows top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(depth);
  // With BI_RGB, GDI reads 16-bit pixels as 5-5-5, not 5-6-5.
  info.header.biCompression = BI_RGB;
  if (depth == 8) FillColourTable(info.table);
  // No device context is needed, since DIB_RGB_COLORS takes the table as literal colours. The
  // bitmap owns the rows, which stay valid until DeleteObject.
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, &rows, nullptr, 0);
  if (bitmap != nullptr && rowsOut != nullptr) *rowsOut = rows;
  return bitmap;
}

void BlitBitmaps(HBITMAP source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                 HBITMAP dest, int32_t destX, int32_t destY, DWORD rop) noexcept {
  // A bitmap can be selected into only one device context at a time, so source and dest must
  // differ.
  HDC srcDC = CreateCompatibleDC(nullptr);
  if (srcDC == nullptr) OutputDebugStringA("srcDC is nil");
  HGDIOBJ oldSrc = srcDC != nullptr ? SelectObject(srcDC, source) : nullptr;
  HDC destDC = CreateCompatibleDC(nullptr);
  if (destDC == nullptr) OutputDebugStringA("destDC is nil");
  HGDIOBJ oldDest = destDC != nullptr ? SelectObject(destDC, dest) : nullptr;
  if (srcDC != nullptr && destDC != nullptr) {
    BitBlt(destDC, destX, destY, width, height, srcDC, srcX, srcY, rop);
  }
  if (srcDC != nullptr) {
    // The bitmap is deselected first because GDI cannot delete one that is still selected.
    if (oldSrc != nullptr) SelectObject(srcDC, oldSrc);
    DeleteDC(srcDC);
  }
  if (destDC != nullptr) {
    if (oldDest != nullptr) SelectObject(destDC, oldDest);
    DeleteDC(destDC);
  }
}

}  // namespace blitfield
