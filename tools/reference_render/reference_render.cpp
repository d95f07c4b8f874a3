/*
 * Draws a whole field into a fresh image: tiles first, sprites over them, then the depth
 * conversion on the finished picture. World positions are 64-bit and may be negative; the scroll
 * position is subtracted to get view positions, and one shared copy routine does the clipping. No
 * state survives a render, so the result depends only on the field and its tile painter.
 */
#include "tools/reference_render/reference_render.h"

#include <algorithm>

namespace reference {
namespace {

// Rounds down for negative a too, with b above zero: -1 by 64 gives -((1 + 63) / 64) = -1, where
// plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Always in 0 to b - 1 for positive b: Mod(-1, 64) is 63.
int64_t Mod(int64_t a, int64_t b) {
  return a - b * FloorDiv(a, b);
}

// What a colour becomes in a frame buffer of `depth` bits, as the window then shows it.
uint32_t AtDepth(uint32_t rgb, int32_t depth) {
  uint32_t cell = 0;
  // A surface of one pixel over the four bytes of cell: writing and reading back gives exactly the
  // rounding of the pixels code.
  const pixels::Surface one{reinterpret_cast<uint8_t*>(&cell), 1, 1, 4, depth};
  pixels::WriteColour(one, 0, 0,
                      pixels::Rgb{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                  static_cast<uint8_t>(rgb)});
  return Pack(pixels::ReadColour(one, 0, 0));
}

// Every pixel through the depth, remembering the few distinct colours a field shows.
void ThroughDepth(Image& image, int32_t depth) {
  if (depth >= 24) return;
  struct Slot {
    uint32_t key = ~0u;  // never a colour: the top byte is set
    uint32_t value = 0;
  };
  Slot slots[256];
  uint32_t lastKey = ~0u, lastValue = 0;
  for (uint32_t *p = image.pixels.data(), *end = p + image.pixels.size(); p != end; ++p) {
    if (*p != lastKey) {
      // The top 8 bits of the product pick one of 256 slots. Two colours that share a slot only
      // replace each other and are worked out again, so the result stays right.
      Slot& slot = slots[(*p * 2654435761u) >> 24];
      if (slot.key != *p) slot = Slot{*p, AtDepth(*p, depth)};
      lastKey = slot.key;
      lastValue = slot.value;
    }
    *p = lastValue;
  }
}

// Tile (c, r) from nothing: the backdrop's pixels for its world position.
void BackdropTile(const Image* backdrop, int64_t c, int64_t r, Image& tile) {
  // The buffer is reused, and a painter may have left it in another size.
  if (tile.width != kTile || tile.height != kTile) tile = Image(kTile, kTile);
  if (backdrop == nullptr || backdrop->width < 1 || backdrop->height < 1) {
    std::fill(tile.pixels.begin(), tile.pixels.end(), 0);
    return;
  }
  // For a backdrop 100 wide, tile 1 starts at column 64: the loop copies 36 pixels, then 28 from
  // column 0.
  const int64_t bx0 = Mod(c * kTile, backdrop->width);
  for (int32_t y = 0; y < kTile; ++y) {
    const uint32_t* line =
        backdrop->Row(static_cast<int32_t>(Mod(r * kTile + y, backdrop->height)));
    uint32_t* out = tile.Row(y);
    // The backdrop's row again and again, from bx0 on.
    for (int64_t x = 0, bx = bx0; x < kTile; bx = 0) {
      const int64_t n = std::min<int64_t>(backdrop->width - bx, kTile - x);
      std::copy(line + bx, line + bx + n, out + x);
      x += n;
    }
  }
}

// Copies `from` to (x, y) of `to`, clipped; with `masked`, white pixels are left out.
void Draw(const Image& from, int64_t x, int64_t y, bool masked, Image& to) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + from.width, to.width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + from.height, to.height);
  // A negative width would break the pointer ranges below; an empty height just skips the loop.
  if (x0 >= x1) return;
  for (int64_t ty = y0; ty < y1; ++ty) {
    const uint32_t* in = from.Row(static_cast<int32_t>(ty - y)) + (x0 - x);
    const uint32_t* end = in + (x1 - x0);
    uint32_t* out = to.Row(static_cast<int32_t>(ty)) + x0;
    if (!masked) {
      std::copy(in, end, out);
      continue;
    }
    for (; in != end; ++in, ++out) {
      if (*in != kClear) *out = *in;
    }
  }
}

void DrawTiles(const Field& field, Image& out) {
  const int64_t endX = field.scrollX + field.width, endY = field.scrollY + field.height;
  Image tile;  // one buffer for every tile
  // Starts at the tile that holds the view's edge, even left of or above the origin: scroll -10
  // starts at tile -1.
  for (int64_t r = FloorDiv(field.scrollY, kTile); r * kTile < endY; ++r) {
    for (int64_t c = FloorDiv(field.scrollX, kTile); c * kTile < endX; ++c) {
      BackdropTile(field.backdrop.get(), c, r, tile);
      if (field.paintTile) field.paintTile(tile, c, r);
      Draw(tile, c * kTile - field.scrollX, r * kTile - field.scrollY, false, out);
    }
  }
}

void DrawSprites(const Field& field, Image& out) {
  std::vector<const Sprite*> order;
  for (const Sprite& s : field.sprites) {
    if (s.picture != nullptr) order.push_back(&s);
  }
  // Higher priorities are drawn later and end on top; equal ones keep their order in the field.
  std::stable_sort(order.begin(), order.end(),
                   [](const Sprite* a, const Sprite* b) { return a->priority < b->priority; });
  for (const Sprite* s : order) {
    Draw(*s->picture, s->x - field.scrollX, s->y - field.scrollY, true, out);
  }
}

}  // namespace

Image::Image(int32_t w, int32_t h, uint32_t rgb) {
  // Leaves both sides 0, so Render need only test the width.
  if (w < 1 || h < 1) return;
  width = w;
  height = h;
  pixels.assign(static_cast<size_t>(int64_t{w} * h), rgb);
}

void Image::Fill(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t rgb) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + w, width);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + h, height);
  if (x0 >= x1) return;
  for (int64_t ty = y0; ty < y1; ++ty) {
    std::fill(Row(static_cast<int32_t>(ty)) + x0, Row(static_cast<int32_t>(ty)) + x1, rgb);
  }
}

Image Render(const Field& field) {
  Image out(field.width, field.height);
  if (out.width == 0) return out;
  DrawTiles(field, out);
  DrawSprites(field, out);
  ThroughDepth(out, field.depth);
  return out;
}

}  // namespace reference
