// MaskRuns and the masked copy through them: the runs a mask gives, the images that get none,
// and copies through both kernel columns that equal the generic masked copy, clipped or not.
#include "pixels/mask_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "pixel_reference.h"
#include "pixels/copy_rect.h"
#include "pixels/generic.h"
#include "pixels/kernel_variant.h"

namespace pixels_test {
namespace {

// Opaque pixels a random colour, transparent ones black.
void FillSprite(Image& src, const Image& mask, std::mt19937& rng) {
  for (int32_t y = 0; y < src.s.height; ++y) {
    for (int32_t x = 0; x < src.s.width; ++x) {
      const uint32_t v = InterestingRaw(rng, src.s.depth);
      PutRaw(src.s, x, y, RawAt(mask.s, x, y) != 0 ? 0 : v);
    }
  }
}

// A mask of `width` x 3 from rows of '#' (opaque) and '.' (transparent).
Image MaskOf(const std::vector<const char*>& rows, int32_t width) {
  Image mask(width, static_cast<int32_t>(rows.size()), 1, 8);
  for (size_t y = 0; y < rows.size(); ++y) {
    for (int32_t x = 0; x < width; ++x) PutRaw(mask.s, x, int64_t(y), rows[y][x] == '.' ? 1 : 0);
  }
  return mask;
}

std::vector<std::pair<int, int>> RunsOfRow(const pixels::MaskRuns& runs, int64_t y) {
  std::vector<std::pair<int, int>> out;
  for (const pixels::OpaqueRun* r = runs.RowBegin(y); r != runs.RowBegin(y + 1); ++r) {
    out.emplace_back(r->x, r->n);
  }
  return out;
}

TEST(MaskRuns, SpansOfOpaquePixelsPerRow) {
  const Image mask = MaskOf({"#..##.#", ".......", "#######", ".#....."}, 7);
  Image image(7, 4, 24);
  std::mt19937 rng(1);
  FillSprite(image, mask, rng);
  const pixels::MaskRuns runs = pixels::MaskRuns::Make(image.s, mask.s);
  ASSERT_TRUE(runs.Usable());
  EXPECT_EQ(runs.Depth(), 24);
  using Row = std::vector<std::pair<int, int>>;
  EXPECT_EQ(RunsOfRow(runs, 0), (Row{{0, 1}, {3, 2}, {6, 1}}));
  EXPECT_EQ(RunsOfRow(runs, 1), Row{});
  EXPECT_EQ(RunsOfRow(runs, 2), (Row{{0, 7}}));
  EXPECT_EQ(RunsOfRow(runs, 3), (Row{{1, 1}}));
}

// Images whose masked copy is not a copy of their opaque spans get no runs.
TEST(MaskRuns, NoneWhereTheCopyIsNotPlain) {
  const Image mask = MaskOf({"#..#", "##.."}, 4);
  struct Case {
    const char* what;
    int32_t depth;
    int32_t x, y;
    uint32_t raw;
  };
  const Case cases[] = {
      {"a transparent pixel not black", 24, 1, 0, 0x000100},
      {"depth 8", 8, 0, 0, 0},
      {"depth 32", 32, 0, 0, 0},
      {"depth 16", 16, 0, 0, 0},
  };
  std::mt19937 rng(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image(4, 2, c.depth);
    FillSprite(image, mask, rng);
    PutRaw(image.s, c.x, c.y, c.raw);
    EXPECT_FALSE(pixels::MaskRuns::Make(image.s, mask.s).Usable());
  }
  Image image(4, 2, 24);
  FillSprite(image, mask, rng);
  EXPECT_TRUE(pixels::MaskRuns::Make(image.s, mask.s).Usable());
  EXPECT_FALSE(pixels::MaskRuns::Make(image.s, Image(3, 2, 1, 8).s).Usable());  // mask too small
  EXPECT_FALSE(pixels::MaskRuns::Make(pixels::Surface{}, mask.s).Usable());
}

struct Rect {
  int32_t sx, sy, w, h, dx, dy;
};

// Whole, cut by each edge of the destination, inside the source, and beyond every range.
std::vector<Rect> RectsFor(int32_t w, int32_t h, int32_t dstW, int32_t dstH) {
  return {{0, 0, w, h, 1, 1},
          {0, 0, w, h, -w / 2, -1},
          {0, 0, w, h, dstW - w / 2 - 1, dstH - h + 1},
          {1, 1, w - 2, h - 1, 0, 2},
          {w / 3, 0, w / 2 + 1, h, 3, 0},
          {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
          {0, 0, -1, h, 0, 0}};
}

// Sprites of many widths, copies through the runs (by BlitMaskedRuns, or the kernel `kernel`
// on the clipped rectangle) against the generic masked copy.
void CheckCopies(pixels::RunRowsFn kernel, std::mt19937& rng) {
  const int32_t depth = 24;
  for (int32_t w : {1, 2, 3, 5, 8, 10, 11, 16, 21, 22, 31, 32, 33, 43, 64, 65, 100, 300}) {
    const int32_t h = 5, dstW = w + 9, dstH = h + 4;
    Image mask(w, h, 1, (w + 63) / 64 * 8);
    FillRandom(mask, rng);
    if (w == 32) {
      for (int64_t x = 0; x < w; ++x) PutRaw(mask.s, x, 2, 0);  // a whole opaque row
    }
    Image src(w, h, depth);
    FillSprite(src, mask, rng);
    const pixels::MaskRuns runs = pixels::MaskRuns::Make(src.s, mask.s);
    ASSERT_TRUE(runs.Usable());
    for (const Rect& r : RectsFor(w, h, dstW, dstH)) {
      SCOPED_TRACE(testing::Message()
                   << "depth " << depth << " w " << w << " rect " << r.sx << "," << r.sy << " "
                   << r.w << "x" << r.h << " -> " << r.dx << "," << r.dy);
      Image dst(dstW, dstH, depth);  // tight rows: a move past a row's end shows under ASan
      FillRandom(dst, rng);
      Image want = dst;
      pixels::GenericBlitMasked(src.s, mask.s, r.sx, r.sy, r.w, r.h, want.s, r.dx, r.dy);
      if (kernel == nullptr) {
        pixels::BlitMaskedRuns(src.s, mask.s, &runs, r.sx, r.sy, r.w, r.h, dst.s, r.dx, r.dy);
      } else {
        pixels::CopyRect c;  // the kernel takes a clipped rectangle
        if (!pixels::ClipCopy(w, h, r.sx, r.sy, r.w, r.h, dstW, dstH, r.dx, r.dy, &c)) continue;
        kernel(pixels::RunSpans{&runs, pixels::RowOf(src.s, c.sy), src.s.stride, c.sy, c.sx, c.w,
                                pixels::RowOf(dst.s, c.dy) + 3 * c.dx, dst.s.stride, c.h});
      }
      ASSERT_EQ(dst.bytes, want.bytes);
    }
  }
}

TEST(MaskRuns, CopiesEqualTheMaskedCopy) {
  std::mt19937 rng(3);
  CheckCopies(nullptr, rng);
}

TEST(MaskRuns, EveryKernelColumnGivesTheSameBytes) {
  std::mt19937 rng(4);
  const pixels::KernelRow<pixels::RunRowsFn>& row = pixels::RunKernels();
  CheckCopies(row.portable, rng);
  if (row.avx2 != nullptr && pixels::HasAvx2()) CheckCopies(row.avx2, rng);
}

// Runs that are not the source's, or a copy into another depth, take the masked copy itself.
TEST(MaskRuns, OtherImagesAndDepthsTakeTheMaskedCopy) {
  std::mt19937 rng(5);
  Image mask(20, 4, 1, 8);
  FillRandom(mask, rng);
  Image src(20, 4, 24);
  FillSprite(src, mask, rng);
  Image other(19, 4, 24);
  FillSprite(other, mask, rng);
  const pixels::MaskRuns runs = pixels::MaskRuns::Make(other.s, mask.s);
  ASSERT_TRUE(runs.Usable());
  Image wide(20, 4, 32);
  FillSprite(wide, mask, rng);
  for (const auto& [from, to] : {std::pair{&src, 24}, std::pair{&wide, 24}, std::pair{&src, 32}}) {
    Image dst(30, 6, to);
    FillRandom(dst, rng);
    Image want = dst;
    pixels::GenericBlitMasked(from->s, mask.s, 0, 0, 20, 4, want.s, 2, 1);
    pixels::BlitMaskedRuns(from->s, mask.s, &runs, 0, 0, 20, 4, dst.s, 2, 1);
    EXPECT_EQ(dst.bytes, want.bytes);
  }
}

}  // namespace
}  // namespace pixels_test
