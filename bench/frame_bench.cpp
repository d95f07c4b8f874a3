// Whole frames of the engine through the host emulator, one number each: Update on a 640 x 480
// field of N workload sprites (32 x 32 discs over a tiled backdrop, priorities in list order)
// when nothing moves, when every sprite moves, when one or k sprites move among still ones, and the
// collision pass alone (a field with a Collision handler, minus the same frame without one is
// left to the reader: both are here) with sprites apart and crowded.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/zunohost.h"

#ifndef BLITFIELD_PLUGIN_PATH
#error "BLITFIELD_PLUGIN_PATH must name the plug-in library"
#endif

namespace {

using zuno::Ref;
using zuno::Rgb;

Rgb Cube(int r, int g, int b) {
  return Rgb{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
}

// A field of n sprites at LCG positions (spread over `span` x `span`), with or without a
// Collision handler, already composed once.
class Field {
 public:
  Field(int n, int32_t depth, bool collisions, int32_t span) {
    zuno::Options options;
    options.logCalls = false;
    host_ = std::make_unique<zuno::Host>(BLITFIELD_PLUGIN_PATH, options);
    zuno::Window& w = host_->OpenWindow(640, 480);
    field_ = host_->AddControl(w, "Blitfield", 0, 0, 640, 480);
    const Ref tile = host_->MakePicture(64, 64, 32, [](int32_t x, int32_t y) {
      return Cube((x * 6) >> 6, (y * 6) >> 6, ((x >> 3) ^ (y >> 3)) & 1 ? 4 : 1);
    });
    host_->Set(field_, "Depth", depth);
    host_->Set(field_, "Backdrop", tile);
    if (collisions) host_->OnEvent(field_, "Collision", [this](Ref, Ref, Ref) { ++pairs_; });
    host_->Show(w);
    std::array<Ref, 4> pictures{};
    for (int k = 0; k < 4; ++k) {
      const int d = 32 - 4 * k;
      pictures[static_cast<size_t>(k)] = host_->MakePicture(32, 32, 32, [d](int32_t x, int32_t y) {
        const int dx = 2 * x - 31, dy = 2 * y - 31;
        return dx * dx + dy * dy > d * d ? Cube(5, 5, 5) : Cube(5, 1, 1);
      });
    }
    uint32_t lcg = 12345;
    auto rnd = [&lcg](uint32_t m) {
      lcg = lcg * 1664525u + 1013904223u;
      return static_cast<int32_t>((lcg >> 16) % m);
    };
    const zuno::ClassInfo* sprite = host_->Declarations("Sprite");
    size_t xAt = 0, yAt = 0;
    for (const zuno::PropertyInfo& p : sprite->properties) {
      if (p.name == "X") xAt = p.param;
      if (p.name == "Y") yAt = p.param;
    }
    for (int i = 0; i < n; ++i) {
      const int32_t x = rnd(static_cast<uint32_t>(span)), y = rnd(static_cast<uint32_t>(span));
      const Ref s = host_->Call(field_, "NewSprite", {pictures[i % 4], x, y}).ref;
      host_->Set(s, "Group", static_cast<int32_t>(i % 2 + 1));
      uint8_t* record = host_->RecordOf(s);
      xs_.push_back(reinterpret_cast<int32_t*>(record + xAt));
      ys_.push_back(reinterpret_cast<int32_t*>(record + yAt));
    }
    Update();
  }

  void Update() { host_->Call(field_, "Update"); }
  // Moves sprite i by dx (the host writes X straight into the record).
  void Move(size_t i, int32_t dx) { *xs_[i] += dx; }
  size_t count() const { return xs_.size(); }
  int64_t pairs() const { return pairs_; }

 private:
  std::unique_ptr<zuno::Host> host_;
  Ref field_ = nullptr;
  std::vector<int32_t*> xs_, ys_;
  int64_t pairs_ = 0;
};

// Range: N, depth.
void BM_FrameIdle(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)), static_cast<int32_t>(state.range(1)), false, 449);
  for (auto _ : state) f.Update();
}
BENCHMARK(BM_FrameIdle)->Args({100, 8})->Args({2000, 8});

void BM_FrameAllMove(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)), static_cast<int32_t>(state.range(1)), false, 449);
  int32_t step = 1;
  for (auto _ : state) {
    for (size_t i = 0; i < f.count(); ++i) f.Move(i, step);
    f.Update();
    step = -step;
  }
}
BENCHMARK(BM_FrameAllMove)->Args({100, 8})->Args({2000, 8})->Args({100, 32})->Args({2000, 32});

// One sprite moves among still ones: the cascade and the uncovering look up neighbours.
void BM_FrameOneMoves(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)), static_cast<int32_t>(state.range(1)), false, 449);
  int32_t step = 1;
  size_t i = 0;
  for (auto _ : state) {
    f.Move(i, step);
    f.Update();
    step = -step;
    i = (i + 7) % f.count();
  }
}
BENCHMARK(BM_FrameOneMoves)->Args({2000, 8});

// k sprites move among N still ones, the movers spaced evenly through the list and taking
// turns: a frame should cost what the movers and their cascade touch, not a multiple of N.
// Crowded: the positions over 449 x 449 (the view); spread: over 4096 x 4096, few on the view
// and few overlapping. Range: k, span of the positions (N = 2000, depth 8).
void BM_FrameFewMove(benchmark::State& state) {
  const size_t k = static_cast<size_t>(state.range(0));
  Field f(2000, 8, false, static_cast<int32_t>(state.range(1)));
  const size_t stride = f.count() / k;
  int32_t step = 1;
  size_t first = 0;
  for (auto _ : state) {
    for (size_t j = 0; j < k; ++j) f.Move((first + j * stride) % f.count(), step);
    f.Update();
    step = -step;
    first = (first + 7) % f.count();
  }
  state.counters["k"] = static_cast<double>(k);
}
BENCHMARK(BM_FrameFewMove)
    ->Args({1, 449})
    ->Args({10, 449})
    ->Args({100, 449})
    ->Args({1, 4096})
    ->Args({10, 4096})
    ->Args({100, 4096});

// The collision pass on still sprites (each frame composes nothing new): far apart, so that
// no handler runs, and crowded as in the workload. Range: N, span of the positions.
void BM_CollisionPass(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)), 8, true, static_cast<int32_t>(state.range(1)));
  const int64_t before = f.pairs();
  for (auto _ : state) f.Update();
  state.counters["pairs_per_frame"] =
      static_cast<double>(f.pairs() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollisionPass)->Args({2000, 30000})->Args({500, 449})->Args({2000, 449});

}  // namespace
