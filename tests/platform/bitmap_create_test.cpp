// CreateDIBSection and CreateBitmap: what is accepted, what is refused, row strides and the
// initial content.
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "standin_fixture.h"

namespace standin_test {
namespace {

using BitmapCreate = StandinTest;

struct RefusedDib {
  const char* what;
  std::function<void(DibInfo&)> change;
};

TEST_F(BitmapCreate, DibSectionRefusesWhatItDoesNotSupport) {
  const std::vector<RefusedDib> cases = {
      {"short header", [](DibInfo& i) { i.header.biSize = 39; }},
      {"core header", [](DibInfo& i) { i.header.biSize = 12; }},
      {"no planes", [](DibInfo& i) { i.header.biPlanes = 0; }},
      {"two planes", [](DibInfo& i) { i.header.biPlanes = 2; }},
      {"RLE8", [](DibInfo& i) { i.header.biCompression = 1; }},
      {"bit fields", [](DibInfo& i) { i.header.biCompression = 3; }},
      {"0 bits", [](DibInfo& i) { i.header.biBitCount = 0; }},
      {"4 bits", [](DibInfo& i) { i.header.biBitCount = 4; }},
      {"15 bits", [](DibInfo& i) { i.header.biBitCount = 15; }},
      {"48 bits", [](DibInfo& i) { i.header.biBitCount = 48; }},
      {"zero width", [](DibInfo& i) { i.header.biWidth = 0; }},
      {"negative width", [](DibInfo& i) { i.header.biWidth = -5; }},
      {"INT_MIN width", [](DibInfo& i) { i.header.biWidth = INT32_MIN; }},
      {"too wide", [](DibInfo& i) { i.header.biWidth = 32768; }},
      {"INT_MAX width", [](DibInfo& i) { i.header.biWidth = INT32_MAX; }},
      {"zero height", [](DibInfo& i) { i.header.biHeight = 0; }},
      {"bottom-up", [](DibInfo& i) { i.header.biHeight = 8; }},
      {"too tall", [](DibInfo& i) { i.header.biHeight = -32768; }},
      {"INT_MIN height", [](DibInfo& i) { i.header.biHeight = INT32_MIN; }},
  };
  for (const RefusedDib& c : cases) {
    SCOPED_TRACE(c.what);
    DibInfo info = TopDownInfo(8, 8, 32);
    c.change(info);
    int sentinel = 0;
    void* bits = &sentinel;
    EXPECT_EQ(CreateDib(info, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
}

TEST_F(BitmapCreate, DibSectionRefusesBadArguments) {
  const DibInfo info = TopDownInfo(8, 8, 8);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  int sentinel = 0;
  void* bits = &sentinel;
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bits = &sentinel;
  EXPECT_EQ(CreateDIBSection(nullptr, bmi, 1 /* DIB_PAL_COLORS */, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bits = &sentinel;
  EXPECT_EQ(CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, &sentinel, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  // No place for the bits pointer is allowed.
  HBITMAP bitmap = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  EXPECT_NE(bitmap, nullptr);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(BitmapCreate, DibSectionAcceptsTheLimitsAndLongerHeaders) {
  struct Size {
    int32_t width, height;
    int depth;
  };
  for (const Size& s : {Size{32767, 1, 32}, Size{1, 32767, 1}, Size{1, 1, 24}}) {
    DibInfo info = TopDownInfo(s.width, s.height, s.depth);
    info.header.biSize = 124;  // a BITMAPV5HEADER's size: the extra fields are not read
    void* bits = nullptr;
    HBITMAP bitmap = CreateDib(info, &bits);
    EXPECT_NE(bitmap, nullptr) << s.width << "x" << s.height;
    EXPECT_NE(bits, nullptr);
    DeleteObject(bitmap);
  }
}

// Rows lie DibStride bytes apart: the last pixel of row 1, written through the bits at the
// expected stride, is the one GetPixel reads. The store is exactly stride x height, so a wrong
// stride would also show up as an overrun under the sanitizers.
struct StrideCase {
  int depth;
  int32_t width;
  int32_t stride;
};

TEST_F(BitmapCreate, DibRowsArePaddedToFourBytes) {
  const StrideCase cases[] = {
      {1, 1, 4},  {1, 32, 4}, {1, 33, 8}, {8, 1, 4},   {8, 4, 4},   {8, 5, 8},  {16, 1, 4},
      {16, 2, 4}, {16, 3, 8}, {24, 1, 4}, {24, 4, 12}, {24, 5, 16}, {32, 1, 4}, {32, 3, 12},
  };
  for (const StrideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " width " << c.width);
    DibDc dib(c.width, 3, c.depth);
    ASSERT_EQ(dib.surface().stride, c.stride);
    const int32_t x = c.width - 1;
    uint8_t* row = dib.surface().bits + c.stride;  // row 1
    switch (c.depth) {
      case 1:
        row[x / 8] = static_cast<uint8_t>(0x80 >> (x % 8));
        break;
      case 8:
        row[x] = 215;
        break;
      case 16:
        row[2 * x] = 0xFF;
        row[2 * x + 1] = 0x7F;
        break;
      case 24:
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0xFF;
        break;
      case 32:
        row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0xFF;
        break;
    }
    EXPECT_EQ(GetPixel(dib.dc(), x, 1), kWhite);
    EXPECT_EQ(GetPixel(dib.dc(), x, 0), kBlack);
    EXPECT_EQ(GetPixel(dib.dc(), x, 2), kBlack);
    if (x > 0) {
      EXPECT_EQ(GetPixel(dib.dc(), x - 1, 1), kBlack);
    }
  }
}

TEST_F(BitmapCreate, NewDibIsZeroFilled) {
  for (int depth : {1, 8, 16, 24, 32}) {
    DibDc dib(13, 7, depth);
    const pixels::Surface& s = dib.surface();
    for (int64_t i = 0; i < int64_t{s.stride} * s.height; ++i) {
      ASSERT_EQ(s.bits[i], 0) << "depth " << depth << " byte " << i;
    }
  }
}

TEST_F(BitmapCreate, MonochromeBitmapRowsAreWordAlignedAndTakeInitialBits) {
  // 17 pixels wide: 3 bytes of bits padded to 4. Row 0 has pixels 0 and 16 white, row 1
  // pixel 15.
  const uint8_t bits[] = {0x80, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00};
  HBITMAP bitmap = CreateBitmap(17, 2, 1, 1, bits);
  ASSERT_NE(bitmap, nullptr);
  DibDc mono(bitmap);
  EXPECT_EQ(GetPixel(mono.dc(), 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono.dc(), 1, 0), kBlack);
  EXPECT_EQ(GetPixel(mono.dc(), 16, 0), kWhite);
  EXPECT_EQ(GetPixel(mono.dc(), 15, 1), kWhite);
  EXPECT_EQ(GetPixel(mono.dc(), 0, 1), kBlack);
  EXPECT_EQ(GetPixel(mono.dc(), 16, 1), kBlack);
  EXPECT_EQ(GetPixel(mono.dc(), 17, 0), CLR_INVALID);

  DibDc blank(CreateBitmap(17, 2, 1, 1, nullptr));
  EXPECT_EQ(GetPixel(blank.dc(), 0, 0), kBlack);
  EXPECT_EQ(GetPixel(blank.dc(), 16, 1), kBlack);
}

TEST_F(BitmapCreate, MonochromeBitmapRefusesOtherFormatsAndSizes) {
  struct Case {
    int width, height;
    UINT planes, bits;
  };
  const Case cases[] = {
      {8, 8, 1, 8},
      {8, 8, 1, 32},
      {8, 8, 2, 1},
      {8, 8, 0, 1},
      {0, 0, 1, 1},
      {0, 8, 1, 1},
      {8, 0, 1, 1},
      {-1, 8, 1, 1},
      {8, -1, 1, 1},
      {32768, 1, 1, 1},
      {1, 32768, 1, 1},
      {INT_MIN, INT_MIN, 1, 1},
      {INT_MAX, INT_MAX, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr), nullptr)
        << c.width << "x" << c.height << " planes " << c.planes << " bits " << c.bits;
  }
  HBITMAP widest = CreateBitmap(32767, 1, 1, 1, nullptr);
  EXPECT_NE(widest, nullptr);
  DeleteObject(widest);
}

}  // namespace
}  // namespace standin_test
