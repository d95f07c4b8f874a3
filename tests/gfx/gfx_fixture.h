// The fixture of the offscreen-graphics tests: a fresh host emulator per test (whose report
// must come out clean: no leaked objects, uses or GDI objects), with the library's own image
// code (linked in directly) talking to that host. Plus small helpers for pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "gfx/blitter.h"
#include "gfx/offscreen_image.h"
#include "gfx/tile_picture.h"
#include "host_fixture.h"
#include "hostapi/host_entries.h"
#include "hostapi/host_entry_cache.h"
#include "pixels/pixels.h"

// The emulator's resolver: its entries reach whichever Host is current, so the library's code
// linked into the test can talk to the same host as the loaded plug-in.
namespace zuno {
HostProc ZUNO_CALL Resolve(const char* name) noexcept;
}  // namespace zuno

namespace gfx_test {

using pixels::Rgb;

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kNearWhite{252, 252, 252};

struct ImageDeleter {
  void operator()(blitfield::OffscreenImage* image) const { delete image; }
};
using Image = std::unique_ptr<blitfield::OffscreenImage, ImageDeleter>;

class GfxTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    blitfield::ForgetHostEntries();
    blitfield::SetResolver(&zuno::Resolve);
  }
  void TearDown() override {
    // The shared tile picture belongs to this host; give it back before the host reports.
    blitfield::ReleaseSharedTilePicture();
    HostTest::TearDown();
    blitfield::ForgetHostEntries();
  }

  Image Blank(int32_t width, int32_t height, int32_t depth) {
    return Image(blitter_.MakeBlankImage(width, height, depth));
  }
  Image FromPicture(zuno::Ref picture, int32_t depth, bool masked) {
    return Image(blitter_.MakeImage(picture, depth, masked ? 1 : 0));
  }

  blitfield::Blitter blitter_;
};

// The colour `c` becomes when stored at `depth` and read back.
inline Rgb Stored(Rgb c, int32_t depth) {
  uint8_t store[4] = {};
  pixels::Surface s{store, 1, 1, 4, depth};
  pixels::WriteColour(s, 0, 0, c);
  return pixels::ReadColour(s, 0, 0);
}

inline Rgb At(const blitfield::OffscreenImage& image, int32_t x, int32_t y) {
  return pixels::ReadColour(image.Pixels(), x, y);
}

// Paints every pixel of the image with colour(x, y).
inline void Paint(const blitfield::OffscreenImage& image,
                  const std::function<Rgb(int32_t, int32_t)>& colour) {
  const pixels::Surface& s = image.Pixels();
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) pixels::WriteColour(s, x, y, colour(x, y));
  }
}

// A colour that names its position, distinct for x and y below 4096 (exact at 24 and 32 bits).
inline Rgb Where(int32_t x, int32_t y) {
  return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
             static_cast<uint8_t>(((x >> 8) << 4) | ((y >> 8) & 15))};
}

}  // namespace gfx_test
