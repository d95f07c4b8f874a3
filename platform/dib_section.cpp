// CreateDIBSection: a zero-filled, top-down, uncompressed bitmap of 1, 8, 16, 24 or 32 bits
// per pixel whose bits the caller may write directly.
//
// Limits: only top-down DIBs (negative biHeight) are made; a bottom-up request is refused, as
// are BI_BITFIELDS, 4 bits per pixel, DIB_PAL_COLORS, file-mapping sections and headers shorter
// than BITMAPINFOHEADER. The colour table after the header is not read: depth 8 always holds
// the indices of the pixels colour table and depth 1 is always 0 black, 1 white. The reference
// DC is not used, as Windows does not use it for DIB_RGB_COLORS.
#include "platform/gdi_objects.h"

namespace {

bool HeaderSupported(const BITMAPINFOHEADER& header) noexcept {
  return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biPlanes == 1 &&
         header.biCompression == BI_RGB && pixels::IsSupportedDepth(header.biBitCount);
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (!HeaderSupported(header) || header.biHeight >= 0) return nullptr;
  const int32_t depth = header.biBitCount;
  const int64_t width = header.biWidth;
  const int64_t height = -int64_t{header.biHeight};
  if (pixels::DibBytes(width, height, depth) < 0) return nullptr;
  uint8_t* store = nullptr;
  HBITMAP bitmap = standin::AddBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                      pixels::DibStride(width, depth), depth, &store);
  if (bitmap != nullptr && bits != nullptr) *bits = store;
  return bitmap;
}
