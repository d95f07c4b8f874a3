// GetPixel: colours of each format as COLORREF, the 8-bit colour table, and the edges.
#include <climits>

#include "standin_fixture.h"

namespace standin_test {
namespace {

using GetPixelTest = StandinTest;

TEST_F(GetPixelTest, EveryTableEntryReadsAsItsColour) {
  DibDc dib(256, 1, 8);
  for (int i = 0; i < 256; ++i) dib.surface().bits[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 256; ++i) {
    const BYTE r = i < 216 ? static_cast<BYTE>(51 * (i / 36)) : 0;
    const BYTE g = i < 216 ? static_cast<BYTE>(51 * (i / 6 % 6)) : 0;
    const BYTE b = i < 216 ? static_cast<BYTE>(51 * (i % 6)) : 0;
    EXPECT_EQ(GetPixel(dib.dc(), i, 0), Rgb(r, g, b)) << "entry " << i;
  }
}

// Each cube colour, copied from 24 bits into 8 bits, lands on its own entry and reads back
// unchanged; a colour off the cube reads back as its nearest entry.
TEST_F(GetPixelTest, CubeColoursRoundTripThroughDepth8) {
  DibDc wide(216, 2, 24);
  DibDc indexed(216, 2, 8);
  for (int i = 0; i < 216; ++i) {
    wide.Put(i, 0, {uint8_t(51 * (i / 36)), uint8_t(51 * (i / 6 % 6)), uint8_t(51 * (i % 6))});
  }
  wide.Put(0, 1, {250, 30, 100});
  ASSERT_TRUE(BitBlt(indexed.dc(), 0, 0, 216, 2, wide.dc(), 0, 0, SRCCOPY));
  for (int i = 0; i < 216; ++i) {
    EXPECT_EQ(indexed.surface().bits[i], i);
    EXPECT_EQ(GetPixel(indexed.dc(), i, 0), GetPixel(wide.dc(), i, 0)) << "entry " << i;
  }
  EXPECT_EQ(GetPixel(indexed.dc(), 0, 1), Rgb(255, 51, 102));
}

TEST_F(GetPixelTest, FormatsReadAsEightBitChannels) {
  DibDc d16(3, 1, 16);
  const uint8_t raw16[] = {0x1F, 0x00, 0x21, 0x04, 0xEF, 0xBD};  // blue 31; 1,1,1; 15,15,15
  std::memcpy(d16.surface().bits, raw16, sizeof raw16);
  EXPECT_EQ(GetPixel(d16.dc(), 0, 0), Rgb(0, 0, 255));
  EXPECT_EQ(GetPixel(d16.dc(), 1, 0), Rgb(8, 8, 8));
  EXPECT_EQ(GetPixel(d16.dc(), 2, 0), Rgb(123, 123, 123));  // bit 15 is ignored

  DibDc d24(1, 1, 24);
  const uint8_t raw24[] = {0x33, 0x22, 0x11};
  std::memcpy(d24.surface().bits, raw24, sizeof raw24);
  EXPECT_EQ(GetPixel(d24.dc(), 0, 0), 0x00332211u);

  DibDc d32(1, 1, 32);
  const uint8_t raw32[] = {0x33, 0x22, 0x11, 0xFF};  // the reserved byte is not a colour
  std::memcpy(d32.surface().bits, raw32, sizeof raw32);
  EXPECT_EQ(GetPixel(d32.dc(), 0, 0), 0x00332211u);

  DibDc d1(9, 1, 1);
  d1.surface().bits[0] = 0x80;
  d1.surface().bits[1] = 0x80;
  EXPECT_EQ(GetPixel(d1.dc(), 0, 0), kWhite);
  EXPECT_EQ(GetPixel(d1.dc(), 1, 0), kBlack);
  EXPECT_EQ(GetPixel(d1.dc(), 8, 0), kWhite);
}

TEST_F(GetPixelTest, OutsideTheBitmapIsInvalid) {
  DibDc dib(5, 3, 32);
  dib.Fill({255, 255, 255});
  const int points[][2] = {{-1, 0},  {0, -1},      {5, 0},       {0, 3},       {5, 3},
                           {-1, -1}, {INT_MIN, 0}, {0, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
  for (const auto& p : points) {
    EXPECT_EQ(GetPixel(dib.dc(), p[0], p[1]), CLR_INVALID) << p[0] << "," << p[1];
  }
  EXPECT_EQ(GetPixel(dib.dc(), 4, 2), kWhite);
  EXPECT_EQ(GetPixel(dib.dc(), 0, 0), kWhite);
}

}  // namespace
}  // namespace standin_test
