// LastMayOverlap against the exact rectangle test: searched from the top down as the collision
// pass does, it may stop at partners that are apart, never passes over one that is not, for
// positions anywhere in 32 bits (the wrap of its arithmetic included) and runs of any length.
// LastMayOverlapSame, for runs of one size, stops where LastMayOverlap does.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "engine/rect_scan.h"

namespace {

using blitfield::LastMayOverlap;
using blitfield::LastMayOverlapSame;
using blitfield::SpriteData;

bool NotApart(int64_t ax, int64_t ay, int64_t aw, int64_t ah, int64_t bx, int64_t by, int64_t bw,
              int64_t bh) {
  return !(ax + aw < bx || bx + bw < ax || ay + ah < by || by + bh < ay);
}

// v taken modulo 2^32, as a position near the ends of the range wraps.
int32_t Wrapped(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int64_t Around(std::mt19937& rng, int64_t at, uint32_t spread) {
  return at + static_cast<int64_t>(rng() % (2 * spread + 1)) - spread;
}

TEST(LastMayOverlapTest, NeverPassesOverRectanglesThatAreNotApart) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const int32_t anchors[] = {0, 100, -100, kMin, kMax, kMin + 20, kMax - 20, 32767, -32768};
  std::mt19937 rng(7);
  std::vector<SpriteData> records(80);
  std::vector<const SpriteData*> run(80);
  std::vector<int32_t> size(160);
  for (int round = 0; round < 3000; ++round) {
    const auto count = static_cast<uint32_t>(rng() % 81);
    const int32_t ax = Wrapped(Around(rng, anchors[rng() % 9], 20));
    const int32_t ay = Wrapped(Around(rng, anchors[rng() % 9], 20));
    const auto aw = static_cast<int32_t>(rng() % 40), ah = static_cast<int32_t>(rng() % 40);
    // Every other round the partners share one size.
    const bool one = round % 2 == 1;
    const auto bw = static_cast<int32_t>(1 + rng() % 40), bh = static_cast<int32_t>(1 + rng() % 40);
    std::set<uint32_t> near;
    for (uint32_t t = 0; t < count; ++t) {
      // Near A most of the time, anywhere now and then.
      const bool close = rng() % 4 != 0;
      records[t].x = close ? Wrapped(Around(rng, ax, 60)) : Wrapped(rng());
      records[t].y = close ? Wrapped(Around(rng, ay, 60)) : Wrapped(rng());
      size[2 * t] = one ? bw : static_cast<int32_t>(1 + rng() % 40);
      size[2 * t + 1] = one ? bh : static_cast<int32_t>(1 + rng() % 40);
      run[t] = &records[t];
      if (NotApart(ax, ay, aw, ah, records[t].x, records[t].y, size[2 * t], size[2 * t + 1]))
        near.insert(t);
    }
    std::set<uint32_t> stops;
    uint32_t below = count;
    for (;;) {
      const int64_t at = LastMayOverlap(run.data(), size.data(), below, ax, ay, aw, ah);
      if (one) {
        ASSERT_EQ(LastMayOverlapSame(run.data(), below, ax, ay, aw, ah, bw, bh), at);
      }
      ASSERT_LT(at, int64_t{below});
      if (at < 0) break;
      stops.insert(static_cast<uint32_t>(at));
      below = static_cast<uint32_t>(at);
    }
    for (uint32_t t : near) ASSERT_TRUE(stops.count(t) != 0) << "round " << round << " at " << t;
  }
}

}  // namespace
