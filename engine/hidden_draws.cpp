// FindHiddenDraws: the copies walked from the last one drawn back to the first, with one bit
// per frame-buffer pixel that a later copy sets opaquely. A copy whose pixels all have their bit
// set is hidden; any other sets the bits of its opaque pixels. Images up to 56 pixels wide and
// 64 high take part, each row of one as a 64-bit mask of its opaque pixels, so that a row is one
// unaligned 64-bit read (and write) of the bits; a copy of any other image is never hidden and
// hides nothing.
#include "engine/hidden_draws.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/sprite_index.h"
#include "gfx/offscreen_image.h"
#include "pixels/mask_runs.h"

namespace blitfield {

namespace {

// Below this many frames' area of copies few are hidden, and the walk would not pay.
constexpr int64_t kMinLayers = 12;
constexpr int64_t kMaxWidth = 56;  // a row at any bit offset within one 64-bit read
constexpr int64_t kMaxHeight = 64;
constexpr int kSlots = 16;  // images whose row masks are kept during one walk

// One bit per frame-buffer pixel; each row has 8 bytes before pixel 0 and 16 after its last,
// so that a read for an image partly off the frame stays inside the row.
class CoverBits {
 public:
  // Clears room for width x height pixels; false without memory.
  bool Reset(int64_t width, int64_t height) noexcept {
    rowBytes_ = (8 + ((width + 7) >> 3) + 16 + 7) & ~int64_t{7};
    const auto size = static_cast<size_t>(rowBytes_ * height);
    if (size > capacity_) {
      store_.reset(new (std::nothrow) uint8_t[size]);
      capacity_ = store_ != nullptr ? size : 0;
      if (store_ == nullptr) return false;
    }
    std::memset(store_.get(), 0, size);
    return true;
  }

  // The 64 bits from pixel x8 * 8 on in row y, for -8 <= x8 <= width / 8 + 1.
  uint8_t* At(int64_t y, int64_t x8) const noexcept {
    return store_.get() + y * rowBytes_ + 8 + x8;
  }

 private:
  std::unique_ptr<uint8_t[]> store_;
  size_t capacity_ = 0;
  int64_t rowBytes_ = 0;
};

// An image's opaque pixels, row by row (bit u of rows[j]: pixel u of row j is written opaquely).
struct RowMasks {
  const OffscreenImage* image = nullptr;
  bool usable = false;
  int64_t width = 0, height = 0;
  uint64_t rows[kMaxHeight] = {};
};

// The rows of the copy Blitter::Copy makes of `image` onto a 24-bit frame buffer; unusable when
// it writes nothing, is too big, or goes through a kernel whose transparent pixels may change.
void MakeMasks(const OffscreenImage* image, RowMasks* m) noexcept {
  m->image = image;
  m->usable = false;
  const pixels::Surface& from = image->PixelsFor(24);
  if (from.bits == nullptr) return;
  int64_t w = std::min<int64_t>(image->width, from.width);
  int64_t h = std::min<int64_t>(image->height, from.height);
  const pixels::MaskRuns* runs = nullptr;
  if (image->HasMask()) {
    runs = image->RunsFor(24);
    if (runs == nullptr) return;
    w = std::min<int64_t>(w, runs->Width());
    h = std::min<int64_t>(h, runs->Height());
  }
  if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight) return;
  const uint64_t whole = (uint64_t{1} << w) - 1;
  for (int64_t j = 0; j < h; ++j) {
    uint64_t bits = whole;
    if (runs != nullptr) {
      bits = 0;
      for (const pixels::OpaqueRun* r = runs->RowBegin(j); r != runs->RowBegin(j + 1); ++r) {
        if (r->x >= w || r->n == 0) continue;
        const int64_t n = std::min<int64_t>(r->n, w - r->x);
        bits |= ((uint64_t{1} << n) - 1) << r->x;
      }
    }
    m->rows[j] = bits;
  }
  m->width = w;
  m->height = h;
  m->usable = true;
}

struct Scratch {
  CoverBits bits;
  RowMasks slots[kSlots];
};

Scratch& TheScratch() noexcept {
  // Composition never runs inside another, so all fields can share one.
  static Scratch scratch;
  return scratch;
}

const RowMasks* MasksOf(Scratch* s, const OffscreenImage* image) noexcept {
  const auto key = reinterpret_cast<uintptr_t>(image);
  RowMasks& m = s->slots[(key >> 4 ^ key >> 10) % kSlots];
  if (m.image != image) MakeMasks(image, &m);
  return m.usable ? &m : nullptr;
}

// Whether copy m at (x, y) is covered; when it is not, covers it. Rows and columns off the
// frame (frameW x frameH) are left out.
bool CoverOrHide(CoverBits& bits, const RowMasks& m, int64_t x, int64_t y, int64_t frameW,
                 int64_t frameH) noexcept {
  const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min(m.height, frameH - y);
  const int64_t u0 = std::max<int64_t>(0, -x), u1 = std::min(m.width, frameW - x);
  if (j0 >= j1 || u0 >= u1) return true;
  const uint64_t clip = ((uint64_t{1} << (u1 - u0)) - 1) << u0;
  const int64_t x8 = x >> 3;  // floor
  const auto shift = static_cast<unsigned>(x & 7);
  bool covered = true;
  for (int64_t j = j0; j < j1 && covered; ++j) {
    uint64_t have;
    std::memcpy(&have, bits.At(y + j, x8), sizeof have);
    const uint64_t want = m.rows[j] & clip;
    covered = ((have >> shift) & want) == want;
  }
  if (covered) return true;
  for (int64_t j = j0; j < j1; ++j) {
    uint8_t* at = bits.At(y + j, x8);
    uint64_t have;
    std::memcpy(&have, at, sizeof have);
    have |= (m.rows[j] & clip) << shift;
    std::memcpy(at, &have, sizeof have);
  }
  return false;
}

}  // namespace

void FindHiddenDraws(const BlitfieldState* field, SpriteIndex* ix, const uint32_t* order,
                     uint32_t count, uint8_t drawn, uint8_t hidden) noexcept {
  const OffscreenImage* frame = field->frameBuffer;
  if (frame == nullptr || field->blitter == nullptr || frame->Pixels().depth != 24) return;
  const int64_t frameW = frame->Pixels().width, frameH = frame->Pixels().height;
  if (frameW <= 0 || frameH <= 0) return;
  auto entry = [&](uint32_t k) { return order != nullptr ? order[k] : k; };
  int64_t area = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t i = entry(k);
    const OffscreenImage* image = ix->images[i];
    if ((ix->flags[i] & drawn) == drawn && image != nullptr) {
      area += int64_t{image->width} * image->height;
    }
  }
  if (area < kMinLayers * frameW * frameH) return;
  Scratch& s = TheScratch();
  if (!s.bits.Reset(frameW, frameH)) return;
  for (auto& slot : s.slots) slot.image = nullptr;  // images may have gone since the last walk
  for (uint32_t k = count; k-- > 0;) {
    const uint32_t i = entry(k);
    const OffscreenImage* image = ix->images[i];
    if ((ix->flags[i] & drawn) != drawn || image == nullptr) continue;
    const RowMasks* m = MasksOf(&s, image);
    if (m == nullptr) continue;
    const WorldRect& at = ix->boxes2[i];
    // As pass 6 places the copy.
    const int64_t x = static_cast<int32_t>(at.left - field->scrollX);
    const int64_t y = static_cast<int32_t>(at.top - field->scrollY);
    if (CoverOrHide(s.bits, *m, x, y, frameW, frameH)) ix->flags[i] |= hidden;
  }
}

}  // namespace blitfield
