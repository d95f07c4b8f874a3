// An animated GIF written frame by frame with giflib. Colours are mapped to a fixed palette: the
// 6 x 6 x 6 cube of channel steps of 51 plus the greys between its grey steps, which holds the
// demo's own colours exactly. Each frame after the first stores only the rectangle that differs
// from the frame before, so a mostly still scene stays small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace demo {

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // False (with `error` set) when giflib is not built in or the file cannot be made.
  bool Open(const std::string& path, int32_t width, int32_t height, std::string* error);
  // `delayCs` in hundredths of a second. Frames of another size are refused.
  bool Add(const Picture& frame, int delayCs);
  bool Close();
  int frames() const { return frames_; }

  static bool Available();
  static uint8_t IndexOf(uint32_t rgb);  // the palette entry that shows `rgb`

 private:
  void* gif_ = nullptr;   // GifFileType
  void* file_ = nullptr;  // std::FILE
  int32_t width_ = 0;
  int32_t height_ = 0;
  int frames_ = 0;
  std::vector<uint8_t> previous_;
  std::vector<uint8_t> current_;
};

}  // namespace demo
