// OpaqueOverlap gives pixels::AnyOpaqueInBoth's answer for every window inside both masks: masks
// of one word a row (the four-row path) of every width up to 64 with windows of every height,
// sparse enough that the first opaque pair lies anywhere in the window, and masks that take the
// other path (wider rows, null).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/opaque_overlap.h"
#include "pixels/pixels.h"

namespace {

struct Mask {
  std::vector<uint8_t> bits;
  pixels::Surface surface;
};

// Bit 1 is transparent; about one pixel in `sparse` is opaque.
Mask RandomMask(std::mt19937& rng, int32_t width, int32_t height, int32_t stride, int sparse) {
  Mask m;
  m.bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xff);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (rng() % static_cast<uint32_t>(sparse) == 0)
        m.bits[static_cast<size_t>(y * stride + x / 8)] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  m.surface = pixels::Surface{m.bits.data(), width, height, stride, 1};
  return m;
}

int32_t Below(std::mt19937& rng, int32_t n) {
  return static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
}

TEST(OpaqueOverlapTest, AgreesWithTheGeneralTest) {
  std::mt19937 rng(11);
  const int32_t strides[] = {8, 8, 8, 16};
  for (int round = 0; round < 20000; ++round) {
    const int32_t wa = 1 + Below(rng, 64), ha = 1 + Below(rng, 40);
    const int32_t wb = 1 + Below(rng, 64), hb = 1 + Below(rng, 40);
    const int sparse = 1 + Below(rng, 400);
    const Mask a = RandomMask(rng, wa, ha, strides[Below(rng, 4)], sparse);
    const Mask b = RandomMask(rng, wb, hb, strides[Below(rng, 4)], sparse);
    const int32_t w = 1 + Below(rng, std::min(wa, wb)), h = 1 + Below(rng, std::min(ha, hb));
    const int32_t ax = Below(rng, wa - w + 1), ay = Below(rng, ha - h + 1);
    const int32_t bx = Below(rng, wb - w + 1), by = Below(rng, hb - h + 1);
    const pixels::Surface* pa = rng() % 16 == 0 ? nullptr : &a.surface;
    const pixels::Surface* pb = rng() % 16 == 0 ? nullptr : &b.surface;
    ASSERT_EQ(blitfield::OpaqueOverlap(pa, ax, ay, pb, bx, by, w, h),
              pixels::AnyOpaqueInBoth(pa, ax, ay, pb, bx, by, w, h))
        << "round " << round << ": " << w << " x " << h << " at " << ax << "," << ay << " and "
        << bx << "," << by;
  }
}

}  // namespace
