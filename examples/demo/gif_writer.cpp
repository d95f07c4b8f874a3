/*
 * Writes pictures of one size as a looping animated GIF over a single fixed palette. Open starts
 * the file, each Add turns a picture into palette indices and encodes the rectangle that changed
 * since the frame before, and Close ends the file; Add and Close return false while nothing is
 * open. PaletteEntry and IndexOf are two directions of the same mapping, so they must change
 * together. Built without giflib, Open, Add and Close just fail, while IndexOf still works.
 */
#include "gif_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef DEMO_HAVE_GIF
#include <gif_lib.h>
#endif

namespace demo {
namespace {

constexpr int kCube = 216;

// Entries 0-215: the cube, red slowest. 216-225: the greys at multiples of 17 that the cube
// lacks. The rest: black.
[[maybe_unused]] uint32_t PaletteEntry(int i) {  // unused when built without giflib
  if (i < kCube) {
    // Undoes IndexOf's sum: entry 62 gives 62 / 36 = 1, 62 / 6 % 6 = 4 and 62 % 6 = 2, which is
    // 0x33CC66.
    const uint32_t r = static_cast<uint32_t>(i / 36) * 51;
    const uint32_t g = static_cast<uint32_t>(i / 6 % 6) * 51;
    const uint32_t b = static_cast<uint32_t>(i % 6) * 51;
    return (r << 16) | (g << 8) | b;
  }
  const int k = i - kCube;  // 0..9 -> greys 17, 34, 68, 85, 119, 136, 170, 187, 221, 238
  if (k >= 10) return 0;
  // Skips each third multiple of 17, which is a cube grey: k = 2 gives (1 * 3 + 0 + 1) * 17 = 68,
  // not 51.
  const uint32_t level = static_cast<uint32_t>((k / 2) * 3 + k % 2 + 1) * 17;
  return (level << 16) | (level << 8) | level;
}

#ifdef DEMO_HAVE_GIF
// giflib writes through this, to a stdio file of ours: made with the usual permissions, and the
// same code on every system.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), file));
}
#endif

}  // namespace

uint8_t GifWriter::IndexOf(uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF);
  const int g = static_cast<int>(rgb >> 8 & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  // Near-greys go to the finer grey steps. 0x111111 gives step 1 and entry 216; a step divisible
  // by 3, such as 0x333333 with step 3, falls through to the cube.
  if (hi - lo < 12) {
    const int step = ((r + g + b) / 3 + 8) / 17;  // nearest multiple of 17
    if (step % 3 != 0) return static_cast<uint8_t>(kCube + (step / 3) * 2 + step % 3 - 1);
  }
  // Rounds to the nearest cube level: 25 gives 0, 26 gives 1, 255 gives 5.
  auto level = [](int v) { return (v + 25) / 51; };
  return static_cast<uint8_t>(level(r) * 36 + level(g) * 6 + level(b));
}

#ifdef DEMO_HAVE_GIF

bool GifWriter::Available() {
  return true;
}

bool GifWriter::Open(const std::string& path, int32_t width, int32_t height, std::string* error) {
  // A writer can be reused: a file still open is finished first.
  Close();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    if (error) *error = "bad size";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  int code = 0;
  GifFileType* gif = EGifOpen(file, &WriteToFile, &code);
  if (gif == nullptr) {
    if (error) *error = GifErrorString(code);
    // giflib was given only a write callback, so the stdio file stays ours to close on each
    // failure path.
    std::fclose(file);
    return false;
  }
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = PaletteEntry(i);
    colours[i] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                              static_cast<GifByteType>(c)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // Extensions need GIF89a, and the version goes out with the screen descriptor, so it is set
  // before that.
  EGifSetGifVersion(gif, true);
  const bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Loop for ever.
  static const unsigned char kLoop[3] = {1, 0, 0};
  if (!ok || EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK) {
    if (error) *error = GifErrorString(gif->Error);
    EGifCloseFile(gif, &code);
    std::fclose(file);
    return false;
  }
  gif_ = gif;
  file_ = file;
  width_ = width;
  height_ = height;
  frames_ = 0;
  // An empty previous_ makes the next Add write a whole frame.
  previous_.clear();
  current_.assign(static_cast<size_t>(int64_t{width} * height), 0);
  return true;
}

bool GifWriter::Add(const Picture& frame, int delayCs) {
  auto* gif = static_cast<GifFileType*>(gif_);
  if (gif == nullptr || frame.width != width_ || frame.height != height_) return false;
  // Frames are compared as indices, so a colour change that keeps its palette entry costs nothing.
  for (size_t i = 0; i < current_.size(); ++i) current_[i] = IndexOf(frame.pixels[i]);
  // The rectangle that differs from the previous frame; all of it for the first.
  int32_t x0 = 0, y0 = 0, x1 = width_ - 1, y1 = height_ - 1;
  if (!previous_.empty()) {
    // Starts inside out, so the first differing pixel sets all four edges and x1 stays -1 if none
    // differs.
    x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const size_t i = static_cast<size_t>(int64_t{y} * width_ + x);
        if (current_[i] == previous_[i]) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing changed: one pixel keeps the frame's time
  }
  GraphicsControlBlock control{};
  // Earlier pixels must stay on screen, because later frames carry just their changed rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = std::max(delayCs, 2);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  const int32_t w = x1 - x0 + 1;
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
          GIF_OK ||
      EGifPutImageDesc(gif, x0, y0, w, y1 - y0 + 1, false, nullptr) != GIF_OK) {
    return false;
  }
  for (int32_t y = y0; y <= y1; ++y) {
    GifPixelType* row = current_.data() + static_cast<size_t>(int64_t{y} * width_ + x0);
    if (EGifPutLine(gif, row, w) != GIF_OK) return false;
  }
  // Swapping reuses the buffers. After the first frame current_ receives the empty one and needs
  // its size back.
  previous_.swap(current_);
  if (current_.size() != previous_.size()) current_.resize(previous_.size());
  ++frames_;
  return true;
}

bool GifWriter::Close() {
  auto* gif = static_cast<GifFileType*>(gif_);
  auto* file = static_cast<std::FILE*>(file_);
  // Cleared first, so a repeated Close, such as the destructor's, finds nothing to do.
  gif_ = nullptr;
  file_ = nullptr;
  if (gif == nullptr) return false;
  int code = 0;
  const bool written = EGifCloseFile(gif, &code) == GIF_OK;  // writes the trailer
  // fclose stands first so that it runs even when the trailer failed.
  return std::fclose(file) == 0 && written;
}

#else  // no giflib

bool GifWriter::Available() {
  return false;
}

bool GifWriter::Open(const std::string&, int32_t, int32_t, std::string* error) {
  if (error) *error = "built without giflib";
  return false;
}

bool GifWriter::Add(const Picture&, int) {
  return false;
}

bool GifWriter::Close() {
  return false;
}

#endif

GifWriter::~GifWriter() {
  Close();
}

}  // namespace demo
