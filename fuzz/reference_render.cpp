/*
 * Rebuilds a field's expected pixels and checks the window against them. CompareWithReference
 * first turns away states it cannot predict, then fills a Frame in two passes, background before
 * sprites, and finally walks the part of it that lies inside the window. Both passes read the
 * host's pictures rather than the engine's converted images, and send colours through one shared
 * Converter so that the loss at low depths is reproduced. The sprite pass has to come second,
 * because it overwrites what the background pass left. On a difference, Describe adds the field's
 * state to the report.
 */
#include "fuzz/reference_render.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "engine/blitfield_state.h"
#include "engine/image_cache.h"
#include "engine/sprite_data.h"
#include "fuzz/tile_art.h"
#include "gfx/offscreen_image.h"
#include "gfx/screen_target.h"
#include "pixels/pixels.h"

namespace fuzz {
namespace {

using blitfield::BlitfieldState;
using blitfield::OffscreenImage;
using blitfield::SpriteData;
using pixels::Rgb;

constexpr Rgb kWhite{255, 255, 255};

// Rounds towards minus infinity, where C++ division rounds towards zero; b must be positive. World
// coordinate -1 with b = 64 gives -((1 + 63) / 64) = -1, the tile left of the origin, while plain
// division would put it in tile 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// The result lies in 0..b-1 for negative a too: Mod(-10, 64) = -10 + 64 = 54.
int64_t Mod(int64_t a, int64_t b) {
  return a - b * FloorDiv(a, b);
}

// A colour as a store of `depth` holds it, read back as 8-bit channels: the pixel rules'
// conversion, memoised because the render asks for few distinct colours many times.
class Converter {
 public:
  // Writes the colour to a one-pixel surface of the wanted depth and reads it back, so the loss is
  // that of the pixel code itself. Depths 24 and 32 keep all eight bits of a channel and need no
  // trip.
  Rgb Into(Rgb c, int32_t depth) {
    if (depth == 24 || depth == 32) return c;
    const uint32_t key = (pixels::ToColorRef(c) << 6) | static_cast<uint32_t>(depth & 63);
    // The top eight bits of the product choose one of 256 slots. Two keys that share a slot
    // replace each other, which costs a repeated conversion but never a wrong colour, since the
    // whole key is compared.
    Slot& slot = slots_[(key * 2654435761u) >> 24];
    if (slot.used && slot.key == key) return slot.value;
    uint8_t store[4] = {};
    const pixels::Surface one{store, 1, 1, 4, depth};
    pixels::WriteColour(one, 0, 0, c);
    slot = Slot{true, key, pixels::ReadColour(one, 0, 0)};
    return slot.value;
  }

 private:
  struct Slot {
    bool used = false;
    uint32_t key = 0;
    Rgb value;
  };
  Slot slots_[256];
};

struct Frame {
  int32_t w = 0, h = 0;
  std::vector<Rgb> px;
  // Row by row, with no bounds check: callers clip x and y first.
  Rgb& At(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + x]; }
};

// A picture's pixels as `depth` stores them, then as `depth2` does, read back as colours; white
// in `depth` is marked transparent when `keyed`.
struct Converted {
  int32_t w = 0, h = 0;
  std::vector<Rgb> px;
  std::vector<uint8_t> clear;
};

Converted Convert(const pixels::Surface& pic, int32_t depth, int32_t depth2, bool keyed,
                  Converter& cv) {
  Converted out;
  out.w = pic.width;
  out.h = pic.height;
  // A negative width or height counts as zero, so such a picture gives empty vectors instead of a
  // huge size.
  const size_t n =
      static_cast<size_t>(std::max(out.w, 0)) * static_cast<size_t>(std::max(out.h, 0));
  out.px.resize(n);
  out.clear.assign(n, 0);
  for (int32_t y = 0; y < out.h; ++y) {
    for (int32_t x = 0; x < out.w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(out.w) + static_cast<size_t>(x);
      const Rgb first = cv.Into(pixels::ReadColour(pic, x, y), depth);
      // The key is tested after the first conversion and before the second, so a colour that
      // `depth` rounds to white is transparent as well. The pixel's `px` entry is then left unset,
      // and readers must look at `clear` first.
      if (keyed && first == kWhite) {
        out.clear[i] = 1;
        continue;
      }
      out.px[i] = cv.Into(first, depth2);
    }
  }
  return out;
}

// The background: the backdrop from the world origin, then the tile's art.
void RenderBackground(const RenderInput& in, const BlitfieldState& st, int32_t tileDepth,
                      Converter& cv, Frame& out) {
  const OffscreenImage* bdImage = st.backdropImage;
  Converted bd;
  if (bdImage != nullptr) {
    bd = Convert(in.host->PictureSurface(st.backdrop), bdImage->depth, tileDepth, false, cv);
  }
  const bool backdrop = bd.w > 0 && bd.h > 0;
  for (int32_t y = 0; y < out.h; ++y) {
    // Widened before adding, so that a scroll position near the 32-bit limits cannot overflow.
    const int64_t wy = int64_t{y} + st.scrollY;
    const int64_t row = FloorDiv(wy, 64);
    const int32_t ly = static_cast<int32_t>(Mod(wy, 64));
    const Rgb* bdRow =
        backdrop ? &bd.px[static_cast<size_t>(Mod(wy, bd.h)) * static_cast<size_t>(bd.w)] : nullptr;
    int32_t x = 0;
    while (x < out.w) {
      // One tile column at a time: the art is the same along it.
      const int64_t wx0 = int64_t{x} + st.scrollX;
      const int64_t column = FloorDiv(wx0, 64);
      const int32_t lx0 = static_cast<int32_t>(Mod(wx0, 64));
      // Stops at the tile's right edge or the view's. With scrollX = -10, x = 0 falls in column -1
      // at lx0 = 54, so the first run is 10 pixels and the next starts column 0 at lx0 = 0.
      const int32_t run = std::min<int32_t>(64 - lx0, out.w - x);
      TileArt art;
      if (in.art) art = ArtOf(column, row, in.artSeed, st.backdrop != nullptr);
      const Rgb fill = cv.Into(art.fillColour, tileDepth);
      const Rgb rect = cv.Into(art.rectColour, tileDepth);
      const bool rowInRect = art.rect && ly >= art.y && ly < art.y + art.h;
      // The backdrop repeats from the world origin, so the phase is found once per run and then
      // stepped with a wrap. At wx0 = -10, a backdrop 100 wide starts at its column 90.
      int64_t bx = backdrop ? Mod(wx0, bd.w) : 0;
      for (int32_t k = 0; k < run; ++k) {
        const int32_t lx = lx0 + k;
        // Later layers win: backdrop, then the tile's fill, then its rectangle. Without any of
        // them the pixel keeps the value-initialised colour.
        Rgb c{};
        if (backdrop) {
          c = bdRow[bx];
          if (++bx == bd.w) bx = 0;
        }
        if (art.fill) c = fill;
        if (rowInRect && lx >= art.x && lx < art.x + art.w) c = rect;
        out.At(x + k, y) = c;
      }
      x += run;
    }
  }
}

// The sprites in list order, each through its transparent (white) pixels.
void RenderSprites(const RenderInput& in, const BlitfieldState& st, int32_t frameDepth,
                   Converter& cv, Frame& out) {
  for (uint32_t i = 0; i < st.sprites.count; ++i) {
    const auto* s = static_cast<const SpriteData*>(st.sprites.items[i]);
    const OffscreenImage* image = s->image;
    // A sprite without a picture, or without a cached image that has pixels, contributes nothing.
    if (image == nullptr || image->Pixels().bits == nullptr || s->picture == nullptr) continue;
    const int64_t sx = int64_t{s->x} - st.scrollX;
    const int64_t sy = int64_t{s->y} - st.scrollY;
    const pixels::Surface pic = in.host->PictureSurface(s->picture);
    // Drops sprites wholly outside the view before the costly conversion; those partly outside are
    // clipped pixel by pixel below.
    if (sx >= out.w || sy >= out.h || sx + pic.width <= 0 || sy + pic.height <= 0) continue;
    const Converted c = Convert(pic, image->depth, frameDepth, true, cv);
    for (int32_t y = 0; y < c.h; ++y) {
      const int64_t vy = sy + y;
      if (vy < 0 || vy >= out.h) continue;
      for (int32_t x = 0; x < c.w; ++x) {
        const int64_t vx = sx + x;
        const size_t k = static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x);
        if (vx < 0 || vx >= out.w || c.clear[k] != 0) continue;
        // Overwrites whatever is there, so a sprite later in the list covers an earlier one.
        out.At(static_cast<int32_t>(vx), static_cast<int32_t>(vy)) = c.px[k];
      }
    }
  }
}

// Reads the frame buffer and screen unchecked, so it relies on the null checks at the start of
// CompareWithReference. A sprite without an image shows -1 for its size and depth.
std::string Describe(const BlitfieldState& st) {
  std::ostringstream text;
  text << "field: scroll " << st.scrollX << "," << st.scrollY << " tile origin " << st.tileOriginX
       << "," << st.tileOriginY << " depth " << st.depth << " frame " << st.frameBuffer->width
       << "x" << st.frameBuffer->height << " at " << st.screen->left << "," << st.screen->top
       << (st.backdrop != nullptr ? " backdrop" : "") << "\n";
  for (uint32_t i = 0; i < st.sprites.count; ++i) {
    const auto* s = static_cast<const SpriteData*>(st.sprites.items[i]);
    text << "  sprite " << i << ": at " << s->x << "," << s->y << " priority " << s->priority
         << " image " << (s->image != nullptr ? s->image->width : -1) << "x"
         << (s->image != nullptr ? s->image->height : -1) << " depth "
         << (s->image != nullptr ? s->image->depth : -1) << " drawn " << s->drawnX << ","
         << s->drawnY << " " << s->drawnWidth << "x" << s->drawnHeight << " flags c"
         << int{s->changed} << " wv" << int{s->wasVisible} << " v" << int{s->visible} << " e"
         << int{s->erase} << " m" << int{s->marked} << "\n";
  }
  return text.str();
}

}  // namespace

RenderResult CompareWithReference(const RenderInput& in, std::string* why) {
  auto* st = reinterpret_cast<BlitfieldState*>(in.host->RecordOf(in.field));
  if (st == nullptr || st->frameBuffer == nullptr || st->tileBuffer == nullptr ||
      st->screen == nullptr || st->screen->graphics == nullptr) {
    return RenderResult::kNotComparable;
  }
  const OffscreenImage& fb = *st->frameBuffer;
  const OffscreenImage& tb = *st->tileBuffer;
  // The view and the frame buffer must have the same size, since one pair of coordinates indexes
  // both the render and, in the report, the frame buffer.
  if (fb.Pixels().bits == nullptr || tb.Pixels().bits == nullptr || fb.width < 1 || fb.height < 1 ||
      fb.width != st->screen->width || fb.height != st->screen->height) {
    return RenderResult::kNotComparable;
  }
  // The handler fills whole tiles exactly when the field has no backdrop; a backdrop whose image
  // could not be made leaves the art's decision unknowable.
  if ((st->backdrop != nullptr) != (st->backdropImage != nullptr)) {
    return RenderResult::kNotComparable;
  }
  Converter cv;
  Frame want;
  want.w = fb.width;
  want.h = fb.height;
  want.px.assign(static_cast<size_t>(want.w) * static_cast<size_t>(want.h), Rgb{});
  RenderBackground(in, *st, tb.depth, cv, want);
  RenderSprites(in, *st, fb.depth, cv, want);

  const pixels::Surface ws = in.host->WindowSurface(*in.window);
  int64_t differing = 0;
  int32_t fx = -1, fy = -1;
  Rgb got, expected;
  for (int32_t y = 0; y < want.h; ++y) {
    const int64_t wy = int64_t{st->screen->top} + y;
    // Parts of the field outside the window are skipped, so a field lying wholly outside compares
    // as equal.
    if (wy < 0 || wy >= ws.height) continue;
    for (int32_t x = 0; x < want.w; ++x) {
      const int64_t wx = int64_t{st->screen->left} + x;
      if (wx < 0 || wx >= ws.width) continue;
      // At 32 bits the bytes are read directly, in the order blue, green, red; other depths go
      // through the general reader.
      const Rgb w =
          ws.depth == 32
              ? Rgb{ws.bits[wy * ws.stride + wx * 4 + 2], ws.bits[wy * ws.stride + wx * 4 + 1],
                    ws.bits[wy * ws.stride + wx * 4]}
              : pixels::ReadColour(ws, static_cast<int32_t>(wx), static_cast<int32_t>(wy));
      if (w == want.At(x, y)) continue;
      // Keeps the first difference in row order for the report, while the count goes on.
      if (differing++ == 0) {
        fx = x;
        fy = y;
        got = w;
        expected = want.At(x, y);
      }
    }
  }
  // `why` is written only when pixels differ; past this point fx and fy hold a real position.
  if (differing == 0) return RenderResult::kEqual;
  // The frame buffer tells whether composition or the screen update went wrong.
  const Rgb inFrame = pixels::ReadColour(fb.Pixels(), fx, fy);
  std::ostringstream text;
  text << differing << " pixel(s) differ; first at view " << fx << "," << fy << ": window ("
       << int{got.r} << "," << int{got.g} << "," << int{got.b} << "), render (" << int{expected.r}
       << "," << int{expected.g} << "," << int{expected.b} << "), frame buffer (" << int{inFrame.r}
       << "," << int{inFrame.g} << "," << int{inFrame.b} << ")\n"
       << Describe(*st);
  *why = text.str();
  return RenderResult::kDiffers;
}

}  // namespace fuzz
