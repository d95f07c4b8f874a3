// Fill: a colour converted into the format over the clipped rectangle, and nothing else.
#include <gtest/gtest.h>

#include <climits>

#include "pixel_reference.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

TEST(Fill, WritesTheConvertedColourInsideTheClippedRectangle) {
  struct Rect {
    int32_t x, y, w, h;
  };
  // INT_MIN with width INT_MAX ends at column -1 and the negative width is empty, so both must
  // leave the image unchanged; the last one is the bottom right pixel.
  const Rect rects[] = {{0, 0, 21, 6},
                        {3, 1, 9, 3},
                        {-4, -2, 10, 4},
                        {15, 4, 50, 50},
                        {7, 0, 1, 6},
                        {0, 0, INT_MAX, INT_MAX},
                        {INT_MIN, 2, INT_MAX, 2},
                        {2, 2, -3, 3},
                        {20, 5, 1, 1}};
  // The 252 grey becomes white at 8 and 16 bits but black at 1 bit, where only exact white sets
  // the bit.
  const Rgb colours[] = {kWhite, Rgb{}, Rgb{252, 252, 252}, Rgb{10, 200, 77}};
  std::mt19937 rng(4);
  for (int32_t depth : kDepths) {
    for (const Rgb& colour : colours) {
      for (const Rect& r : rects) {
        SCOPED_TRACE(testing::Message()
                     << depth << " rect " << r.x << "," << r.y << " " << r.w << "x" << r.h);
        // Three spare bytes per row, filled at random, let the final comparison catch writes past
        // column 20.
        Image image(21, 6, depth, static_cast<int32_t>((21 * depth + 7) / 8 + 3));
        FillRandom(image, rng);
        Image want = image;
        // The ends are summed in 64 bits so they cannot wrap, and an end before the start runs no
        // iterations.
        for (int64_t y = std::max(0, r.y); y < std::min<int64_t>(6, int64_t{r.y} + r.h); ++y) {
          for (int64_t x = std::max(0, r.x); x < std::min<int64_t>(21, int64_t{r.x} + r.w); ++x) {
            PutRaw(want.s, x, y, FromColour(colour, depth));
          }
        }
        pixels::Fill(image.s, r.x, r.y, r.w, r.h, colour);
        ASSERT_EQ(image.bytes, want.bytes);
      }
    }
  }
  // There is no store to compare here; the call only has to return.
  pixels::Fill(Surface{}, 0, 0, 5, 5, kWhite);
}

}  // namespace
}  // namespace pixels_test
