// Depths, strides and single pixels.
#include "pixels/copy_rect.h"
#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

// IsUsable comes first, so a true result means that RowOf and the pixel access stay within the
// row's bytes.
bool Inside(const Surface& s, int32_t x, int32_t y) {
  return IsUsable(s) && x >= 0 && y >= 0 && x < s.width && y < s.height;
}

}  // namespace

bool IsSupportedDepth(int32_t depth) {
  return depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

int64_t DibStride(int64_t width, int32_t depth) {
  // The width limit also keeps width * depth far inside 64 bits. Width 0 passes and gives stride
  // 0; -1 is kept for failure.
  if (!IsSupportedDepth(depth) || width < 0 || width > INT32_MAX) return -1;
  // Bits of a row rounded up to whole 32-bit words.
  const int64_t stride = (width * depth + 31) / 32 * 4;
  // Five pixels at depth 24 are 120 bits, which round up to 4 words, a stride of 16.
  return stride > INT32_MAX ? -1 : stride;
}

int64_t DibBytes(int64_t width, int64_t height, int32_t depth) {
  // Unlike DibStride, an empty side fails here.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return -1;
  const int64_t stride = DibStride(width, depth);
  if (stride < 0) return -1;
  const int64_t bytes = stride * height;
  return bytes > INT32_MAX ? -1 : bytes;
}

uint32_t ReadRaw(const Surface& s, int32_t x, int32_t y) {
  // A pixel outside reads as 0, which a caller can't tell from a stored 0.
  if (!Inside(s, x, y)) return 0;
  return rules::LoadRaw(RowOf(s, y), x, s.depth);
}

Rgb ReadColour(const Surface& s, int32_t x, int32_t y) {
  if (!Inside(s, x, y)) return Rgb{};
  return rules::RgbFromRaw(rules::LoadRaw(RowOf(s, y), x, s.depth), s.depth);
}

void WriteColour(const Surface& s, int32_t x, int32_t y, Rgb colour) {
  // Writes outside the surface, or to an unusable one, are dropped silently.
  if (!Inside(s, x, y)) return;
  rules::StoreRaw(RowOf(s, y), x, s.depth, rules::RawFromRgb(colour, s.depth));
}

}  // namespace pixels
