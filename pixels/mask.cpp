// Transparency masks: building one from an image, and reading one bit.
#include "pixels/copy_rect.h"
#include "pixels/generic.h"
#include "pixels/index_rops.h"
#include "pixels/pixel_rules.h"

namespace pixels {
namespace {

// The image's part of the mask build, a row at a time: white pixels become black, the others
// are ANDed with white, which at depths 16 and 32 clears the reserved bits and at depth 8 turns
// the repeated blacks into entry 0.
void BlackenWhiteRows(const Surface& image) {
  const int32_t depth = image.depth;
  const IndexRopTables& t = IndexRops();
  for (int64_t y = 0; y < image.height; ++y) {
    uint8_t* row = RowOf(image, y);
    if (depth == 1) {
      // Every pixel is white or black here: all of them end black.
      for (int64_t x = 0; x < image.width; ++x) rules::StoreRaw(row, x, 1, 0);
    } else if (depth == 8) {
      for (int64_t x = 0; x < image.width; ++x) {
        row[x] = row[x] == kWhiteIndex ? 0 : t.same[row[x]];
      }
    } else {
      const uint32_t white = rules::WhiteRaw(depth);
      for (int64_t x = 0; x < image.width; ++x) {
        const uint32_t d = rules::LoadRaw(row, x, depth);
        rules::StoreRaw(row, x, depth, rules::IsWhiteRaw(d, depth) ? 0 : d & white);
      }
    }
  }
}

}  // namespace

void BuildMask(const Surface& image, const Surface& mask) {
  if (!IsUsable(image)) return;
  // The mask takes the image before its white pixels turn black.
  Blit(image, 0, 0, image.width, image.height, mask, 0, 0, Rop::kSrcCopy);
  if (kGenericPixels) {
    generic::BlackenWhite(image);
  } else {
    BlackenWhiteRows(image);
  }
}

bool MaskBit(const Surface& mask, int32_t x, int32_t y) {
  if (!IsUsable(mask) || x < 0 || y < 0 || x >= mask.width || y >= mask.height) return false;
  return rules::IsWhiteRaw(rules::LoadRaw(RowOf(mask, y), x, mask.depth), mask.depth);
}

}  // namespace pixels
