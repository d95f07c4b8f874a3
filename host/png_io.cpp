// PNG files for pictures and window surfaces, through libpng's simplified interface. A loaded
// picture is 32 bits deep; transparency in the file is ignored (colour channels only).
#include <stdexcept>
#include <vector>

#include "host/host_impl.h"

#ifdef ZUNOHOST_HAVE_PNG
#include <png.h>
#endif

namespace zuno {
namespace {

bool WritePng(const pixels::Surface& s, const std::string& path) {
#ifdef ZUNOHOST_HAVE_PNG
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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
#else
  (void)s;
  (void)path;
  return false;
#endif
}

}  // namespace

bool Host::PngAvailable() {
#ifdef ZUNOHOST_HAVE_PNG
  return true;
#else
  return false;
#endif
}

Ref Host::LoadPicture(const std::string& pngPath) {
#ifdef ZUNOHOST_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngPath.c_str())) return nullptr;
  image.format = PNG_FORMAT_RGBA;  // the alpha byte is read and then ignored
  if (image.width < 1 || image.height < 1 || image.width > pixels::kMaxSide ||
      image.height > pixels::kMaxSide) {
    png_image_free(&image);
    return nullptr;
  }
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  const int32_t w = static_cast<int32_t>(image.width);
  const int32_t h = static_cast<int32_t>(image.height);
  return MakePicture(w, h, 32, [&](int32_t x, int32_t y) {
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return Rgb{rgba[at], rgba[at + 1], rgba[at + 2]};
  });
#else
  (void)pngPath;
  return nullptr;
#endif
}

bool Host::SavePng(const Window& window, const std::string& path) const {
  return WritePng(WindowSurface(window), path);
}

bool Host::SavePng(Ref picture, const std::string& path) const {
  const Object* p = impl_->FindKind(picture, ObjectKind::kPicture);
  return p != nullptr && WritePng(p->canvas->surface(), path);
}

}  // namespace zuno
