// The pixel rules: formats, the 8-bit colour table, conversions, raster operations, clipped
// copies, the masked copy, the in-place shift and mask bit rows. No OS and no host here: every
// other part of the system (the Win32 stand-in, the offscreen images, the host emulator) moves
// pixels through these functions, so there is exactly one place where a pixel's fate is decided.
//
// Formats (rows top first, `stride` bytes apart):
//   depth 1:  one bit per pixel, the leftmost pixel in the most significant bit of a byte;
//             1 is white, 0 is black.
//   depth 8:  one byte, an index into the colour table (ColourTable()).
//   depth 16: two bytes little-endian, x555: red bits 10-14, green 5-9, blue 0-4, bit 15 reserved.
//   depth 24: three bytes blue, green, red.
//   depth 32: four bytes blue, green, red, reserved.
//
// Colours cross formats as 8-bit channels. 5-bit channels widen as (c << 3) | (c >> 2), so that
// 31 becomes 255, and narrow by dropping the low 3 bits. Into depth 8 a colour goes to its
// nearest table entry; into depth 1 a colour goes to 1 exactly when it is white in the source's
// own format (all channels at their maximum; at depth 8, entry 215), and depth 1 goes into colour
// as black (0) or white (1).
#pragma once

#include <cstdint>

namespace pixels {

// A view of a pixel store. It owns nothing; copies write through `bits`.
struct Surface {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next
  int32_t depth = 0;   // 1, 8, 16, 24 or 32
};

// 8-bit channels.
struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Largest width or height that a pixel store may have; larger sizes get no store.
inline constexpr int64_t kMaxSide = 32767;

bool IsSupportedDepth(int32_t depth);  // 1, 8, 16, 24, 32

// Row stride of a device-independent bitmap: rows padded to a multiple of 4 bytes.
// -1 when the depth is unsupported, width is negative, or the result does not fit in 32 bits.
int64_t DibStride(int64_t width, int32_t depth);

// Bytes of a width x height store with DibStride rows; -1 when any side is below 1 or above
// kMaxSide, the depth is unsupported, or the size does not fit.
int64_t DibBytes(int64_t width, int64_t height, int32_t depth);

// The 256-entry table of depth 8: entry 36r + 6g + b (r, g, b in 0..5) is (51r, 51g, 51b);
// entries 216 to 255 are black. White is entry 215 and no other.
Rgb TableColour(uint8_t index);
uint8_t NearestIndex(Rgb colour);  // the nearest entry, ties to the lower index; black is 0
inline constexpr uint8_t kWhiteIndex = 215;

// Windows COLORREF layout: 0x00BBGGRR.
inline constexpr uint32_t ToColorRef(Rgb c) {
  return uint32_t{c.r} | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16);
}
inline constexpr Rgb FromColorRef(uint32_t c) {
  return Rgb{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}

// One pixel as a colour, and one pixel written from a colour (converted into the format).
// Both do nothing / return black outside the surface or without bits.
Rgb ReadColour(const Surface& s, int32_t x, int32_t y);
void WriteColour(const Surface& s, int32_t x, int32_t y, Rgb colour);

// The raw stored value of a pixel (index, 16-bit word, 24/32-bit BGR(X) as little-endian
// integer, or the bit). 0 outside the surface.
uint32_t ReadRaw(const Surface& s, int32_t x, int32_t y);

// Raster operations, applied after the source has been converted to the destination's format.
// At depth 8 they act on the colours that the indices stand for and the result is taken back to
// the nearest entry (so AND with white keeps the destination and OR with black keeps it). At
// depths 1, 16, 24 and 32 they act on the stored bits.
enum class Rop : uint8_t {
  kSrcCopy,     // D = S
  kSrcAnd,      // D = D AND S
  kSrcPaint,    // D = D OR S
  kNotSrcCopy,  // D = NOT S
};

// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst with rop. Clipped to both
// surfaces: no pixel outside dst is written, and a dst pixel whose source pixel lies outside src
// keeps its value. Negative or huge rectangles are clipped, never overrun. src and dst may be
// the same store with overlapping rectangles: the result is as if the source were copied aside
// first. A surface without bits, of another depth, of a size below 1 or with rows shorter than
// its width takes part in no copy.
void Blit(const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, const Surface& dst,
          int32_t dx, int32_t dy, Rop rop);

// The masked copy in one pass. `mask` is a depth-1 surface laid over src (same coordinates):
// where its bit is 0 (black, opaque) the dst pixel takes the converted src pixel, where it is 1
// (white, transparent) the dst pixel keeps its value. The same result as Blit of the mask with
// kSrcAnd followed by Blit of src with kSrcPaint, for a src that is black wherever the mask is
// white. Clipped as Blit, to src and mask both. Exactly (D AND mask) OR S for any src, so the
// kept pixels lose only what AND with white clears: the reserved bits of depths 16 and 32 and,
// at depth 8, the repeated blacks 216 to 255 (which become 0). A mask that is not a depth-1
// surface with bits makes it do nothing.
void BlitMasked(const Surface& src, const Surface& mask, int32_t sx, int32_t sy, int32_t w,
                int32_t h, const Surface& dst, int32_t dx, int32_t dy);

// Shifts the content in place by dh columns (right positive) and dv rows (down positive), as if
// the whole source area were copied aside before any pixel is written. The uncovered columns and
// rows keep their previous pixels; a shift of at least the width (height) moves nothing.
void Shift(const Surface& s, int32_t dh, int32_t dv);

// Fills the clipped rectangle with a colour converted into the format.
void Fill(const Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, Rgb colour);

// Builds the transparency mask of an image: mask (depth 1, image size) becomes 1 where the image
// is white in its own format and 0 elsewhere, and those white pixels of the image become black.
// The pixel result of NOTSRCCOPY into a temporary, SRCCOPY into the mask, SRCAND of the
// temporary back into the image.
void BuildMask(const Surface& image, const Surface& mask);

// The mask bit at (x, y): true is white (transparent). Outside the mask: false.
bool MaskBit(const Surface& mask, int32_t x, int32_t y);

// Whether some pixel of the w x h window is opaque (mask bit 0) in both masks, the window lying
// at (ax, ay) in a and at (bx, by) in b. A null mask is opaque everywhere. The window must lie
// inside both masks; any part of it outside one is not tested, and a mask without bits or not
// of depth 1 counts as null. Reads whole words of the bit rows.
bool AnyOpaqueInBoth(const Surface* a, int32_t ax, int32_t ay, const Surface* b, int32_t bx,
                     int32_t by, int32_t w, int32_t h);

}  // namespace pixels
