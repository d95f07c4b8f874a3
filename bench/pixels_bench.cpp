// The pixel library's hot copies, each beside a memcpy of the same bytes: a 32 x 32 sprite
// through its mask (depths 8 and 24), a 640 x 480 plain copy (8 and 32), and an 8-bit 128 x 128
// cell converted to 32 bits. bytes_per_second compares each with its memcpy.
//
// Each store starts at its own offset within a page. Stores that share the offset (as
// page-aligned allocations copied at the same coordinates do) put some C libraries' memcpy on a
// path that runs at a tenth of its speed on some processors; the *_PageAligned pair shows it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixels/pixels.h"

namespace {

// A DIB-layout store whose first byte lies `pageOffset` bytes into a page.
struct Store {
  std::vector<uint8_t> bytes;
  pixels::Surface s;
  size_t size = 0;
  Store(int32_t width, int32_t height, int32_t depth, size_t pageOffset = NextOffset()) {
    const auto stride = static_cast<int32_t>(pixels::DibStride(width, depth));
    size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    bytes.assign(size + 8192, 0);
    const auto base = reinterpret_cast<uintptr_t>(bytes.data());
    uint8_t* first = bytes.data() + ((4096 - base % 4096) % 4096) + pageOffset;
    s = pixels::Surface{first, width, height, stride, depth};
  }
  static size_t NextOffset() {
    static size_t next = 0;
    next = (next + 576) % 4096;
    return next;
  }
};

void Scribble(Store& store, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < store.s.height; ++y) {
    for (int32_t x = 0; x < store.s.width; ++x) {
      pixels::WriteColour(store.s, x, y,
                          pixels::Rgb{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
    }
  }
}

// A sprite with a white (transparent) disc border, masked as images are.
struct Sprite {
  Store image;
  Store mask;
  explicit Sprite(int32_t depth) : image(32, 32, depth), mask(32, 32, 1) {
    Scribble(image, 1);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int dx = x - 16, dy = y - 16;
        if (dx * dx + dy * dy > 15 * 15) pixels::WriteColour(image.s, x, y, {255, 255, 255});
      }
    }
    pixels::BuildMask(image.s, mask.s);
  }
};

void SetBytes(benchmark::State& state, int64_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_MaskedSprite(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Sprite sprite(depth);
  Store frame(640, 480, depth);
  Scribble(frame, 2);
  for (auto _ : state) {
    pixels::BlitMasked(sprite.image.s, sprite.mask.s, 0, 0, 32, 32, frame.s, 301, 203);
    benchmark::ClobberMemory();
  }
  SetBytes(state, 32 * 32 * depth / 8);
}
BENCHMARK(BM_MaskedSprite)->Arg(8)->Arg(24);

// The same sprite rows copied into the same frame rows.
void BM_MaskedSprite_Memcpy(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Sprite sprite(depth);
  Store frame(640, 480, depth);
  const int64_t rowBytes = 32 * depth / 8;
  for (auto _ : state) {
    for (int y = 0; y < 32; ++y) {
      std::memcpy(frame.s.bits + (203 + y) * frame.s.stride + 301 * depth / 8,
                  sprite.image.s.bits + y * sprite.image.s.stride, static_cast<size_t>(rowBytes));
    }
    benchmark::ClobberMemory();
  }
  SetBytes(state, 32 * rowBytes);
}
BENCHMARK(BM_MaskedSprite_Memcpy)->Arg(8)->Arg(24);

void BM_PlainCopy640x480(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store from(640, 480, depth);
  Store to(640, 480, depth);
  Scribble(from, 3);
  for (auto _ : state) {
    pixels::Blit(from.s, 0, 0, 640, 480, to.s, 0, 0, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(from.size));
}
BENCHMARK(BM_PlainCopy640x480)->Arg(8)->Arg(32);

void BM_PlainCopy640x480_Memcpy(benchmark::State& state) {
  const auto depth = static_cast<int32_t>(state.range(0));
  Store from(640, 480, depth);
  Store to(640, 480, depth);
  for (auto _ : state) {
    std::memcpy(to.s.bits, from.s.bits, from.size);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(from.size));
}
BENCHMARK(BM_PlainCopy640x480_Memcpy)->Arg(8)->Arg(32);

void BM_PlainCopy640x480_PageAligned(benchmark::State& state) {
  Store from(640, 480, 32, 0);
  Store to(640, 480, 32, 0);
  for (auto _ : state) {
    pixels::Blit(from.s, 0, 0, 640, 480, to.s, 0, 0, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(from.size));
}
BENCHMARK(BM_PlainCopy640x480_PageAligned);

void BM_PlainCopy640x480_PageAligned_Memcpy(benchmark::State& state) {
  Store from(640, 480, 32, 0);
  Store to(640, 480, 32, 0);
  for (auto _ : state) {
    std::memcpy(to.s.bits, from.s.bits, from.size);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(from.size));
}
BENCHMARK(BM_PlainCopy640x480_PageAligned_Memcpy);

// Counted in bytes written (128 x 128 x 4), compared with a memcpy of that many bytes.
void BM_Convert8To32Cell(benchmark::State& state) {
  Store from(128, 128, 8);
  Store to(128, 128, 32);
  Scribble(from, 4);
  for (auto _ : state) {
    pixels::Blit(from.s, 0, 0, 128, 128, to.s, 0, 0, pixels::Rop::kSrcCopy);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(to.size));
}
BENCHMARK(BM_Convert8To32Cell);

void BM_Convert8To32Cell_Memcpy(benchmark::State& state) {
  Store from(128, 128, 32);
  Store to(128, 128, 32);
  for (auto _ : state) {
    std::memcpy(to.s.bits, from.s.bits, to.size);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(to.size));
}
BENCHMARK(BM_Convert8To32Cell_Memcpy);

}  // namespace
