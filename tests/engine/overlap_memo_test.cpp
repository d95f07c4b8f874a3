// OverlapMemo: every offset at which two images' rectangles meet has a cell of its own, per
// ordered pair; a new sprite count forgets every answer; images above the largest side are not
// kept.
#include "engine/overlap_memo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "gfx/offscreen_image.h"

namespace {

using blitfield::OffscreenImage;
using blitfield::OverlapMemo;

std::pair<const uint64_t*, int> Where(const OverlapMemo::Cell& c) {
  return {c.word, __builtin_ctzll(c.bit)};
}

TEST(OverlapMemoTest, EveryOffsetOfEveryPairHasItsOwnCell) {
  OffscreenImage a(3, 2, 8), b(2, 5, 8), big(64, 64, 8);
  OverlapMemo memo;
  memo.Sync(1);
  std::set<std::pair<const uint64_t*, int>> seen;
  size_t cells = 0;
  const std::pair<const OffscreenImage*, const OffscreenImage*> pairs[] = {
      {&a, &b}, {&b, &a}, {&a, &a}, {&big, &a}, {&big, &big}};
  for (const auto& [p, q] : pairs) {
    // b at (dx, dy) from a meets it with a non-empty intersection.
    for (int64_t dy = 1 - q->height; dy < p->height; ++dy) {
      for (int64_t dx = 1 - q->width; dx < p->width; ++dx) {
        const OverlapMemo::Cell c = memo.Find(p, q, dx, dy);
        ASSERT_NE(c.word, nullptr);
        ASSERT_EQ(*c.word & (c.bit | c.bit << 32), 0u) << "a new pair starts unknown";
        seen.insert(Where(c));
        ++cells;
      }
    }
  }
  EXPECT_EQ(seen.size(), cells);
}

TEST(OverlapMemoTest, ANewCountForgetsAndTheLargestSideBounds) {
  OffscreenImage a(8, 8, 8), b(8, 8, 8), wide(65, 8, 8), tall(8, 65, 8);
  OverlapMemo memo;
  memo.Sync(7);
  OverlapMemo::Cell c = memo.Find(&a, &b, 2, -3);
  ASSERT_NE(c.word, nullptr);
  *c.word |= c.bit << 32 | c.bit;
  memo.Sync(7);
  c = memo.Find(&a, &b, 2, -3);
  ASSERT_NE(c.word, nullptr);
  EXPECT_NE(*c.word & c.bit << 32, 0u) << "the same count keeps the answer";
  memo.Sync(8);
  c = memo.Find(&a, &b, 2, -3);
  ASSERT_NE(c.word, nullptr);
  EXPECT_EQ(*c.word & (c.bit | c.bit << 32), 0u);
  EXPECT_EQ(memo.Find(&wide, &a, 0, 0).word, nullptr);
  EXPECT_EQ(memo.Find(&a, &tall, 0, 0).word, nullptr);
}

TEST(OverlapMemoTest, PairsBeyondTheSlotsAreNotKept) {
  OffscreenImage images[7] = {{1, 1, 8}, {2, 1, 8}, {3, 1, 8}, {4, 1, 8},
                              {5, 1, 8}, {6, 1, 8}, {7, 1, 8}};
  OverlapMemo memo;
  memo.Sync(1);
  int kept = 0;
  for (const OffscreenImage& p : images) {
    for (const OffscreenImage& q : images) kept += memo.Find(&p, &q, 0, 0).word != nullptr;
  }
  EXPECT_EQ(kept, OverlapMemo::kSlots);
  // The pairs taken keep their slots.
  EXPECT_NE(memo.Find(&images[0], &images[0], 0, 0).word, nullptr);
}

}  // namespace
