// Strides, the colour table, single pixels and the conversions between formats.
#include <gtest/gtest.h>

#include <climits>

#include "pixel_reference.h"
#include "pixels/pixels.h"

namespace pixels_test {
namespace {

using pixels::DibBytes;
using pixels::DibStride;

TEST(Strides, FollowTheRowRuleOfEachDepth) {
  for (int64_t w : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 320, 32767}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(DibStride(w, 1), (w + 31) / 32 * 4);
    EXPECT_EQ(DibStride(w, 8), (w + 3) / 4 * 4);
    EXPECT_EQ(DibStride(w, 16), (w + 1) / 2 * 4);
    EXPECT_EQ(DibStride(w, 24), (3 * w + 3) / 4 * 4);
    EXPECT_EQ(DibStride(w, 32), 4 * w);
  }
}

TEST(Strides, RefuseWhatHasNoStore) {
  EXPECT_EQ(DibStride(-1, 8), -1);
  EXPECT_EQ(DibStride(10, 0), -1);
  EXPECT_EQ(DibStride(10, 4), -1);
  EXPECT_EQ(DibStride(INT64_MAX / 2, 32), -1);
  EXPECT_EQ(DibBytes(3, 2, 24), 24);
  EXPECT_EQ(DibBytes(0, 5, 8), -1);
  EXPECT_EQ(DibBytes(5, 0, 8), -1);
  EXPECT_EQ(DibBytes(-5, 5, 8), -1);
  EXPECT_EQ(DibBytes(32768, 1, 8), -1);
  EXPECT_EQ(DibBytes(1, 32768, 8), -1);
  EXPECT_EQ(DibBytes(32767, 32767, 8), int64_t{32768} * 32767);
  EXPECT_EQ(DibBytes(32767, 32767, 32), -1);  // past 2 GB
  EXPECT_EQ(DibBytes(10, 10, 12), -1);
}

TEST(ColourTable, IsTheCubeFollowedByBlack) {
  EXPECT_EQ(pixels::TableColour(0), (Rgb{0, 0, 0}));
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        const Rgb want{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
        EXPECT_EQ(pixels::TableColour(uint8_t(36 * r + 6 * g + b)), want);
        EXPECT_EQ(pixels::NearestIndex(want), 36 * r + 6 * g + b);
      }
    }
  }
  EXPECT_EQ(pixels::TableColour(215), kWhite);
  EXPECT_EQ(pixels::kWhiteIndex, 215);
  for (int i = 216; i < 256; ++i) EXPECT_EQ(pixels::TableColour(uint8_t(i)), Rgb{}) << i;
}

TEST(ColourTable, NearestIndexIsNearestOverTheWholeTable) {
  // Every value of one channel against a spread of the other two, around each level's
  // boundary (25/26, 76/77, ...) included.
  std::vector<uint8_t> spread;
  for (int c = 0; c < 256; c += 51) spread.push_back(uint8_t(c));
  for (int level = 0; level < 5; ++level) {
    spread.push_back(uint8_t(51 * level + 25));
    spread.push_back(uint8_t(51 * level + 26));
  }
  for (int c = 0; c < 256; ++c) {
    for (uint8_t u : spread) {
      for (uint8_t v : spread) {
        for (Rgb colour : {Rgb{uint8_t(c), u, v}, Rgb{u, uint8_t(c), v}, Rgb{u, v, uint8_t(c)}}) {
          ASSERT_EQ(pixels::NearestIndex(colour), NearestByDistance(colour))
              << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
        }
      }
    }
  }
  EXPECT_EQ(pixels::NearestIndex(Rgb{}), 0);
  EXPECT_EQ(pixels::NearestIndex(Rgb{252, 252, 252}), 215);
}

TEST(Pixels, WriteThenReadInEachFormat) {
  struct Case {
    int32_t depth;
    Rgb written;
    uint32_t raw;
    Rgb read;
  };
  const Case cases[] = {
      {1, kWhite, 1, kWhite},
      {1, Rgb{254, 255, 255}, 0, Rgb{}},
      {8, Rgb{51, 102, 255}, 36 + 12 + 5, Rgb{51, 102, 255}},
      {8, Rgb{26, 25, 230}, 36 + 0 + 5, Rgb{51, 0, 255}},
      {16, Rgb{255, 8, 7}, 31 << 10 | 1 << 5 | 0, Rgb{255, 8, 0}},
      {16, Rgb{252, 252, 252}, 0x7FFF, kWhite},
      {24, Rgb{1, 2, 3}, 0x010203, Rgb{1, 2, 3}},
      {32, Rgb{1, 2, 3}, 0x00010203, Rgb{1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Image image(3, 2, c.depth);
    pixels::WriteColour(image.s, 2, 1, c.written);
    EXPECT_EQ(pixels::ReadRaw(image.s, 2, 1), c.raw);
    EXPECT_EQ(RawAt(image.s, 2, 1), c.raw);
    EXPECT_EQ(pixels::ReadColour(image.s, 2, 1), c.read);
    EXPECT_EQ(pixels::ReadRaw(image.s, 1, 1), 0u);
  }
}

TEST(Pixels, ReadingIgnoresReservedBits) {
  Image wide(1, 1, 32);
  PutRaw(wide.s, 0, 0, 0xFF102030);
  EXPECT_EQ(pixels::ReadColour(wide.s, 0, 0), (Rgb{0x10, 0x20, 0x30}));
  EXPECT_EQ(pixels::ReadRaw(wide.s, 0, 0), 0xFF102030u);
  Image high(1, 1, 16);
  PutRaw(high.s, 0, 0, 0xFFFF);
  EXPECT_EQ(pixels::ReadColour(high.s, 0, 0), kWhite);
}

TEST(Pixels, OutsideReadsBlackAndWritesNothing) {
  for (int32_t depth : kDepths) {
    Image image(4, 3, depth);
    std::fill(image.bytes.begin(), image.bytes.end(), 0xFF);
    const std::vector<uint8_t> before = image.bytes;
    for (auto [x, y] :
         {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}) {
      EXPECT_EQ(pixels::ReadRaw(image.s, x, y), 0u);
      EXPECT_EQ(pixels::ReadColour(image.s, x, y), Rgb{});
      pixels::WriteColour(image.s, x, y, Rgb{});
    }
    EXPECT_EQ(image.bytes, before) << depth;
    Surface none = image.s;
    none.bits = nullptr;
    EXPECT_EQ(pixels::ReadRaw(none, 0, 0), 0u);
    pixels::WriteColour(none, 0, 0, kWhite);
  }
}

// One pixel through a plain copy, for the conversions that the rules spell out.
TEST(Conversions, OnePixelBetweenFormats) {
  struct Case {
    int32_t from;
    uint32_t raw;
    int32_t to;
    uint32_t want;
  };
  const Case cases[] = {
      // Into 1 bit: white in the source's own format only.
      {8, 215, 1, 1},
      {8, 214, 1, 0},
      {8, 255, 1, 0},
      {16, 0x7FFF, 1, 1},
      {16, 0xFFFF, 1, 1},
      {16, 0x7FFE, 1, 0},
      {24, 0xFFFFFF, 1, 1},
      {24, 0xFCFCFC, 1, 0},
      {24, 0xFFFFFE, 1, 0},
      {32, 0x12FFFFFF, 1, 1},
      {32, 0x00FFFEFF, 1, 0},
      // Out of 1 bit: black or white.
      {1, 0, 8, 0},
      {1, 1, 8, 215},
      {1, 1, 16, 0x7FFF},
      {1, 1, 24, 0xFFFFFF},
      {1, 1, 32, 0x00FFFFFF},
      {1, 0, 32, 0},
      // 8 bits to 5 by dropping the low 3 bits, 5 to 8 as (c << 3) | (c >> 2).
      {24, 0x1E140A, 16, 3 << 10 | 2 << 5 | 1},
      {24, 0xFCFCFC, 16, 0x7FFF},
      {16, 1 << 10 | 16 << 5 | 31, 24, 0x0884FF},
      {16, 0x8000, 32, 0},
      // Into 8 bits: the nearest entry; out of 8 bits: the entry's colour.
      {24, 0x1A1900, 8, 36},
      {32, 0xFF000000, 8, 0},
      {16, 0x7FFF, 8, 215},
      {8, 215, 16, 0x7FFF},
      {8, 1, 24, 0x000033},
      {8, 230, 32, 0},
      // Between 24 and 32 the reserved byte is dropped or 0.
      {32, 0xAB123456, 24, 0x123456},
      {24, 0x123456, 32, 0x00123456},
      // Same format: the stored value as it is.
      {8, 230, 8, 230},
      {16, 0x8001, 16, 0x8001},
      {32, 0xAB123456, 32, 0xAB123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " raw " << std::hex << c.raw);
    Image src(1, 1, c.from);
    Image dst(1, 1, c.to);
    PutRaw(src.s, 0, 0, c.raw);
    pixels::Blit(src.s, 0, 0, 1, 1, dst.s, 0, 0, Rop::kSrcCopy);
    EXPECT_EQ(RawAt(dst.s, 0, 0), c.want);
  }
}

// The raster operations at depth 8 act on colours; elsewhere on all stored bits.
TEST(Conversions, RasterOperationsOnOnePixel) {
  struct Case {
    int32_t depth;
    uint32_t d;
    uint32_t s;
    Rop rop;
    uint32_t want;
  };
  const Case cases[] = {
      {8, 100, 215, Rop::kSrcAnd, 100},    // AND with white keeps D
      {8, 100, 0, Rop::kSrcPaint, 100},    // OR with black keeps D
      {8, 100, 0, Rop::kSrcAnd, 0},        // AND with black gives black
      {8, 36, 72, Rop::kSrcAnd, 36},       // 51 & 102 = 34, nearest 51
      {8, 36, 72, Rop::kSrcPaint, 72},     // 51 | 102 = 119, nearest 102
      {8, 7, 230, Rop::kNotSrcCopy, 215},  // a repeated black inverts to white
      {8, 7, 1, Rop::kNotSrcCopy, 214},
      {8, 7, 230, Rop::kSrcCopy, 230},  // a plain copy keeps the index
      {8, 230, 215, Rop::kSrcAnd, 0},   // the repeated black comes back as entry 0
      {16, 0x1234, 0, Rop::kNotSrcCopy, 0xFFFF},
      {32, 0x11223344, 0, Rop::kNotSrcCopy, 0xFFFFFFFF},
      {32, 0xFF223344, 0x0F0F0F0F, Rop::kSrcAnd, 0x0F020304},
      {24, 0x102030, 0x010101, Rop::kSrcPaint, 0x112131},
      {1, 1, 0, Rop::kNotSrcCopy, 1},
      {1, 0, 1, Rop::kSrcPaint, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.depth << " " << RopName(c.rop) << " d " << c.d << " s " << c.s);
    Image src(1, 1, c.depth);
    Image dst(1, 1, c.depth);
    PutRaw(src.s, 0, 0, c.s);
    PutRaw(dst.s, 0, 0, c.d);
    pixels::Blit(src.s, 0, 0, 1, 1, dst.s, 0, 0, c.rop);
    EXPECT_EQ(RawAt(dst.s, 0, 0), c.want);
    EXPECT_EQ(ApplyRop(c.rop, c.d, c.s, c.depth), c.want);  // the tests' reference agrees
  }
}

}  // namespace
}  // namespace pixels_test
