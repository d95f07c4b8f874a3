// SpriteGrid against a full scan: every indexed rectangle that the overlap test pairs with a
// query rectangle is answered (once by Query, at least once by ForEach), whatever the sizes,
// places and gaps, rectangles of no or negative width included; absent rectangles never are;
// ForEach forgets what its drop test holds for. GrowingGrid against a full scan as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "engine/sprite_grid.h"

namespace {

using blitfield::SpriteGrid;
using blitfield::WorldRect;

// Mostly small rectangles in a few heaps, some wide ones, some empty, some far out.
std::vector<WorldRect> Boxes(std::mt19937& rng, uint32_t n) {
  std::vector<WorldRect> boxes(n);
  for (WorldRect& b : boxes) {
    const int kind = static_cast<int>(rng() % 20);
    const int64_t x = kind == 0 ? int64_t{INT32_MIN} + rng() % 100 : int64_t(rng() % 600) - 100;
    const int64_t y = kind == 1 ? int64_t{INT32_MAX} - rng() % 100 : int64_t(rng() % 400) - 50;
    int64_t w = 1 + rng() % 40, h = 1 + rng() % 40;
    if (kind == 2) w = 500 + rng() % 3000;     // wider than many cells
    if (kind == 3) h = 0;                      // no height: pairs with what lies across it
    if (kind == 4) w = -(int64_t(rng() % 5));  // no or negative width
    b = WorldRect{x, y, x + w, y + h};
  }
  return boxes;
}

TEST(SpriteGrid, AnswersEveryOverlapLikeAFullScan) {
  for (uint32_t n : {0u, 1u, 3u, 64u, 500u}) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << n << " boxes, seed " << seed);
      std::mt19937 rng(seed + n);
      const std::vector<WorldRect> boxes = Boxes(rng, n);
      std::vector<uint8_t> present(n);
      for (uint8_t& p : present) p = rng() % 5 != 0;
      SpriteGrid grid;
      EXPECT_TRUE(grid.Build(boxes.data(), present.data(), n));
      std::vector<uint32_t> out(n + 1);
      for (const WorldRect& q : Boxes(rng, 60)) {
        const uint32_t limit = n == 0 ? 0 : static_cast<uint32_t>(rng() % (n + 1));
        const uint32_t got = grid.Query(q, limit, out.data());
        const std::set<uint32_t> answered(out.begin(), out.begin() + got);
        ASSERT_EQ(answered.size(), got) << "an index answered twice";
        for (uint32_t k = 0; k < n; ++k) {
          const bool overlaps = present[k] != 0 && k < limit && Overlap(boxes[k], q);
          if (overlaps) {
            ASSERT_TRUE(answered.count(k)) << "missed " << k;
          }
        }
        for (uint32_t k : answered) ASSERT_TRUE(present[k] != 0 && k < limit) << "answered " << k;
      }
    }
  }
}

TEST(SpriteGrid, ForEachForgetsWhatItDrops) {
  std::mt19937 rng(5);
  const uint32_t n = 300;
  const std::vector<WorldRect> boxes = Boxes(rng, n);
  const std::vector<uint8_t> present(n, 1);
  SpriteGrid grid;
  ASSERT_TRUE(grid.Build(boxes.data(), present.data(), n));
  std::vector<uint8_t> done(n, 0);
  std::vector<int> visits(n, 0);
  const std::vector<WorldRect> queries = Boxes(rng, 80);
  for (const WorldRect& q : queries) {
    std::set<uint32_t> seen;
    grid.ForEach(
        q, [&](uint32_t k) { return done[k] != 0; },
        [&](uint32_t k) {
          EXPECT_EQ(done[k], 0);
          seen.insert(k);
          ++visits[k];
        });
    for (uint32_t k = 0; k < n; ++k) {
      if (done[k] == 0 && Overlap(boxes[k], q)) {
        EXPECT_TRUE(seen.count(k)) << "missed " << k;
      }
    }
    for (uint32_t k : seen) done[k] = rng() % 2;  // some are finished with
  }
  // A rebuild brings everything back.
  ASSERT_TRUE(grid.Build(boxes.data(), present.data(), n));
  std::set<uint32_t> all;
  grid.ForEach(
      WorldRect{INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4, INT64_MAX / 4},
      [](uint32_t) { return false; }, [&](uint32_t k) { all.insert(k); });
  EXPECT_EQ(all.size(), n);
}

// GrowingGrid: after every Add, Any finds an overlap exactly when a full scan of the added
// rectangles does, whether the grid's area covers them, lies inside them or far from them, and
// with a cell side given too small, too large or negative; a Reset forgets everything.
TEST(GrowingGrid, AnyFindsAnOverlapLikeAFullScan) {
  const WorldRect areas[] = {{-100, -50, 500, 350},
                             {100, 100, 140, 120},
                             {5000, 0, 5640, 480},
                             {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                             {0, 0, 0, 0}};
  blitfield::GrowingGrid grid;
  uint32_t seed = 1;
  for (const WorldRect& area : areas) {
    for (int64_t side : {int64_t{-7}, int64_t{1}, int64_t{24}, int64_t{1} << 40}) {
      SCOPED_TRACE(testing::Message()
                   << "area " << area.left << "," << area.top << " side " << side);
      std::mt19937 rng(++seed);
      const std::vector<WorldRect> boxes = Boxes(rng, 200);
      const std::vector<WorldRect> queries = Boxes(rng, 40);
      ASSERT_TRUE(grid.Reset(area, side, 200));
      for (uint32_t k = 0; k < boxes.size(); ++k) {
        grid.Add(k, boxes[k]);
        if (k % 7 != 0) continue;
        for (const WorldRect& q : queries) {
          bool scan = false;
          for (uint32_t j = 0; j <= k; ++j) scan = scan || Overlap(boxes[j], q);
          const bool got = grid.Any(q, [&](uint32_t j) {
            EXPECT_LE(j, k) << "answered one not added";
            return Overlap(boxes[j], q);
          });
          ASSERT_EQ(got, scan) << "after " << k + 1 << " added";
        }
      }
    }
  }
  ASSERT_TRUE(grid.Reset(areas[0], 8, 1));
  EXPECT_FALSE(grid.Any(areas[0], [](uint32_t) { return true; }));
}

}  // namespace
