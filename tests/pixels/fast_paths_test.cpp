// The special cases of the fast paths against the generic path: rows of every width class of
// the plain copy, masked sprites through each select routine (steps of 32 and 8, the last step
// ending at the row's end, the mask read by bytes, words or near its storage end, the 8-bit
// fallback through the entry tables), and the bulk conversions into 32 bits; then both columns
// of the kernel tables, whichever this process runs. Each copy ends at the last byte of its
// stores, so ASan reports a read or write past a row's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "pixel_reference.h"
#include "pixels/copy_rect.h"
#include "pixels/fast_rows.h"
#include "pixels/generic.h"
#include "pixels/kernel_variant.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

// Widths 1 to 33 and the edges of the wider classes (bytes = width x depth / 8).
std::vector<int32_t> Widths() {
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 33; ++w) widths.push_back(w);
  for (int32_t w : {40, 47, 48, 63, 64, 65, 96, 100, 127, 128, 129, 257, 300, 1100}) {
    widths.push_back(w);
  }
  return widths;
}

// A store whose rows are `pad` bytes longer than the pixels need.
Image Padded(int32_t width, int32_t height, int32_t depth, int32_t pad) {
  return Image(width, height, depth, static_cast<int32_t>((int64_t{width} * depth + 7) / 8 + pad));
}

struct Placement {
  int32_t sx;   // source (and mask) column of the copy's first pixel
  int32_t dx;   // destination column
  int32_t pad;  // row padding of every store
};

// Offsets that are odd, on a byte of the mask, or not; no padding puts each copy's last pixel
// at the last byte of its store.
const Placement kPlacements[] = {{0, 0, 0}, {1, 3, 0}, {7, 1, 3}, {8, 0, 0}, {9, 5, 4}, {3, 2, 1}};

TEST(FastPaths, RowCopiesOfEveryWidth) {
  std::mt19937 rng(31);
  for (int32_t depth : {8, 16, 24, 32}) {
    for (int32_t w : Widths()) {
      for (const Placement& p : kPlacements) {
        SCOPED_TRACE(testing::Message() << depth << " w " << w << " sx " << p.sx << " dx " << p.dx
                                        << " pad " << p.pad);
        Image src = Padded(p.sx + w, 3, depth, p.pad);
        Image dst = Padded(p.dx + w, 4, depth, p.pad);
        FillRandom(src, rng);
        FillRandom(dst, rng);
        Image want = dst;
        pixels::GenericBlit(src.s, p.sx, 0, w, 3, want.s, p.dx, 1, Rop::kSrcCopy);
        pixels::Blit(src.s, p.sx, 0, w, 3, dst.s, p.dx, 1, Rop::kSrcCopy);
        ASSERT_EQ(dst.bytes, want.bytes);
      }
    }
  }
}

// Clipped on every side: what is left of the rectangle goes through the same width classes.
TEST(FastPaths, ClippedRowCopies) {
  std::mt19937 rng(32);
  const int32_t edges[][4] = {{-5, -1, -3, 0}, {10, 2, 40, 3}, {-31, 0, 0, -2}, {0, -3, 15, 1}};
  for (int32_t depth : {8, 24, 32}) {
    for (int32_t w : {1, 16, 31, 32, 33, 70, 130}) {
      for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << depth << " w " << w << " at " << e[0] << "," << e[1]);
        Image src = Padded(60, 5, depth, 1);
        Image dst = Padded(50, 6, depth, 2);
        FillRandom(src, rng);
        FillRandom(dst, rng);
        Image want = dst;
        pixels::GenericBlit(src.s, e[0], e[1], w, 7, want.s, e[2], e[3], Rop::kSrcCopy);
        pixels::Blit(src.s, e[0], e[1], w, 7, dst.s, e[2], e[3], Rop::kSrcCopy);
        ASSERT_EQ(dst.bytes, want.bytes);
      }
    }
  }
}

// A sprite as images hold one: colours of the 8-bit table (or any colour at other depths),
// black wherever the mask is white.
void FillSprite(Image& src, const Image& mask, std::mt19937& rng) {
  for (int32_t y = 0; y < src.s.height; ++y) {
    for (int32_t x = 0; x < src.s.width; ++x) {
      const bool clear = x < mask.s.width && RawAt(mask.s, x, y) != 0;
      const uint32_t v = src.s.depth == 8 ? rng() % 216 : InterestingRaw(rng, src.s.depth);
      PutRaw(src.s, x, y, clear ? 0 : v);
    }
  }
}

void FillCube(Image& image, std::mt19937& rng) {
  for (uint8_t& b : image.bytes) b = static_cast<uint8_t>(rng() % 216);
}

struct MaskedCase {
  int32_t from, to;
  int32_t maskPad;  // mask rows: 0 the tightest, 4 and 8 as a DIB and as images keep them
  bool dirty;       // random bytes in source and destination (the 8-bit tables decide)
};

const MaskedCase kMaskedCases[] = {
    {8, 8, 0, false},   {8, 8, 3, false},   {8, 8, 8, false},   {8, 8, 0, true},
    {8, 8, 8, true},    {32, 24, 0, false}, {32, 24, 8, false}, {32, 24, 4, true},
    {32, 32, 0, false}, {32, 32, 8, true},  {24, 24, 0, false}, {24, 24, 1, false},
    {24, 24, 8, false}, {24, 24, 4, true},  {16, 16, 8, false}, {24, 32, 8, false},
    {8, 24, 0, true},
};

TEST(FastPaths, MaskedSpritesOfEveryWidth) {
  std::mt19937 rng(33);
  for (const MaskedCase& c : kMaskedCases) {
    for (int32_t w : Widths()) {
      if (w > 300) continue;
      for (const Placement& p : kPlacements) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " mask pad " << c.maskPad
                                        << (c.dirty ? " dirty" : "") << " w " << w << " sx " << p.sx
                                        << " dx " << p.dx);
        const int32_t h = 3;
        Image mask = Padded(p.sx + w, h, 1, c.maskPad);
        FillRandom(mask, rng);
        Image src = Padded(p.sx + w, h, c.from, p.pad);
        Image dst = Padded(p.dx + w, h + 1, c.to, p.pad);
        if (c.dirty) {
          FillRandom(src, rng);
          FillRandom(dst, rng);
        } else {
          FillSprite(src, mask, rng);
          FillCube(dst, rng);
          if (c.to != 8) FillRandom(dst, rng);
        }
        Image want = dst;
        pixels::GenericBlitMasked(src.s, mask.s, p.sx, 0, w, h, want.s, p.dx, 1);
        pixels::BlitMasked(src.s, mask.s, p.sx, 0, w, h, dst.s, p.dx, 1);
        ASSERT_EQ(dst.bytes, want.bytes);
      }
    }
  }
}

// An 8-bit sprite that takes the plain select in most steps and the entry tables in one: a
// repeated black (216 and on) in the destination, or a source colour under a white bit.
TEST(FastPaths, MaskedStepsFallBackOneAtATime) {
  std::mt19937 rng(34);
  for (int32_t w : {16, 20, 31, 32, 33, 45, 64, 70, 96}) {
    for (int32_t spoil = 0; spoil < w; spoil += 5) {
      for (bool inSource : {false, true}) {
        SCOPED_TRACE(testing::Message() << "w " << w << " spoil " << spoil << " " << inSource);
        Image mask = Padded(w + 2, 2, 1, 8);
        FillRandom(mask, rng);
        Image src = Padded(w + 2, 2, 8, 0);
        FillSprite(src, mask, rng);
        Image dst = Padded(w + 1, 2, 8, 0);
        FillCube(dst, rng);
        if (inSource) {
          PutRaw(src.s, 2 + spoil, 1, 17);
          PutRaw(mask.s, 2 + spoil, 1, 1);
        } else {
          PutRaw(dst.s, 1 + spoil, 1, 216 + static_cast<uint32_t>(rng() % 40));
        }
        Image want = dst;
        pixels::GenericBlitMasked(src.s, mask.s, 2, 0, w, 2, want.s, 1, 0);
        pixels::BlitMasked(src.s, mask.s, 2, 0, w, 2, dst.s, 1, 0);
        ASSERT_EQ(dst.bytes, want.bytes);
      }
    }
  }
}

// Rows whose mask is white throughout: over a black source they leave the destination as it
// is (a step may be left out), over a single coloured pixel or reserved bits they do not.
TEST(FastPaths, ClearRowsOverBlackOrNot) {
  struct Spot {
    int32_t x;  // the one source pixel that is not 0, or -1
    uint32_t value;
  };
  const Spot spots[] = {{-1, 0}, {0, 0x010000}, {31, 0x000001}, {40, 0xFF000000}, {44, 0x808080}};
  std::mt19937 rng(36);
  for (auto [from, to] :
       {std::pair{32, 24}, std::pair{24, 24}, std::pair{8, 8}, std::pair{32, 32}}) {
    for (const Spot& spot : spots) {
      SCOPED_TRACE(testing::Message() << from << "->" << to << " spot " << spot.x);
      const int32_t w = 45;
      Image mask = Padded(w, 2, 1, 8);
      std::fill(mask.bytes.begin(), mask.bytes.end(), 0xFF);
      Image src = Padded(w, 2, from, 0);
      if (spot.x >= 0) PutRaw(src.s, spot.x, 1, spot.value & (from == 8 ? 0xFF : ~0u));
      Image dst = Padded(w + 3, 3, to, 0);
      FillRandom(dst, rng);
      Image want = dst;
      pixels::GenericBlitMasked(src.s, mask.s, 0, 0, w, 2, want.s, 3, 1);
      pixels::BlitMasked(src.s, mask.s, 0, 0, w, 2, dst.s, 3, 1);
      ASSERT_EQ(dst.bytes, want.bytes);
    }
  }
}

// Sprites clipped on every side of the destination (and by the source's own edges): the part
// left goes through the same steps, from a mask column that is not on a byte.
TEST(FastPaths, ClippedMaskedSprites) {
  std::mt19937 rng(37);
  const int32_t edges[][4] = {
      {0, 0, -5, -1}, {3, 1, 30, 4}, {0, 2, -33, 0}, {9, 0, 12, -3}, {-4, -2, 2, 1}};
  for (auto [from, to] : {std::pair{32, 24}, std::pair{24, 24}, std::pair{8, 8}}) {
    for (int32_t w : {1, 7, 8, 20, 31, 32, 33, 40, 64, 70}) {
      for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << from << "->" << to << " w " << w << " from " << e[0]
                                        << "," << e[1] << " to " << e[2] << "," << e[3]);
        Image mask = Padded(w + 9, 6, 1, 0);
        FillRandom(mask, rng);
        Image src = Padded(w + 9, 6, from, 0);
        FillSprite(src, mask, rng);
        Image dst = Padded(45, 7, to, 0);
        FillCube(dst, rng);
        if (to != 8) FillRandom(dst, rng);
        Image want = dst;
        pixels::GenericBlitMasked(src.s, mask.s, e[0], e[1], w, 8, want.s, e[2], e[3]);
        pixels::BlitMasked(src.s, mask.s, e[0], e[1], w, 8, dst.s, e[2], e[3]);
        ASSERT_EQ(dst.bytes, want.bytes);
      }
    }
  }
}

TEST(FastPaths, ConversionsIntoThirtyTwoBits) {
  std::mt19937 rng(35);
  for (int32_t from : {8, 16, 24}) {
    for (int32_t w : Widths()) {
      for (const Placement& p : kPlacements) {
        SCOPED_TRACE(testing::Message() << from << " w " << w << " sx " << p.sx << " dx " << p.dx);
        Image src = Padded(p.sx + w, 2, from, p.pad);
        Image dst = Padded(p.dx + w, 2, 32, p.pad);
        FillRandom(src, rng);
        FillRandom(dst, rng);
        Image want = dst;
        pixels::GenericBlit(src.s, p.sx, 0, w, 2, want.s, p.dx, 0, Rop::kSrcCopy);
        pixels::Blit(src.s, p.sx, 0, w, 2, dst.s, p.dx, 0, Rop::kSrcCopy);
        ASSERT_EQ(dst.bytes, want.bytes);
      }
    }
  }
}

// The kernels of a table row that this processor runs: the portable one, and the SSE2 and AVX2
// ones where there are and the processor has them. Empty for rows with the portable kernel
// alone, which every copy above already runs, and in a build that runs no fast kernel at all.
template <class Fn>
std::vector<std::pair<const char*, Fn>> AllColumns(const pixels::KernelRow<Fn>& row) {
  if (pixels::kGenericPixels || (row.avx2 == nullptr && row.sse2 == nullptr)) return {};
  std::vector<std::pair<const char*, Fn>> kernels = {{"portable", row.portable}};
  if (row.sse2 != nullptr && pixels::HasSse2()) kernels.emplace_back("sse2", row.sse2);
  if (row.avx2 != nullptr && pixels::HasAvx2()) kernels.emplace_back("avx2", row.avx2);
  return kernels;
}

TEST(KernelColumns, ChosenOnceForTheProcess) {
#ifdef BLITFIELD_GENERIC_PIXELS
  EXPECT_EQ(pixels::ChosenVariant(), pixels::KernelVariant::kPortable);
#else
  EXPECT_EQ(pixels::ChosenVariant(), pixels::HasAvx2()   ? pixels::KernelVariant::kAvx2
                                     : pixels::HasSse2() ? pixels::KernelVariant::kSse2
                                                         : pixels::KernelVariant::kPortable);
#endif
  // Every pair converts and combines; only one format, or 32 onto 24, has a masked kernel (the
  // fast masked copy converts the others first).
  for (int32_t from : kDepths) {
    for (int32_t to : kDepths) {
      SCOPED_TRACE(testing::Message() << from << "->" << to);
      EXPECT_NE(pixels::ConvertKernels(from, to).portable, nullptr);
      const pixels::KernelRow<pixels::MaskedRowFn>& masked = pixels::MaskedKernels(from, to);
      EXPECT_EQ(masked.portable != nullptr, from == to || (from == 32 && to == 24));
      if (masked.portable == nullptr) {
        EXPECT_EQ(masked.avx2, nullptr);
        EXPECT_EQ(masked.sse2, nullptr);
      }
    }
    for (Rop rop : kRops) EXPECT_NE(pixels::CombineKernels(from, rop).portable, nullptr);
  }
}

TEST(KernelColumns, MaskedKernelsOfEveryWidth) {
  std::mt19937 rng(38);
  for (int32_t from : kDepths) {
    for (int32_t to : kDepths) {
      for (auto [column, kernel] : AllColumns(pixels::MaskedKernels(from, to))) {
        for (int32_t w : Widths()) {
          if (w > 300) continue;
          for (const Placement& p : kPlacements) {
            for (bool dirty : {false, true}) {
              SCOPED_TRACE(testing::Message() << from << "->" << to << " " << column << " w " << w
                                              << " sx " << p.sx << " dx " << p.dx << " " << dirty);
              const int32_t h = 3;
              Image mask = Padded(p.sx + w, h, 1, p.pad);
              FillRandom(mask, rng);
              Image src = Padded(p.sx + w, h, from, p.pad);
              Image dst = Padded(p.dx + w, h + 1, to, p.pad);
              FillRandom(dst, rng);
              if (dirty) {
                FillRandom(src, rng);
              } else {
                FillSprite(src, mask, rng);
                if (to == 8) FillCube(dst, rng);
              }
              Image want = dst;
              pixels::GenericBlitMasked(src.s, mask.s, p.sx, 0, w, h, want.s, p.dx, 1);
              kernel(pixels::MaskedSpans{src.bytes.data(), src.s.stride, p.sx, mask.bytes.data(),
                                         mask.s.stride, p.sx, dst.bytes.data() + dst.s.stride,
                                         dst.s.stride, p.dx, w, h});
              ASSERT_EQ(dst.bytes, want.bytes);
            }
          }
        }
      }
    }
  }
}

TEST(KernelColumns, ConversionsOfEveryWidth) {
  std::mt19937 rng(39);
  for (int32_t from : kDepths) {
    for (int32_t to : kDepths) {
      for (auto [column, kernel] : AllColumns(pixels::ConvertKernels(from, to))) {
        for (int32_t w : Widths()) {
          for (const Placement& p : kPlacements) {
            SCOPED_TRACE(testing::Message() << from << "->" << to << " " << column << " w " << w
                                            << " sx " << p.sx << " dx " << p.dx);
            Image src = Padded(p.sx + w, 1, from, p.pad);
            Image dst = Padded(p.dx + w, 1, to, p.pad);
            FillRandom(src, rng);
            FillRandom(dst, rng);
            Image want = dst;
            pixels::GenericBlit(src.s, p.sx, 0, w, 1, want.s, p.dx, 0, Rop::kSrcCopy);
            kernel(src.bytes.data(), p.sx, dst.bytes.data(), p.dx, w);
            ASSERT_EQ(dst.bytes, want.bytes);
          }
        }
      }
    }
  }
}

TEST(KernelColumns, RowCopiesOfEveryWidth) {
  std::mt19937 rng(40);
  for (auto [column, kernel] : AllColumns(pixels::kCopyRowsKernels)) {
    for (int32_t n = 1; n <= 300; ++n) {
      SCOPED_TRACE(testing::Message() << column << " n " << n);
      Image src = Padded(n, 3, 8, 1);
      Image dst = Padded(n + 2, 4, 8, 0);
      FillRandom(src, rng);
      FillRandom(dst, rng);
      Image want = dst;
      for (int32_t j = 0; j < 3; ++j) {
        std::copy_n(src.bytes.begin() + j * src.s.stride, n,
                    want.bytes.begin() + (j + 1) * want.s.stride + 2);
      }
      kernel(dst.bytes.data() + dst.s.stride + 2, dst.s.stride, src.bytes.data(), src.s.stride,
             static_cast<size_t>(n), 3);
      ASSERT_EQ(dst.bytes, want.bytes);
    }
  }
}

}  // namespace
}  // namespace pixels_test
