// BlitMasked: one pass with the result of SRCAND of the mask followed by SRCPAINT of the source.
#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "pixel_reference.h"
#include "pixels/generic.h"
#include "pixels/masked_copy.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

struct Rect {
  int32_t sx, sy, w, h, dx, dy;
};

// Source and mask 45 x 9 (the mask with 2-byte aligned rows), destination 1100 x 11.
const Rect kRects[] = {
    {0, 0, 45, 9, 0, 0},
    {0, 0, 45, 9, 3, 2},
    {5, 1, 33, 6, 7, 0},
    {-6, -2, 40, 8, 1, 1},
    {3, 3, 45, 9, 1090, 8},
    {2, 0, 45, 9, -9, -4},
    {0, 0, INT_MAX, INT_MAX, 0, 0},
    {INT_MIN, 0, INT_MAX, 9, 0, 0},
    {0, 0, -1, 9, 0, 0},
};

class MaskedPairs : public testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

// Random source, mask and destination, the source not even black under the mask's white: the
// one pass still equals the two copies.
TEST_P(MaskedPairs, EqualsSrcAndOfTheMaskThenSrcPaint) {
  const auto [from, to] = GetParam();
  std::mt19937 rng(from * 100 + to);
  Image src(45, 9, from);
  Image mask(45, 9, 1, 6);
  Image dst(1100, 11, to);
  for (const Rect& r : kRects) {
    SCOPED_TRACE(testing::Message() << "rect " << r.sx << "," << r.sy << " " << r.w << "x" << r.h
                                    << " -> " << r.dx << "," << r.dy);
    FillRandom(src, rng);
    FillRandom(mask, rng);
    FillRandom(dst, rng);
    Image want = dst;
    ReferenceBlit(mask, r.sx, r.sy, r.w, r.h, want.s, r.dx, r.dy, Rop::kSrcAnd);
    ReferenceBlit(src, r.sx, r.sy, r.w, r.h, want.s, r.dx, r.dy, Rop::kSrcPaint);
    pixels::BlitMasked(src.s, mask.s, r.sx, r.sy, r.w, r.h, dst.s, r.dx, r.dy);
    ASSERT_EQ(dst.bytes, want.bytes);
  }
}

// A sprite as the mask build leaves it: transparent pixels keep the destination, opaque ones
// take the converted source.
TEST_P(MaskedPairs, SpriteKeepsTransparentAndTakesOpaque) {
  const auto [from, to] = GetParam();
  std::mt19937 rng(from * 100 + to + 1);
  Image sprite(32, 32, from);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool white = (x * 7 + y * 3) % 5 < 2;
      pixels::WriteColour(
          sprite.s, x, y,
          white ? kWhite : Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng() & 0xF0)});
    }
  }
  Image mask(32, 32, 1, 8);
  pixels::BuildMask(sprite.s, mask.s);
  Image dst(40, 40, to);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      pixels::WriteColour(dst.s, x, y, Rgb{uint8_t(x * 6), uint8_t(y * 6), 77});
    }
  }
  const Image before = dst;
  pixels::BlitMasked(sprite.s, mask.s, 0, 0, 32, 32, dst.s, 5, 3);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool over = x >= 5 && x < 37 && y >= 3 && y < 35;
      uint32_t want = RawAt(before.s, x, y);
      if (over && RawAt(mask.s, x - 5, y - 3) == 0) {
        want = Convert(RawAt(sprite.s, x - 5, y - 3), from, to);
      }
      ASSERT_EQ(RawAt(dst.s, x, y), want) << x << "," << y;
    }
  }
}

std::string PairName(const testing::TestParamInfo<MaskedPairs::ParamType>& param) {
  return std::to_string(std::get<0>(param.param)) + "_to_" +
         std::to_string(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(AllDepths, MaskedPairs,
                         testing::Combine(testing::ValuesIn(kDepths), testing::ValuesIn(kDepths)),
                         PairName);

TEST(BlitMasked, ClipsToTheSmallerOfSourceAndMask) {
  Image src(20, 20, 8);
  std::fill(src.bytes.begin(), src.bytes.end(), 100);
  Image mask(10, 30, 1);  // all black: opaque
  Image dst(30, 30, 8);
  pixels::BlitMasked(src.s, mask.s, 0, 0, 30, 30, dst.s, 0, 0);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(RawAt(dst.s, x, y), (x < 10 && y < 20) ? 100u : 0u) << x << "," << y;
    }
  }
}

TEST(BlitMasked, WithoutAUsableMaskDoesNothing) {
  Image src(4, 4, 24);
  std::fill(src.bytes.begin(), src.bytes.end(), 0x40);
  Image dst(4, 4, 24);
  Image colourMask(4, 4, 8);
  Surface none = colourMask.s;
  none.bits = nullptr;
  pixels::BlitMasked(src.s, colourMask.s, 0, 0, 4, 4, dst.s, 0, 0);
  pixels::BlitMasked(src.s, none, 0, 0, 4, 4, dst.s, 0, 0);
  EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0));
}

// Source or mask in the destination's store: taken as they were before the copy.
TEST(BlitMasked, SharedStoresActAsIfCopiedAside) {
  std::mt19937 rng(5);
  Image image(50, 20, 16);
  Image mask(50, 20, 1);
  FillRandom(image, rng);
  FillRandom(mask, rng);
  Image want = image;
  ReferenceBlit(mask, 0, 0, 40, 15, want.s, 3, 2, Rop::kSrcAnd);
  ReferenceBlit(image, 0, 0, 40, 15, want.s, 3, 2, Rop::kSrcPaint);
  pixels::BlitMasked(image.s, mask.s, 0, 0, 40, 15, image.s, 3, 2);
  EXPECT_EQ(image.bytes, want.bytes);
}

TEST(BlitMasked, FastPathsMatchTheGenericPath) {
  std::mt19937 rng(99);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  for (int iteration = 0; iteration < 1500; ++iteration) {
    const int32_t from = kDepths[rng() % 5], to = kDepths[rng() % 5];
    const int32_t w = pick(1, 80), h = pick(1, 5);
    Image src(w, h, from, static_cast<int32_t>((int64_t{w} * from + 7) / 8 + pick(0, 5)));
    Image mask(w + pick(-3, 3) + 3, h, 1, -1);
    Image dst(pick(1, 90), pick(1, 6), to);
    FillRandom(src, rng);
    FillRandom(mask, rng);
    FillRandom(dst, rng);
    Image other = dst;
    Image inlined = dst;
    const int32_t sx = pick(-5, w), sy = pick(-1, h), cw = pick(0, 90), ch = pick(0, 6);
    const int32_t dx = pick(-9, dst.s.width), dy = pick(-2, dst.s.height);
    pixels::BlitMasked(src.s, mask.s, sx, sy, cw, ch, dst.s, dx, dy);
    pixels::GenericBlitMasked(src.s, mask.s, sx, sy, cw, ch, other.s, dx, dy);
    pixels::MaskedCopy(src.s, mask.s, sx, sy, cw, ch, inlined.s, dx, dy);
    ASSERT_EQ(dst.bytes, other.bytes) << "iteration " << iteration;
    ASSERT_EQ(inlined.bytes, other.bytes) << "iteration " << iteration;
  }
}

// The inline entry takes a copy straight to its kernel only when it lies inside every store:
// on each axis, places and sizes at the extremes and at either side of each edge (across, the
// source one pixel narrower than its mask and the destination; down, the mask one row shorter
// than the source and the destination) give the generic path's bytes.
TEST(BlitMasked, InlineEntryAtTheEdgesEqualsTheGenericPath) {
  std::mt19937 rng(7);
  const int32_t at[] = {INT_MIN, -1, 0, 1, 8, 9, 10, INT_MAX};
  const int32_t sizes[] = {INT_MIN, -1, 0, 1, 9, 10, 11, INT_MAX};
  for (const int32_t depth : {8, 24, 32}) {
    Image src(10, 10, depth);
    Image mask(11, 9, 1, 8);
    Image dst(11, 10, depth);
    FillRandom(src, rng);
    FillRandom(mask, rng);
    for (const bool across : {true, false}) {
      for (const int32_t from : at) {
        for (const int32_t to : at) {
          for (const int32_t size : sizes) {
            FillRandom(dst, rng);
            Image want = dst;
            const int32_t sx = across ? from : 2, sy = across ? 1 : from;
            const int32_t dx = across ? to : 3, dy = across ? 2 : to;
            const int32_t w = across ? size : 8, h = across ? 4 : size;
            pixels::GenericBlitMasked(src.s, mask.s, sx, sy, w, h, want.s, dx, dy);
            pixels::MaskedCopy(src.s, mask.s, sx, sy, w, h, dst.s, dx, dy);
            ASSERT_EQ(dst.bytes, want.bytes) << "depth " << depth << (across ? " x " : " y ")
                                             << from << " -> " << to << " size " << size;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pixels_test
