// The collision pass's partner scan: one turn's search from the top down with LastMayOverlap (and
// LastMayOverlapSame, for partners of one size), over records scattered over the heap as a
// host's instances are, and over records in blocks of their own size side by side. Each partner
// costs one read of its position pair.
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

// Every stop of one turn's search from the top down, over records made for the case's range.
template <typename Search>
void SearchTurn(benchmark::State& state, Search search) {
  const Records r =
      MakeRecords(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  const auto n = static_cast<uint32_t>(r.run.size());
  for (auto _ : state) {
    uint32_t stops = 0;
    for (int64_t below = n; (below = search(r, static_cast<uint32_t>(below))) >= 0;) ++stops;
    benchmark::DoNotOptimize(stops);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_LastMayOverlap(benchmark::State& state) {
  SearchTurn(state, [](const Records& r, uint32_t below) {
    return blitfield::LastMayOverlap(r.run.data(), r.size.data(), below, 300, 200, 32, 32);
  });
}
// 1000 partners (one turn at N = 2000) with records 368 bytes apart, as the emulator places
// them, and side by side; 100 partners.
BENCHMARK(BM_LastMayOverlap)->Args({1000, 368})->Args({1000, 0})->Args({100, 368});

// The same search over partners of one size, as the workload's are.
void BM_LastMayOverlapSame(benchmark::State& state) {
  SearchTurn(state, [](const Records& r, uint32_t below) {
    return blitfield::LastMayOverlapSame(r.run.data(), below, 300, 200, 32, 32, 32, 32);
  });
}
BENCHMARK(BM_LastMayOverlapSame)->Args({1000, 368})->Args({1000, 0})->Args({100, 368});

}  // namespace
