// MayOverlap against the exact rectangle test: it may pass partners that are apart, never miss
// one that is not, for positions anywhere in 32 bits (the wrap of its arithmetic included) and
// for every run length up to 32.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/rect_scan.h"

namespace {

using blitfield::MayOverlap;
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

TEST(MayOverlapTest, NeverMissesRectanglesThatAreNotApart) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const int32_t anchors[] = {0, 100, -100, kMin, kMax, kMin + 20, kMax - 20, 32767, -32768};
  std::mt19937 rng(7);
  std::vector<SpriteData> records(32);
  std::vector<const SpriteData*> run(32);
  std::vector<int32_t> size(64);
  for (int round = 0; round < 4000; ++round) {
    const auto count = static_cast<uint32_t>(1 + rng() % 32);
    const int32_t ax = Wrapped(Around(rng, anchors[rng() % 9], 20));
    const int32_t ay = Wrapped(Around(rng, anchors[rng() % 9], 20));
    const auto aw = static_cast<int32_t>(rng() % 40), ah = static_cast<int32_t>(rng() % 40);
    for (uint32_t t = 0; t < count; ++t) {
      // Near A most of the time, anywhere now and then.
      const bool near = rng() % 4 != 0;
      records[t].x = near ? Wrapped(Around(rng, ax, 60)) : Wrapped(rng());
      records[t].y = near ? Wrapped(Around(rng, ay, 60)) : Wrapped(rng());
      size[2 * t] = static_cast<int32_t>(1 + rng() % 40);
      size[2 * t + 1] = static_cast<int32_t>(1 + rng() % 40);
      run[t] = &records[t];
    }
    const uint32_t bits = MayOverlap(run.data(), size.data(), count, ax, ay, aw, ah);
    for (uint32_t t = 0; t < count; ++t) {
      const bool near =
          NotApart(ax, ay, aw, ah, records[t].x, records[t].y, size[2 * t], size[2 * t + 1]);
      if (near) {
        ASSERT_NE(bits & (1u << t), 0u) << "round " << round << " partner " << t;
      }
    }
    if (count < 32) {
      ASSERT_EQ(bits >> count, 0u);
    }
  }
}

}  // namespace
