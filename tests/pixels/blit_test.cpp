// Blit: every pair of depths through each raster operation against the reference, clipping at
// every edge, overlapping copies within one store, and the fast paths against the generic one.
#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "pixel_reference.h"
#include "pixels/generic.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

struct Rect {
  int32_t sx, sy, w, h, dx, dy;
};

// Source 37 x 11 and destination 29 x 13.
const Rect kRects[] = {
    {0, 0, 37, 11, 0, 0},                          // whole, clipped by the destination
    {3, 2, 20, 5, 5, 4},                           // inside both
    {7, 1, 9, 9, 1, 0},                            // bit phases 7 -> 1
    {1, 0, 30, 11, 6, 2},                          // phases 1 -> 6
    {-5, -3, 20, 8, 2, 1},                         // before the source's origin
    {2, 1, 20, 8, -7, -4},                         // before the destination's origin
    {30, 8, 20, 8, 25, 10},                        // past the right and bottom edges
    {36, 10, 1, 1, 28, 12},                        // the last pixel onto the last pixel
    {0, 0, INT_MAX, INT_MAX, 0, 0},                // as large as can be
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},    // ends before the source
    {-3, -2, INT_MAX, INT_MAX, INT_MIN, INT_MIN},  // ends before the destination
    {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0},
    {0, 0, 10, 10, INT_MAX, INT_MAX},
    {0, 0, 10, 10, INT_MIN, INT_MIN},
    {2, 2, -5, 4, 2, 2},  // negative sizes copy nothing
    {2, 2, 4, INT_MIN, 2, 2},
    {2, 2, 0, 4, 2, 2},
};

class BlitPairs : public testing::TestWithParam<std::tuple<int32_t, int32_t, Rop>> {};

TEST_P(BlitPairs, MatchesTheReferenceOnEveryRectangle) {
  const auto [from, to, rop] = GetParam();
  std::mt19937 rng(from * 1000 + to * 10 + static_cast<int>(rop));
  // Tight source rows and 8-byte aligned destination rows, then DIB rows: copies go by each
  // surface's own stride.
  for (bool tight : {true, false}) {
    Image src(37, 11, from, tight ? -1 : static_cast<int32_t>(pixels::DibStride(37, from)));
    Image dst(29, 13, to, tight ? static_cast<int32_t>((29 * to + 63) / 64 * 8) : -1);
    for (const Rect& r : kRects) {
      SCOPED_TRACE(testing::Message() << "rect " << r.sx << "," << r.sy << " " << r.w << "x" << r.h
                                      << " -> " << r.dx << "," << r.dy);
      FillRandom(src, rng);
      FillRandom(dst, rng);
      Image want = dst;
      ReferenceBlit(src, r.sx, r.sy, r.w, r.h, want.s, r.dx, r.dy, rop);
      const std::vector<uint8_t> srcBefore = src.bytes;
      pixels::Blit(src.s, r.sx, r.sy, r.w, r.h, dst.s, r.dx, r.dy, rop);
      ASSERT_EQ(dst.bytes, want.bytes);
      ASSERT_EQ(src.bytes, srcBefore);
    }
  }
}

// Rows longer than the conversion chunk, at odd phases.
TEST_P(BlitPairs, MatchesTheReferenceOnLongRows) {
  const auto [from, to, rop] = GetParam();
  std::mt19937 rng(7 + from * 1000 + to * 10 + static_cast<int>(rop));
  Image src(2100, 2, from);
  Image dst(2090, 3, to);
  FillRandom(src, rng);
  FillRandom(dst, rng);
  Image want = dst;
  ReferenceBlit(src, 5, 0, 2095, 2, want.s, 3, 1, rop);
  pixels::Blit(src.s, 5, 0, 2095, 2, dst.s, 3, 1, rop);
  EXPECT_EQ(dst.bytes, want.bytes);
}

std::string PairName(const testing::TestParamInfo<BlitPairs::ParamType>& param) {
  const auto [from, to, rop] = param.param;
  return std::to_string(from) + "_to_" + std::to_string(to) + "_" + RopName(rop);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BlitPairs,
                         testing::Combine(testing::ValuesIn(kDepths), testing::ValuesIn(kDepths),
                                          testing::ValuesIn(kRops)),
                         PairName);

TEST(Blit, WithoutBitsOrSizeDoesNothing) {
  Image src(8, 8, 24);
  Image dst(8, 8, 24);
  std::fill(src.bytes.begin(), src.bytes.end(), 0x55);
  auto unchanged = [&](const Surface& from, const Surface& into) {
    pixels::Blit(from, 0, 0, 8, 8, into, 0, 0, Rop::kSrcCopy);
    EXPECT_EQ(dst.bytes, std::vector<uint8_t>(dst.bytes.size(), 0));
  };
  Surface s = src.s;
  s.bits = nullptr;
  unchanged(s, dst.s);
  Surface d = dst.s;
  d.bits = nullptr;
  unchanged(src.s, d);
  s = src.s;
  s.width = 0;
  unchanged(s, dst.s);
  s = src.s;
  s.height = -4;
  unchanged(s, dst.s);
  s = src.s;
  s.depth = 4;
  unchanged(s, dst.s);
  s = src.s;
  s.stride = 23;  // shorter than a row of 8 pixels of 3 bytes
  unchanged(s, dst.s);
  d = dst.s;
  d.stride = -24;
  unchanged(src.s, d);
}

// One store as source and destination: the result is as if the source were copied aside.
TEST(Blit, OverlappingCopiesInOneStore) {
  const std::pair<int, int> shifts[] = {{1, 0},   {-1, 0}, {0, 1},  {0, -1}, {3, 2},
                                        {-3, -2}, {5, -1}, {-5, 1}, {13, 0}, {-9, 0}};
  std::mt19937 rng(11);
  for (int32_t depth : kDepths) {
    for (Rop rop : kRops) {
      for (auto [h, v] : shifts) {
        SCOPED_TRACE(testing::Message() << depth << " " << RopName(rop) << " " << h << "," << v);
        Image image(1030, 6, depth, depth == 1 ? 130 : -1);
        FillRandom(image, rng);
        Image want = image;
        ReferenceBlit(image, 2, 1, 1025, 4, want.s, 2 + h, 1 + v, rop);
        pixels::Blit(image.s, 2, 1, 1025, 4, image.s, 2 + h, 1 + v, rop);
        ASSERT_EQ(image.bytes, want.bytes);
      }
    }
  }
}

// Two views of one store: one a row further on (same layout), one at another depth.
TEST(Blit, OverlappingViewsOfOneStore) {
  std::mt19937 rng(12);
  for (Rop rop : kRops) {
    Image image(40, 10, 8);
    FillRandom(image, rng);
    Surface later = image.s;
    later.bits += image.s.stride + 1;
    later.height -= 2;
    Image want = image;
    Surface wantLater = want.s;
    wantLater.bits += want.s.stride + 1;
    wantLater.height -= 2;
    ReferenceBlit(image, 0, 0, 30, 6, wantLater, 0, 0, rop);
    pixels::Blit(image.s, 0, 0, 30, 6, later, 0, 0, rop);
    EXPECT_EQ(image.bytes, want.bytes) << RopName(rop);

    FillRandom(image, rng);
    Surface wide = image.s;
    wide.depth = 32;
    wide.width = 10;
    Image original = image;
    Image expected = image;
    Surface expectedWide = expected.s;
    expectedWide.depth = 32;
    expectedWide.width = 10;
    ReferenceBlit(original, 3, 1, 20, 5, expectedWide, 1, 2, rop);
    pixels::Blit(image.s, 3, 1, 20, 5, wide, 1, 2, rop);
    EXPECT_EQ(image.bytes, expected.bytes) << RopName(rop);
  }
}

// Seeded random copies, fast against generic; all pairs, operations, strides and overlaps.
TEST(Blit, FastPathsMatchTheGenericPath) {
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
  for (int iteration = 0; iteration < 3000; ++iteration) {
    const int32_t from = kDepths[rng() % 5];
    const int32_t to = kDepths[rng() % 5];
    const Rop rop = kRops[rng() % 4];
    const int32_t sw = pick(1, 90), sh = pick(1, 6), dw = pick(1, 90), dh = pick(1, 6);
    const int32_t pad = pick(0, 9);
    const bool sameStore = from == to && rng() % 4 == 0;
    Image src(sw, sh, from, static_cast<int32_t>((int64_t{sw} * from + 7) / 8 + pad));
    Image dst(dw, dh, to, static_cast<int32_t>((int64_t{dw} * to + 7) / 8 + pick(0, 9)));
    FillRandom(src, rng);
    FillRandom(dst, rng);
    const int32_t sx = pick(-10, sw), sy = pick(-2, sh), w = pick(-2, 100), h = pick(-1, 7);
    const int32_t dx = pick(-10, dw), dy = pick(-2, dh);
    SCOPED_TRACE(testing::Message() << "iteration " << iteration);
    if (sameStore) {
      Image other = src;
      pixels::Blit(src.s, sx, sy, w, h, src.s, dx, dy, rop);
      pixels::GenericBlit(other.s, sx, sy, w, h, other.s, dx, dy, rop);
      ASSERT_EQ(src.bytes, other.bytes);
    } else {
      Image other = dst;
      pixels::Blit(src.s, sx, sy, w, h, dst.s, dx, dy, rop);
      pixels::GenericBlit(src.s, sx, sy, w, h, other.s, dx, dy, rop);
      ASSERT_EQ(dst.bytes, other.bytes);
    }
  }
}

}  // namespace
}  // namespace pixels_test
