// PNG files for pictures and window surfaces (the file work is in host/png_codec.h). A loaded
// picture is 32 bits deep; transparency in the file is ignored (colour channels only).
#include <vector>

#include "host/host_impl.h"
#include "host/png_codec.h"

namespace zuno {
namespace {

bool WritePng(const pixels::Surface& s, const std::string& path) {
  if (s.bits == nullptr || s.width < 1 || s.height < 1) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
  size_t i = 0;
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      const Rgb c = pixels::ReadColour(s, x, y);
      rgb[i++] = c.r;
      rgb[i++] = c.g;
      rgb[i++] = c.b;
    }
  }
  return png::Write(path, s.width, s.height, rgb);
}

}  // namespace

bool Host::PngAvailable() {
  return png::Available();
}

Ref Host::LoadPicture(const std::string& pngPath) {
  int32_t w = 0;
  int32_t h = 0;
  std::vector<uint8_t> rgb;
  if (!png::Read(pngPath, static_cast<int32_t>(pixels::kMaxSide), &w, &h, &rgb)) return nullptr;
  return MakePicture(w, h, 32, [&](int32_t x, int32_t y) {
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    return Rgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  });
}

bool Host::SavePng(const Window& window, const std::string& path) const {
  return WritePng(WindowSurface(window), path);
}

bool Host::SavePng(Ref picture, const std::string& path) const {
  const Object* p = impl_->FindKind(picture, ObjectKind::kPicture);
  return p != nullptr && WritePng(p->canvas->surface(), path);
}

}  // namespace zuno
