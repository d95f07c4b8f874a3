// GetPixel: the colour of one pixel of the bitmap selected into a DC, as 0x00BBGGRR.
#include "platform/gdi_objects.h"

COLORREF GetPixel(HDC hdc, int x, int y) {
  const pixels::Surface* surface = standin::SelectedSurface(hdc, nullptr);
  if (surface == nullptr) return CLR_INVALID;
  if (x < 0 || y < 0 || x >= surface->width || y >= surface->height) return CLR_INVALID;
  return pixels::ToColorRef(pixels::ReadColour(*surface, x, y));
}
