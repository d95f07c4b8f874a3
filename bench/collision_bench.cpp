// The collision pass's partner scan: MayOverlap over runs of 16 records scattered over the heap
// as a host's instances are, against a record layout packed tight (what the scan would cost if
// positions could be kept in one array). Bytes per partner read: one position pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/rect_scan.h"

namespace {

using blitfield::SpriteData;

struct Records {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  std::vector<const SpriteData*> run;
  std::vector<int32_t> size;
};

// n records, each in a block of `stride` bytes of its own, visited in a shuffled order.
Records MakeRecords(size_t n, size_t stride) {
  Records r;
  std::mt19937 rng(5);
  for (size_t i = 0; i < n; ++i) {
    r.blocks.push_back(std::make_unique<uint8_t[]>(std::max(stride, sizeof(SpriteData))));
    auto* s = reinterpret_cast<SpriteData*>(r.blocks.back().get());
    s->x = static_cast<int32_t>(rng() % 609);
    s->y = static_cast<int32_t>(rng() % 449);
    r.run.push_back(s);
    r.size.push_back(32);
    r.size.push_back(32);
  }
  std::shuffle(r.run.begin(), r.run.end(), rng);
  return r;
}

void BM_MayOverlap(benchmark::State& state) {
  const Records r =
      MakeRecords(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  const auto n = static_cast<uint32_t>(r.run.size());
  for (auto _ : state) {
    uint32_t hits = 0;
    for (uint32_t from = 0; from + 16 <= n; from += 16)
      hits += static_cast<uint32_t>(__builtin_popcount(blitfield::MayOverlap(
          r.run.data() + from, r.size.data() + 2 * from, 16, 300, 200, 32, 32)));
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// 1000 partners (one turn at N = 2000), records 336 bytes apart as the emulator places them,
// and packed to 8 bytes.
BENCHMARK(BM_MayOverlap)->Args({1000, 336})->Args({1000, 8})->Args({100, 336});

}  // namespace
