// BlockCopy gives the pixels of Blitter::Copy for every rectangle: inside both images, clipped by
// either on any side, outside them, with sizes below 1, and with offsets whose sums wrap in 32
// bits; by its own row copy (one format) and through the blitter (formats that differ, a masked
// source).
#include "gfx/block_copy.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gfx_fixture.h"

namespace bf = blitfield;

namespace gfx_test {
namespace {

struct Box {
  int32_t x, y, w, h;
};

// Rectangles of a 23 x 17 destination, against a 31 x 13 source at the offsets below.
const Box kBoxes[] = {{0, 0, 23, 17},          {3, 2, 5, 4},       {-4, -3, 9, 8},
                      {18, 12, 10, 10},        {20, 0, 3, 17},     {0, 16, 23, 1},
                      {30, 20, 4, 4},          {-9, 5, 5, 3},      {2, 2, 0, 5},
                      {2, 2, 5, -1},           {INT_MAX, 0, 4, 4}, {0, INT_MIN, 4, 4},
                      {5, 5, INT_MAX, INT_MAX}};
const std::pair<int32_t, int32_t> kOffsets[] = {{0, 0}, {7, -3}, {-6, 5}, {INT_MAX, INT_MIN}};

std::vector<uint8_t> Bytes(const bf::OffscreenImage& image) {
  const pixels::Surface& s = image.Pixels();
  return std::vector<uint8_t>(s.bits, s.bits + int64_t{s.stride} * s.height);
}

int32_t WrappedSum(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

Rgb Backdrop(int32_t x, int32_t y) {
  return Rgb{static_cast<uint8_t>(x * 9), 40, static_cast<uint8_t>(y)};
}

class BlockCopyTest : public GfxTest {
 protected:
  // Each rectangle at each offset, copied by a BlockCopy and by the blitter into two
  // destinations painted alike: the stores end the same.
  void ExpectAsBlitter(const bf::OffscreenImage& source, int32_t destDepth) {
    for (const auto& [ox, oy] : kOffsets) {
      Image viaBlock = Blank(23, 17, destDepth);
      Image viaBlitter = Blank(23, 17, destDepth);
      Paint(*viaBlock, Backdrop);
      Paint(*viaBlitter, Backdrop);
      const bf::BlockCopy block(&blitter_, &source, ox, oy, viaBlock.get());
      for (const Box& b : kBoxes) {
        SCOPED_TRACE(testing::Message()
                     << ox << "," << oy << ": " << b.x << "," << b.y << " " << b.w << "x" << b.h);
        block.Copy(b.x, b.y, b.w, b.h);
        blitter_.Copy(&source, WrappedSum(b.x, ox), WrappedSum(b.y, oy), b.w, b.h, viaBlitter.get(),
                      b.x, b.y);
        ASSERT_EQ(Bytes(*viaBlock), Bytes(*viaBlitter));
      }
    }
  }
};

TEST_F(BlockCopyTest, OneFormatCopiesAsTheBlitter) {
  for (int32_t depth : {8, 16, 24}) {
    SCOPED_TRACE(depth);
    Image source = Blank(31, 13, depth);
    Paint(*source, Where);
    ExpectAsBlitter(*source, depth);
  }
}

TEST_F(BlockCopyTest, OtherFormatsAndMasksCopyThroughTheBlitter) {
  zuno::Ref picture = host().MakePicture(
      31, 13, 32, [](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? kWhite : Where(x, y); });
  Image wide = FromPicture(picture, 32, false);  // 32 bits into 24: converted
  Image masked = FromPicture(picture, 24, true);
  Image indexed = Blank(31, 13, 24);  // 24 bits into 8
  Paint(*indexed, Where);
  ExpectAsBlitter(*wide, 24);
  ExpectAsBlitter(*masked, 24);
  ExpectAsBlitter(*indexed, 8);
  host().Release(picture);
}

// Without a source, a destination or a blitter nothing is copied, and nothing breaks.
TEST_F(BlockCopyTest, MissingImagesCopyNothing) {
  Image dest = Blank(23, 17, 24);
  Paint(*dest, Backdrop);
  const std::vector<uint8_t> before = Bytes(*dest);
  bf::BlockCopy(&blitter_, nullptr, 0, 0, dest.get()).Copy(0, 0, 23, 17);
  bf::BlockCopy(nullptr, dest.get(), 0, 0, dest.get()).Copy(0, 0, 23, 17);
  Image source = Blank(31, 13, 24);
  bf::BlockCopy(&blitter_, source.get(), 0, 0, nullptr).Copy(0, 0, 23, 17);
  EXPECT_EQ(Bytes(*dest), before);
}

}  // namespace
}  // namespace gfx_test
