// Shift: the content moves within its store; the uncovered columns and rows keep their pixels.
#include <gtest/gtest.h>

#include <climits>

#include "pixel_reference.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

// Each pixel whose target lies inside moves there, read from the content before the shift.
Image ReferenceShift(const Image& image, int64_t dh, int64_t dv) {
  Image out = image;
  const Surface& s = image.s;
  if (dh <= -s.width || dh >= s.width || dv <= -s.height || dv >= s.height) return out;
  for (int64_t y = 0; y < s.height; ++y) {
    for (int64_t x = 0; x < s.width; ++x) {
      const int64_t tx = x + dh, ty = y + dv;
      if (tx >= 0 && ty >= 0 && tx < s.width && ty < s.height) {
        PutRaw(out.s, tx, ty, RawAt(s, x, y));
      }
    }
  }
  return out;
}

TEST(Shift, MovesContentAndLeavesTheUncoveredEdge) {
  const std::pair<int32_t, int32_t> shifts[] = {
      {0, 0},   {64, 0},      {0, -64},     {-320, 0},          {320, 0},    {0, 130},
      {-64, 0}, {0, 64},      {5, -7},      {-319, 1},          {319, -129}, {1, 1},
      {-1, -1}, {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, INT_MIN}, {-3, 129},
  };
  std::mt19937 rng(8);
  for (int32_t depth : kDepths) {
    Image image(320, 130, depth, depth == 1 ? 40 : -1);
    for (auto [dh, dv] : shifts) {
      SCOPED_TRACE(testing::Message() << depth << ": " << dh << "," << dv);
      FillRandom(image, rng);
      const Image want = ReferenceShift(image, dh, dv);
      pixels::Shift(image.s, dh, dv);
      ASSERT_EQ(image.bytes, want.bytes);
    }
  }
}

TEST(Shift, TheDescribedCases) {
  Image image(320, 100, 8);
  auto paint = [&] {
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 320; ++x) PutRaw(image.s, x, y, uint32_t(x + y) % 200);
    }
  };
  paint();
  pixels::Shift(image.s, 64, 0);
  for (int x = 0; x < 320; ++x) {
    // Columns 0..63 as they were; 64..319 show what was at 0..255.
    EXPECT_EQ(RawAt(image.s, x, 10), uint32_t(x < 64 ? x + 10 : x - 64 + 10) % 200) << x;
  }
  paint();
  pixels::Shift(image.s, 0, -64);
  for (int y = 0; y < 100; ++y) {
    // Rows 64 and below move up by 64; the bottom 64 rows stay.
    EXPECT_EQ(RawAt(image.s, 7, y), uint32_t(y < 36 ? y + 64 + 7 : y + 7) % 200) << y;
  }
  paint();
  const std::vector<uint8_t> before = image.bytes;
  pixels::Shift(image.s, -320, 0);
  EXPECT_EQ(image.bytes, before);
  pixels::Shift(Surface{}, 5, 5);
}

}  // namespace
}  // namespace pixels_test
