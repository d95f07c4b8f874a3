/*
 * Copies pixels between host pictures and plain images, so that the reference render works on
 * memory alone. Surfaces of any depth are read pixel by pixel into packed colours; a tile painter
 * makes the trip both ways, from image to host picture and back.
 */
#include "tools/reference_render/host_pictures.h"

#include <utility>

namespace reference {
namespace {

Image FromSurface(const pixels::Surface& surface) {
  if (surface.bits == nullptr) return Image{};
  Image image(surface.width, surface.height);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x)
      image.At(x, y) = Pack(pixels::ReadColour(surface, x, y));
  }
  return image;
}

pixels::Rgb Unpack(uint32_t v) {
  return pixels::Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v)};
}

}  // namespace

std::shared_ptr<const Image> FromPicture(const zuno::Host& host, zuno::Ref picture) {
  if (picture == nullptr) return nullptr;
  return std::make_shared<const Image>(FromSurface(host.PictureSurface(picture)));
}

TilePainter PaintOnHost(zuno::Host& host,
                        std::function<void(zuno::Ref tile, int64_t c, int64_t r)> paint) {
  // The painter keeps a reference to the host, which must outlive it.
  return [&host, paint = std::move(paint)](Image& tile, int64_t c, int64_t r) {
    const zuno::Ref picture =
        host.MakePicture(tile.width, tile.height, 32,
                         [&tile](int32_t x, int32_t y) { return Unpack(tile.At(x, y)); });
    // Without a picture the tile keeps its backdrop pixels.
    if (picture == nullptr) return;
    paint(picture, c, r);
    tile = FromSurface(host.PictureSurface(picture));
    // Released only after the pixels have been copied out.
    host.Release(picture);
  };
}

}  // namespace reference
