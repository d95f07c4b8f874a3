// The system's BitBlt onto a window as the emulator makes it (a 32-bit DIB section in a memory
// DC) from a 640 x 480 frame buffer as a field of the given depth stores it (8 bits, or 24 for
// depth 32), cell by cell in 128 x 128 squares as the field copies it: the part of the
// workload's render time that the system's copy takes, for bench/dll_speed.sh. Built against
// the real gdi32 on Windows and the Win32 stand-in elsewhere.
//
//   screen_copy DEPTH      one JSON line: median and mean of 300 whole-window passes, and the
//                          median per pixel
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixels/pixels.h"
#include "platform/win32.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kCell = 128, kCopies = 300;

struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
};

// A top-down DIB section selected into a memory DC; at depth 8 with the standard colour table.
bool MakeDib(int depth, Dib& dib) {
  std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = kWidth;
  header.biHeight = -kHeight;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(depth);
  header.biCompression = BI_RGB;
  header.biClrUsed = depth == 8 ? 256 : 0;
  std::memcpy(info.data(), &header, sizeof header);
  for (int i = 0; depth == 8 && i < 256; ++i) {
    const pixels::Rgb c = pixels::TableColour(static_cast<uint8_t>(i));
    const RGBQUAD q{c.b, c.g, c.r, 0};
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER) + i * sizeof(RGBQUAD), &q, sizeof q);
  }
  dib.dc = CreateCompatibleDC(nullptr);
  dib.bitmap = CreateDIBSection(dib.dc, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                DIB_RGB_COLORS, &dib.bits, nullptr, 0);
  if (dib.dc == nullptr || dib.bitmap == nullptr || dib.bits == nullptr) return false;
  dib.previous = SelectObject(dib.dc, dib.bitmap);
  return true;
}

void FreeDib(Dib& dib) {
  if (dib.previous != nullptr) SelectObject(dib.dc, dib.previous);
  if (dib.bitmap != nullptr) DeleteObject(dib.bitmap);
  if (dib.dc != nullptr) DeleteDC(dib.dc);
}

double NowUs() {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : 0;
  if (depth != 8 && depth != 32) {
    std::fprintf(stderr, "usage: screen_copy 8|32\n");
    return 2;
  }
  Dib window, image;
  const int store = depth == 8 ? 8 : 24;
  const bool made = MakeDib(32, window) && MakeDib(store, image);
  if (made) {  // the frame buffer is selected only while a cell is copied
    SelectObject(image.dc, image.previous);
    image.previous = nullptr;
  }
  if (made) {
    auto* p = static_cast<unsigned char*>(image.bits);
    for (int i = 0; i < kWidth * kHeight * store / 8; ++i)
      p[i] = static_cast<unsigned char>(i % 211);
  }
  std::vector<double> t;
  for (int k = 0; made && k < kCopies; ++k) {
    const double t0 = NowUs();
    for (int y = 0; y < kHeight; y += kCell) {
      for (int x = 0; x < kWidth; x += kCell) {
        // As the field copies a cell: its frame buffer selected into a memory DC of its own.
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, image.bitmap);
        BitBlt(window.dc, x, y, std::min(kCell, kWidth - x), std::min(kCell, kHeight - y), memory,
               x, y, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
      }
    }
#ifdef _WIN32
    GdiFlush();
#endif
    t.push_back(NowUs() - t0);
  }
  FreeDib(image);
  FreeDib(window);
  if (!made) return 1;
  double sum = 0;
  for (double v : t) sum += v;
  std::sort(t.begin(), t.end());
  const double median = t[t.size() / 2];
  std::printf(
      "{\"peer\":\"blitfield\",\"variant\":\"screen-copy\",\"depth\":%d,"
      "\"blt_median_us\":%.1f,\"blt_mean_us\":%.1f,\"blt_ns_per_px\":%.3f}\n",
      depth, median, sum / kCopies, 1000.0 * median / (kWidth * kHeight));
  return 0;
}
