// The checks every copy makes first: which surfaces are usable, and the clipping of a copy at
// the ends of the int range.
#include "pixels/copy_rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(CopyRect, UsableOnlyForTheFiveDepths) {
  uint8_t store[64] = {};
  for (int32_t d :
       {INT_MIN, -32, -8, -1, 0, 2, 4, 7, 9, 15, 17, 23, 25, 31, 33, 40, 64, 96, INT_MAX}) {
    SCOPED_TRACE(d);
    // Sixteen bytes hold one pixel of up to 128 bits, so even at 64 and 96 the row is long enough
    // and the depth alone has to cause the refusal.
    EXPECT_FALSE(pixels::IsUsable(pixels::Surface{store, 1, 1, 16, d}));
  }
  for (int32_t d : {1, 8, 16, 24, 32}) {
    SCOPED_TRACE(d);
    // Eight bytes are exactly two pixels at 32 bits, so this surface is valid at all five depths
    // and the next three lines each spoil one field of it.
    EXPECT_TRUE(pixels::IsUsable(pixels::Surface{store, 2, 2, 8, d}));
    EXPECT_FALSE(pixels::IsUsable(pixels::Surface{nullptr, 2, 2, 8, d}));
    EXPECT_FALSE(pixels::IsUsable(pixels::Surface{store, 0, 2, 8, d}));
    EXPECT_FALSE(pixels::IsUsable(pixels::Surface{store, 2, -1, 8, d}));
    // Rows one byte shorter than the width needs.
    const int32_t row = static_cast<int32_t>(pixels::RowBytes(5, d));
    EXPECT_TRUE(pixels::IsUsable(pixels::Surface{store, 5, 1, row, d}));
    EXPECT_FALSE(pixels::IsUsable(pixels::Surface{store, 5, 1, row - 1, d}));
  }
}

TEST(CopyRect, ClipsAtTheEndsOfTheIntRange) {
  struct Case {
    int64_t sx, w, dx;  // one axis; source extent 10, destination extent 20
    bool any;
    int64_t outSx, outDx, outW;
  };
  // Pixels cut off at the start move both positions: -3, 10, 5 loses three columns, so the source
  // starts at 0, the destination at 8, and 7 remain. In 2, 10, -5 the destination cuts five, then
  // the source ends at 10, leaving 3. INT_MIN with INT_MAX ends at -1, just short of column 0.
  const Case cases[] = {
      {0, 10, 0, true, 0, 0, 10},
      {-3, 10, 5, true, 0, 8, 7},
      {2, 10, -5, true, 7, 0, 3},
      {0, 10, 15, true, 0, 15, 5},
      {0, 0, 0, false, 0, 0, 0},
      {0, -5, 0, false, 0, 0, 0},
      {INT_MIN, INT_MAX, 0, false, 0, 0, 0},
      {0, INT_MAX, INT_MIN, false, 0, 0, 0},
      {0, INT_MAX, INT_MAX, false, 0, 0, 0},
      {INT_MAX, 10, 0, false, 0, 0, 0},
      {-5, INT_MAX, -5, true, 0, 0, 10},
      {0, 10, 20, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " " << c.w << " " << c.dx);
    // No expected result is -1, so an output that ClipAxis leaves unset on success fails the
    // comparison.
    int64_t sx = -1;
    int64_t dx = -1;
    int64_t w = -1;
    ASSERT_EQ(c.any, pixels::ClipAxis(c.sx, c.w, 10, c.dx, 20, &sx, &dx, &w));
    // With nothing left only the return value counts; the zeros in those rows are never compared.
    if (!c.any) continue;
    EXPECT_EQ(c.outSx, sx);
    EXPECT_EQ(c.outDx, dx);
    EXPECT_EQ(c.outW, w);
  }
}

// The clip of 32-bit values against the 64-bit one, each axis over the ends of the int range
// and the edges of the extents, the other axis inside both.
TEST(CopyRect, ClipOf32BitValuesIsThe64BitClip) {
  const int32_t at[] = {INT_MIN, -5, -1, 0, 1, 5, 9, 10, 11, INT_MAX};
  const int32_t extents[] = {INT_MIN, -1, 0, 1, 10, INT_MAX};
  const auto same = [](const pixels::CopyRect& a, const pixels::CopyRect& b) {
    return a.sx == b.sx && a.sy == b.sy && a.dx == b.dx && a.dy == b.dy && a.w == b.w && a.h == b.h;
  };
  for (const bool across : {true, false}) {
    for (int32_t from : at) {
      for (int32_t size : at) {
        for (int32_t to : at) {
          for (int32_t srcE : extents) {
            for (int32_t dstE : extents) {
              // Even slots hold the axis under test, odd slots one that needs no clipping: 2 + 3
              // and 4 + 3 both stay within 8.
              const int32_t v[10] = {srcE, 8, from, 2, size, 3, dstE, 8, to, 4};
              int32_t a[10];
              // Swapping each pair of slots puts the tested values on the vertical axis: a[2]
              // takes the 2 from v[3], and a[3] takes from.
              for (int k = 0; k < 10; ++k) a[k] = across ? v[k] : v[k % 2 == 0 ? k + 1 : k - 1];
              pixels::CopyRect narrow, wide;
              const bool got = pixels::ClipCopy(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                                a[8], a[9], &narrow);
              // The values are the same; only the argument type differs, which selects the 64-bit
              // clip.
              const bool want = pixels::ClipCopy(
                  int64_t{a[0]}, int64_t{a[1]}, int64_t{a[2]}, int64_t{a[3]}, int64_t{a[4]},
                  int64_t{a[5]}, int64_t{a[6]}, int64_t{a[7]}, int64_t{a[8]}, int64_t{a[9]}, &wide);
              ASSERT_EQ(want, got) << from << " " << size << " " << to << " " << srcE << " " << dstE
                                   << " " << across;
              if (want) {
                ASSERT_TRUE(same(wide, narrow)) << from << " " << size << " " << to;
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
