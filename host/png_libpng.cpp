// PNG files through libpng's simplified interface, where libpng is found (not on Windows).
#include <png.h>

#include "host/png_codec.h"

namespace zuno::png {

bool Available() {
  return true;
}

bool Write(const std::string& path, int32_t width, int32_t height,
           const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The first 0 asks for no conversion to 8 bits; the second lets libpng take the row distance
  // from the width, 3 x width bytes with no padding. rgb must therefore hold 3 x width x height
  // bytes.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The results are written only after the whole image is decoded, so a failed read leaves them as
// they were.
bool Read(const std::string& path, int32_t maxSide, int32_t* width, int32_t* height,
          std::vector<uint8_t>* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Asking for plain RGB would make libpng blend transparent pixels with a background; this way
  // the stored colours survive.
  image.format = PNG_FORMAT_RGBA;  // the alpha byte is read and then dropped
  const auto side = static_cast<png_uint_32>(maxSide);
  // Checked on the header alone, before memory is taken for the pixels.
  if (image.width < 1 || image.height < 1 || image.width > side || image.height > side) {
    png_image_free(&image);
    return false;
  }
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // Four bytes become three: a 2 x 2 image shrinks from 16 bytes to 12.
  rgb->resize(rgba.size() / 4 * 3);
  for (size_t from = 0, to = 0; from < rgba.size(); from += 4, to += 3) {
    (*rgb)[to] = rgba[from];
    (*rgb)[to + 1] = rgba[from + 1];
    (*rgb)[to + 2] = rgba[from + 2];
  }
  *width = static_cast<int32_t>(image.width);
  *height = static_cast<int32_t>(image.height);
  return true;
}

}  // namespace zuno::png
