// The pixel kernels behind one frame of the sprite workload, each in the form the engine calls
// it: the whole view copied to the 32-bit window (from depths 8 and 16, and from depth 24, which is
// what a field of Depth 32 composes in), a workload sprite drawn through its mask (8 onto 8, 16
// onto 16, 32 onto 24), a sprite's place restored from the tile buffer, the 1-pixel shift of a
// scroll, and the mask test of the collision pass at random offsets. One number per kernel: time
// per call; the *Cached, *Widths and *AtEdges cases keep the stores in the first-level cache, so
// they show the routines' own cost (and their narrow paths), and BM_ScreenCopyMemcpy is the floor
// of BM_ScreenCopy.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "pixels/mask_runs.h"
#include "pixels/pixels.h"

namespace {

// A DIB-layout store at the given depth (1 takes 64-bit mask rows, as images keep them).
struct Store {
  std::vector<uint8_t> bytes;
  pixels::Surface s;
  Store(int32_t width, int32_t height, int32_t depth) {
    const int64_t stride =
        depth == 1 ? (int64_t{width} + 63) / 64 * 8 : pixels::DibStride(width, depth);
    bytes.assign(static_cast<size_t>(stride * height) + 64, 0);
    s = pixels::Surface{bytes.data(), width, height, static_cast<int32_t>(stride), depth};
  }
};

pixels::Rgb Cube(int r, int g, int b) {
  return pixels::Rgb{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
}

// The workload's backdrop tile pattern, repeated.
void PaintTiles(const pixels::Surface& s) {
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      const int tx = x % 64, ty = y % 64;
      pixels::WriteColour(s, x, y,
                          Cube((tx * 6) >> 6, (ty * 6) >> 6, ((tx >> 3) ^ (ty >> 3)) & 1 ? 4 : 1));
    }
  }
}

// Workload picture k: a disc of diameter 32, 28, 24 or 20 in a white (transparent) square.
struct Sprite {
  Store image;
  Store mask;
  Sprite(int k, int32_t depth) : image(32, 32, depth), mask(32, 32, 1) {
    const int d = 32 - 4 * k;
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        const int dx = 2 * x - 31, dy = 2 * y - 31;
        pixels::WriteColour(image.s, x, y,
                            dx * dx + dy * dy > d * d ? Cube(5, 5, 5) : Cube(5, 1, 1));
      }
    }
    pixels::BuildMask(image.s, mask.s);
  }
};

// Positions spread over the view, the same for every run.
std::vector<std::array<int32_t, 2>> Places(int count) {
  std::mt19937 rng(7);
  std::vector<std::array<int32_t, 2>> places(static_cast<size_t>(count));
  for (auto& p : places) p = {static_cast<int32_t>(rng() % 609), static_cast<int32_t>(rng() % 449)};
  return places;
}

void BM_ScreenCopy(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store frame(640, 480, depth);
  Store window(640, 480, 32);
  PaintTiles(frame.s);
  for (auto _ : state) {
    pixels::Blit(frame.s, 0, 0, 640, 480, window.s, 0, 0, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 4);
}
BENCHMARK(BM_ScreenCopy)->Arg(8)->Arg(16)->Arg(24);

// The floor for BM_ScreenCopy: the window's bytes moved by memcpy.
void BM_ScreenCopyMemcpy(benchmark::State& state) {
  Store from(640, 480, 32);
  Store window(640, 480, 32);
  const size_t bytes = static_cast<size_t>(window.s.stride) * 480;
  for (auto _ : state) {
    std::memcpy(window.s.bits, from.s.bits, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 4);
}
BENCHMARK(BM_ScreenCopyMemcpy);

// A cell of 128 x 128 of the view, as a dirty cell goes.
void BM_ScreenCopyCell(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store frame(640, 480, depth);
  Store window(640, 480, 32);
  PaintTiles(frame.s);
  for (auto _ : state) {
    pixels::Blit(frame.s, 256, 128, 128, 128, window.s, 256, 128, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScreenCopyCell)->Arg(8)->Arg(16)->Arg(24);

// Range: source depth, destination depth.
void BM_SpriteMasked(benchmark::State& state) {
  const auto from = static_cast<int32_t>(state.range(0));
  const auto to = static_cast<int32_t>(state.range(1));
  const Sprite sprite(0, from);
  Store frame(640, 480, to);
  PaintTiles(frame.s);
  const auto places = Places(256);
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = places[i++ & 255];
    pixels::BlitMasked(sprite.image.s, sprite.mask.s, 0, 0, 32, 32, frame.s, p[0], p[1]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpriteMasked)
    ->Args({8, 8})
    ->Args({16, 16})
    ->Args({32, 24})
    ->Args({24, 24})
    ->Args({32, 32});

// The same into a 96 x 96 frame that stays in the first-level cache: the kernel's own cost.
void BM_SpriteMaskedCached(benchmark::State& state) {
  const auto from = static_cast<int32_t>(state.range(0));
  const auto to = static_cast<int32_t>(state.range(1));
  const Sprite sprite(0, from);
  Store frame(96, 96, to);
  PaintTiles(frame.s);
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t at = (i++ & 63);
    pixels::BlitMasked(sprite.image.s, sprite.mask.s, 0, 0, 32, 32, frame.s, at, at / 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpriteMaskedCached)->Args({8, 8})->Args({32, 24})->Args({24, 24})->Args({32, 32});

// The sprite copies of BM_SpriteMasked and BM_SpriteMaskedCached through the sprite's opaque
// runs, as the engine copies its images. Range: depth of sprite and frame; second: 1 for the
// cached frame.
void BM_SpriteMaskedRuns(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  const bool cached = state.range(1) != 0;
  const Sprite sprite(0, depth);
  const pixels::MaskRuns runs = pixels::MaskRuns::Make(sprite.image.s, sprite.mask.s);
  Store frame(cached ? 96 : 640, cached ? 96 : 480, depth);
  PaintTiles(frame.s);
  const auto places = Places(256);
  size_t i = 0;
  for (auto _ : state) {
    const int32_t at = static_cast<int32_t>(i & 63);
    const auto& p = places[i++ & 255];
    pixels::BlitMaskedRuns(sprite.image.s, sprite.mask.s, &runs, 0, 0, 32, 32, frame.s,
                           cached ? at : p[0], cached ? at / 2 : p[1]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpriteMaskedRuns)->Args({24, 0})->Args({24, 1});

// Range: depth of both buffers. The tile buffer of a 640 x 480 view is 768 x 640.
void BM_RestorePlace(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store tiles(768, 640, depth);
  Store frame(640, 480, depth);
  PaintTiles(tiles.s);
  const auto places = Places(256);
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = places[i++ & 255];
    pixels::Blit(tiles.s, p[0] + 64, p[1] + 64, 32, 32, frame.s, p[0], p[1], pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RestorePlace)->Arg(8)->Arg(16)->Arg(24);

// The same between two 96 x 96 stores that stay in the first-level cache: the copy's own cost.
void BM_RestorePlaceCached(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store tiles(96, 96, depth);
  Store frame(96, 96, depth);
  PaintTiles(tiles.s);
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t at = (i++ & 63);
    pixels::Blit(tiles.s, 63 - at, at / 2, 32, 32, frame.s, at, 31 - at / 2, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RestorePlaceCached)->Arg(8)->Arg(24);

// Restores of every width from 1 to 64 pixels in turn (the row copy's width classes), in the
// first-level cache.
void BM_RestoreWidths(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store tiles(160, 96, depth);
  Store frame(160, 96, depth);
  PaintTiles(tiles.s);
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t w = 1 + (i++ & 63);
    pixels::Blit(tiles.s, 3, 5, w, 32, frame.s, 64 - w, 7, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RestoreWidths)->Arg(8)->Arg(24);

// A sprite cut by the frame's left and right edges, 1 to 31 pixels of it inside: the narrow
// paths of the masked copy. Range: source depth, destination depth.
void BM_SpriteMaskedAtEdges(benchmark::State& state) {
  const auto from = static_cast<int32_t>(state.range(0));
  const auto to = static_cast<int32_t>(state.range(1));
  const Sprite sprite(0, from);
  Store frame(96, 96, to);
  PaintTiles(frame.s);
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t k = i++ & 63, inside = 1 + (k & 31);
    const int32_t x = k < 32 ? inside - 32 : 96 - inside;
    pixels::BlitMasked(sprite.image.s, sprite.mask.s, 0, 0, 32, 32, frame.s, x, 20);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpriteMaskedAtEdges)->Args({8, 8})->Args({32, 24});

// The frame buffer moved one pixel left in place, as Scroll(1, 0) does.
void BM_ShiftOnePixel(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store frame(640, 480, depth);
  PaintTiles(frame.s);
  for (auto _ : state) {
    pixels::Shift(frame.s, -1, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * frame.s.stride * 480);
}
BENCHMARK(BM_ShiftOnePixel)->Arg(8)->Arg(24);

// TestPair's pixel test: two workload masks overlapping at random offsets within a sprite size,
// the window being the overlap of the two rectangles.
void BM_AnyOpaqueRandomOffsets(benchmark::State& state) {
  const Sprite a(0, 8), b(3, 8);
  std::mt19937 rng(11);
  std::vector<std::array<int32_t, 2>> offsets(1024);
  for (auto& o : offsets) {
    o = {static_cast<int32_t>(rng() % 63) - 31, static_cast<int32_t>(rng() % 63) - 31};
  }
  size_t i = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    const auto& o = offsets[i++ & 1023];
    const int32_t dx = o[0], dy = o[1];  // b's position relative to a
    const int32_t x0 = dx > 0 ? dx : 0, y0 = dy > 0 ? dy : 0;
    const int32_t w = 32 - (dx > 0 ? dx : -dx), h = 32 - (dy > 0 ? dy : -dy);
    hits += pixels::AnyOpaqueInBoth(&a.mask.s, x0, y0, &b.mask.s, x0 - dx, y0 - dy, w, h);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_AnyOpaqueRandomOffsets);

}  // namespace
