// CreateDIBSection: a zero-filled, top-down, uncompressed bitmap of 1, 8, 16, 24 or 32 bits
// per pixel whose bits the caller may write directly.
//
// Limits: only top-down DIBs (negative biHeight) are made; a bottom-up request is refused, as
// are BI_BITFIELDS, 4 bits per pixel, DIB_PAL_COLORS, file-mapping sections and headers shorter
// than BITMAPINFOHEADER or longer than BITMAPV5HEADER. The colour table, which follows the header,
// must be the pixel rules' own: at depth 8 all 256 entries of the colour table
// (pixels::TableColour), at depth 1 black then white; any other table is refused, as the pixels
// have no other. The reference DC is not used, as Windows does not use it for DIB_RGB_COLORS.
#include "platform/gdi_objects.h"

namespace {

// The longest header Windows defines, BITMAPV5HEADER: the colour table is looked for behind the
// header, so a longer one is refused rather than trusted.
constexpr DWORD kLongestHeader = 124;

bool HeaderSupported(const BITMAPINFOHEADER& header) noexcept {
  return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biSize <= kLongestHeader &&
         header.biPlanes == 1 && header.biCompression == BI_RGB &&
         pixels::IsSupportedDepth(header.biBitCount);
}

pixels::Rgb RuleColour(int depth, uint32_t entry) noexcept {
  if (depth == 8) return pixels::TableColour(static_cast<uint8_t>(entry));
  return entry == 0 ? pixels::Rgb{0, 0, 0} : pixels::Rgb{255, 255, 255};
}

// Depths 16 to 32 have no table; the reserved byte of an entry is not a colour.
bool ColourTableSupported(const BITMAPINFO& info) noexcept {
  const BITMAPINFOHEADER& header = info.bmiHeader;
  const int depth = header.biBitCount;
  if (depth != 1 && depth != 8) return true;
  const uint32_t entries = uint32_t{1} << depth;
  if (header.biClrUsed != 0 && header.biClrUsed != entries) return false;
  const auto* table =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(&info) + header.biSize);
  for (uint32_t i = 0; i < entries; ++i) {
    const pixels::Rgb c = RuleColour(depth, i);
    if (table[i].rgbRed != c.r || table[i].rgbGreen != c.g || table[i].rgbBlue != c.b) {
      return false;
    }
  }
  return true;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (!HeaderSupported(header) || header.biHeight >= 0 || !ColourTableSupported(*info)) {
    return nullptr;
  }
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
