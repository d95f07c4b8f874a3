// CreateDIBSection and CreateBitmap: what is accepted, what is refused, row strides and the
// initial content.
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "known_differences.h"
#include "standin_fixture.h"

namespace standin_test {
namespace {

using BitmapCreate = StandinTest;

// Checks which bitmap descriptions CreateDIBSection and CreateBitmap turn into a handle, and how
// an accepted bitmap lays out its rows. The refusal tests run tables of cases, and a case may name
// a known difference: its checks are skipped when KnownDifference answers non-null for that name.
// The layout tests work the other way round, storing raw bytes through the bits pointer or the
// initial bits and reading colours back with GetPixel through a DibDc, so stride, bit order and
// colour table must agree.
struct RefusedDib {
  const char* what;
  std::function<void(DibInfo&)> change;
  const char* known = nullptr;  // the known difference from Win32, if any
};

constexpr char kBottomUp[] = "CreateDIBSection: bottom-up";
constexpr char kLongHeader[] = "CreateDIBSection: a header longer than BITMAPV5HEADER";
constexpr char kFourBits[] = "CreateDIBSection: 4 bits per pixel";
constexpr char kDibAboveMax[] = "CreateDIBSection: a side above 32767";
constexpr char kOtherTable[] = "CreateDIBSection: another colour table";

TEST_F(BitmapCreate, DibSectionRefusesWhatItDoesNotSupport) {
  // Most lambdas spoil one header field and leave the rest alone, so a refusal can be put down to
  // that field. A negative biHeight means top-down, which is why the too tall case uses -32768 and
  // the bottom-up case a plain 8.
  const std::vector<RefusedDib> cases = {
      {"short header", [](DibInfo& i) { i.header.biSize = 39; }},
      {"core header", [](DibInfo& i) { i.header.biSize = 12; }},
      {"header beyond BITMAPV5HEADER", [](DibInfo& i) { i.header.biSize = 0x7FFFFFF0; },
       kLongHeader},
      {"no planes", [](DibInfo& i) { i.header.biPlanes = 0; }},
      {"two planes", [](DibInfo& i) { i.header.biPlanes = 2; }},
      {"RLE8", [](DibInfo& i) { i.header.biCompression = 1; }},
      {"bit fields", [](DibInfo& i) { i.header.biCompression = 3; }},
      {"0 bits", [](DibInfo& i) { i.header.biBitCount = 0; }},
      {"4 bits", [](DibInfo& i) { i.header.biBitCount = 4; }, kFourBits},
      {"15 bits", [](DibInfo& i) { i.header.biBitCount = 15; }},
      {"48 bits", [](DibInfo& i) { i.header.biBitCount = 48; }},
      {"zero width", [](DibInfo& i) { i.header.biWidth = 0; }},
      {"negative width", [](DibInfo& i) { i.header.biWidth = -5; }},
      {"INT_MIN width", [](DibInfo& i) { i.header.biWidth = INT32_MIN; }},
      {"too wide", [](DibInfo& i) { i.header.biWidth = 32768; }, kDibAboveMax},
      {"INT_MAX width", [](DibInfo& i) { i.header.biWidth = INT32_MAX; }},
      {"zero height", [](DibInfo& i) { i.header.biHeight = 0; }},
      {"bottom-up", [](DibInfo& i) { i.header.biHeight = 8; }, kBottomUp},
      {"too tall", [](DibInfo& i) { i.header.biHeight = -32768; }, kDibAboveMax},
      {"INT_MIN height", [](DibInfo& i) { i.header.biHeight = INT32_MIN; }},
      {"depth 8, an entry off the table",
       [](DibInfo& i) {
         // The starting info is 32-bit, so the whole of it is replaced to get a depth 8 header
         // with its table. By the formula in Entry, entry 7 is (0, 51, 51); a red of 1 is the
         // smallest possible departure.
         i = TopDownInfo(8, 8, 8);
         i.colours[7].rgbRed = 1;
       },
       kOtherTable},
      {"depth 8, 16 entries used",
       [](DibInfo& i) {
         i = TopDownInfo(8, 8, 8);
         // The table itself stays as it was; only the count in the header changes.
         i.header.biClrUsed = 16;
       },
       kOtherTable},
      {"depth 8, no table", [](DibInfo& i) { i.header.biBitCount = 8; }, kOtherTable},
      {"depth 1, white first",
       [](DibInfo& i) {
         i = TopDownInfo(8, 8, 1);
         std::swap(i.colours[0], i.colours[1]);
       },
       kOtherTable},
  };
  for (const RefusedDib& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so no change carries over into the next one.
    DibInfo info = TopDownInfo(8, 8, 32);
    c.change(info);
    int sentinel = 0;
    // Starts non-null, so that finding null afterwards proves the refused call cleared it.
    void* bits = &sentinel;
    HBITMAP made = CreateDib(info, &bits);
    if (c.known != nullptr && KnownDifference(c.known) != nullptr) {
      // Where the difference applies the call may have succeeded, and the handle would otherwise
      // leak.
      if (made != nullptr) DeleteObject(made);
      continue;
    }
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(bits, nullptr);
  }
}

TEST_F(BitmapCreate, DibSectionRefusesBadArguments) {
  const DibInfo info = TopDownInfo(8, 8, 8);
  // The cast relies on DibInfo having the layout of BITMAPINFO, with the colour table directly
  // behind the header.
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  int sentinel = 0;
  void* bits = &sentinel;
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  // Set again before each call, since the previous one has just nulled it.
  bits = &sentinel;
  EXPECT_EQ(CreateDIBSection(nullptr, bmi, 1 /* DIB_PAL_COLORS */, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bits = &sentinel;
  // The address of sentinel serves as a non-null section handle; bits backed by a file mapping are
  // refused.
  EXPECT_EQ(CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, &sentinel, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  // No place for the bits pointer is allowed.
  HBITMAP bitmap = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  EXPECT_NE(bitmap, nullptr);
  EXPECT_TRUE(DeleteObject(bitmap));
}

// The header grown to `size` bytes (zeros past BITMAPINFOHEADER), the colour table behind it.
std::vector<uint8_t> LongerHeader(const DibInfo& info, DWORD size) {
  BITMAPINFOHEADER header = info.header;
  // biSize also tells the reader where the table starts: with 124 it begins at byte 124. The size
  // must be at least that of BITMAPINFOHEADER, or the table copied below would overwrite the
  // header's end.
  header.biSize = size;
  std::vector<uint8_t> bytes(size + sizeof info.colours, 0);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + size, info.colours, sizeof info.colours);
  return bytes;
}

TEST_F(BitmapCreate, DibSectionAcceptsTheLimitsAndLongerHeaders) {
  struct Size {
    int32_t width, height;
    int depth;
  };
  // The first two sizes put one side at the limit and keep the other at 1, so the store stays
  // small: 32767 pixels of 32 bits take 131068 bytes.
  for (const Size& s :
       {Size{32767, 1, 32}, Size{1, 32767, 1}, Size{1, 1, 24}, Size{3, 2, 8}, Size{2, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " depth " << s.depth);
    // 124 bytes, a BITMAPV5HEADER's size: the extra fields are not read.
    const std::vector<uint8_t> info = LongerHeader(TopDownInfo(s.width, s.height, s.depth), 124);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    if (s.depth <= 8) {
      // The table was read from behind the longer header: the last pixel of row 0, set to
      // white's index or bit, reads as white.
      const int32_t x = s.width - 1;
      uint8_t* row = static_cast<uint8_t*>(bits);
      // For the 2 x 3 bitmap at depth 1, x is 1, so byte 0 gets 0x80 >> 1 = 0x40. At depth 8 the
      // byte offset is x itself.
      row[x * s.depth / 8] = s.depth == 8 ? pixels::kWhiteIndex : uint8_t(0x80 >> (x % 8));
      DibDc dib(bitmap);
      EXPECT_EQ(GetPixel(dib.dc(), x, 0), kWhite);
      // Needs a second row, which each size of depth 8 or less in the list has.
      EXPECT_EQ(GetPixel(dib.dc(), 0, 1), kBlack);
    } else {
      DeleteObject(bitmap);
    }
  }
}

// Rows lie DibStride bytes apart: the last pixel of row 1, written through the bits at the
// expected stride, is the one GetPixel reads. The store is exactly stride x height, so a wrong
// stride would also show up as an overrun under the sanitizers.
struct StrideCase {
  int depth;
  int32_t width;
  // The row's bits rounded up to whole bytes, then to a multiple of four: 5 pixels of 24 bits are
  // 15 bytes, so 16; 33 pixels of 1 bit are 5 bytes, so 8.
  int32_t stride;
};

TEST_F(BitmapCreate, DibRowsArePaddedToFourBytes) {
  const StrideCase cases[] = {
      {1, 1, 4},  {1, 32, 4}, {1, 33, 8}, {8, 1, 4},   {8, 4, 4},   {8, 5, 8},  {16, 1, 4},
      {16, 2, 4}, {16, 3, 8}, {24, 1, 4}, {24, 4, 12}, {24, 5, 16}, {32, 1, 4}, {32, 3, 12},
  };
  for (const StrideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " width " << c.width);
    // Three rows, so that the written middle one has a neighbour on both sides to show a misplaced
    // write.
    DibDc dib(c.width, 3, c.depth);
    // Fatal on a mismatch, because the writes below use the expected stride to find row 1.
    ASSERT_EQ(dib.surface().stride, c.stride);
    const int32_t x = c.width - 1;
    uint8_t* row = dib.surface().bits + c.stride;  // row 1
    switch (c.depth) {
      case 1:
        // The leftmost pixel is the top bit: x = 32 lands in byte 4 with mask 0x80.
        row[x / 8] = static_cast<uint8_t>(0x80 >> (x % 8));
        break;
      case 8:
        // White is the last entry of the 6 x 6 x 6 cube: 5 * 36 + 5 * 6 + 5 = 215.
        row[x] = 215;
        break;
      case 16:
        // Low byte first, this stores 0x7FFF: five bits for each channel, all set, and the top bit
        // clear.
        row[2 * x] = 0xFF;
        row[2 * x + 1] = 0x7F;
        break;
      case 24:
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0xFF;
        break;
      case 32:
        // The fourth byte stays zero, and the pixel must still read as white.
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
    // Runs over stride times height, so the padding is checked too: at depth 24 a row is 39 bytes
    // of pixels and 1 of padding.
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
  // Column 17 still has a bit in the padded row, but the width decides what is a pixel.
  EXPECT_EQ(GetPixel(mono.dc(), 17, 0), CLR_INVALID);

  DibDc blank(CreateBitmap(17, 2, 1, 1, nullptr));
  EXPECT_EQ(GetPixel(blank.dc(), 0, 0), kBlack);
  EXPECT_EQ(GetPixel(blank.dc(), 16, 1), kBlack);
}

TEST_F(BitmapCreate, MonochromeBitmapRefusesOtherFormatsAndSizes) {
  struct Case {
    int width, height;
    UINT planes, bits;
    const char* known = nullptr;
  };
  constexpr char kColour[] = "CreateBitmap: colour bitmaps";
  constexpr char kZero[] = "CreateBitmap: a zero side";
  constexpr char kNegative[] = "CreateBitmap: a negative side";
  constexpr char kAboveMax[] = "CreateBitmap: a side above 32767";
  // Cases without a known name must be refused everywhere, among them the INT_MIN and INT_MAX
  // sides, whose product does not fit in an int.
  const Case cases[] = {
      {8, 8, 1, 8, kColour},
      {8, 8, 1, 32, kColour},
      {8, 8, 2, 1},
      {8, 8, 0, 1},
      {0, 0, 1, 1, kZero},
      {0, 8, 1, 1, kZero},
      {8, 0, 1, 1, kZero},
      {-1, 8, 1, 1, kNegative},
      {8, -1, 1, 1, kNegative},
      {32768, 1, 1, 1, kAboveMax},
      {1, 32768, 1, 1, kAboveMax},
      {INT_MIN, INT_MIN, 1, 1},
      {INT_MAX, INT_MAX, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " planes " << c.planes << " bits " << c.bits);
    HBITMAP made = CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr);
    if (c.known != nullptr && KnownDifference(c.known) != nullptr) {
      if (made != nullptr) DeleteObject(made);
      continue;
    }
    EXPECT_EQ(made, nullptr);
  }
  // The widest side accepted, one below the 32768 refused above.
  HBITMAP widest = CreateBitmap(32767, 1, 1, 1, nullptr);
  EXPECT_NE(widest, nullptr);
  DeleteObject(widest);
}

}  // namespace
}  // namespace standin_test
