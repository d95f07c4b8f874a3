// The drawing that a host program does on a picture or a graphics: rectangles, ovals, lines,
// single pixels and pictures, clipped to the target, with colours converted into its format.
// Positions and sizes are computed in 64 bits, so no coordinate can overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "host/host_impl.h"

namespace zuno {
namespace {

int32_t ClampTo32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// a * b / c as quotient and remainder, for a, b, c below 2^34, without 128-bit arithmetic.
void MulDiv(uint64_t a, uint64_t b, uint64_t c, uint64_t* q, uint64_t* r) {
  const uint64_t high = b >> 17, low = b & ((uint64_t{1} << 17) - 1);
  const uint64_t q1 = a * high / c, r1 = a * high % c;
  const uint64_t rest = (r1 << 17) + a * low;
  *q = (q1 << 17) + rest / c;
  *r = rest % c;
}

// Spans of the ellipse inscribed in the w x h box at (x, y), one per row.
void FillOvalRows(const pixels::Surface& s, int64_t x, int64_t y, int64_t w, int64_t h, Rgb c) {
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(y + h, s.height);
  for (int64_t row = top; row < bottom; ++row) {
    // Inside when ((2px + 1 - 2x - w) / w)^2 + ((2py + 1 - 2y - h) / h)^2 <= 1, at pixel centres.
    const int64_t dy = 2 * (row - y) + 1 - h;
    const double fy = static_cast<double>(dy) / static_cast<double>(h);
    const double half = 1.0 - fy * fy;
    if (half < 0) continue;
    const double reach = std::sqrt(half) * static_cast<double>(w);  // |2px + 1 - 2x - w| limit
    const int64_t left =
        x + static_cast<int64_t>(std::ceil((static_cast<double>(w) - reach - 1) / 2));
    const int64_t right =
        x + static_cast<int64_t>(std::floor((static_cast<double>(w) + reach - 1) / 2));
    const int64_t l = std::max<int64_t>(left, 0);
    const int64_t r = std::min<int64_t>(right, int64_t{s.width} - 1);
    if (l <= r) {
      pixels::Fill(s, static_cast<int32_t>(l), static_cast<int32_t>(row),
                   static_cast<int32_t>(r - l + 1), 1, c);
    }
  }
}

}  // namespace

pixels::Surface Host::TargetSurface(Ref target) const {
  const Canvas* canvas = impl_->TargetCanvas(target);
  if (canvas == nullptr) {
    throw std::invalid_argument(impl_->Describe(target) + " is not a live picture or graphics");
  }
  return canvas->surface();
}

void Host::FillRect(Ref target, int32_t x, int32_t y, int32_t width, int32_t height, Rgb colour) {
  const pixels::Surface s = TargetSurface(target);
  const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
  const int64_t r = std::min<int64_t>(int64_t{x} + width, s.width);
  const int64_t b = std::min<int64_t>(int64_t{y} + height, s.height);
  if (l >= r || t >= b) return;
  pixels::Fill(s, ClampTo32(l), ClampTo32(t), ClampTo32(r - l), ClampTo32(b - t), colour);
}

void Host::FillOval(Ref target, int32_t x, int32_t y, int32_t width, int32_t height, Rgb colour) {
  const pixels::Surface s = TargetSurface(target);
  if (width <= 0 || height <= 0) return;
  FillOvalRows(s, x, y, width, height, colour);
}

void Host::DrawLine(Ref target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb colour) {
  const pixels::Surface s = TargetSurface(target);
  // Steps along the longer axis; the other coordinate is the exact line's, rounded half away from
  // the start. Only the steps whose major coordinate lies on the surface are visited.
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const uint64_t steps = static_cast<uint64_t>(alongX ? std::llabs(dx) : std::llabs(dy));
  const int64_t major0 = alongX ? x0 : y0, minor0 = alongX ? y0 : x0;
  const int64_t dir = (alongX ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorDelta = alongX ? dy : dx;
  const int64_t minorDir = minorDelta < 0 ? -1 : 1;
  const uint64_t d = static_cast<uint64_t>(std::llabs(minorDelta));
  const int64_t limit = alongX ? s.width : s.height;
  int64_t first = 0, last = static_cast<int64_t>(steps);
  if (dir > 0) {
    first = std::max<int64_t>(first, -major0);
    last = std::min<int64_t>(last, limit - 1 - major0);
  } else {
    first = std::max<int64_t>(first, major0 - (limit - 1));
    last = std::min<int64_t>(last, major0);
  }
  if (first > last) return;
  // offset(i) = floor((2 d i + steps) / (2 steps)), kept as quotient and remainder.
  const uint64_t den = 2 * std::max<uint64_t>(steps, 1);
  uint64_t q = 0, r = 0;
  MulDiv(2 * d, static_cast<uint64_t>(first), den, &q, &r);
  r += steps;
  if (r >= den) {
    ++q;
    r -= den;
  }
  for (int64_t i = first; i <= last; ++i) {
    const int64_t major = major0 + dir * i;
    const int64_t minor = minor0 + minorDir * static_cast<int64_t>(q);
    const int64_t px = alongX ? major : minor, py = alongX ? minor : major;
    if (px >= 0 && py >= 0 && px < s.width && py < s.height) {
      pixels::WriteColour(s, static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
    }
    r += 2 * d;
    if (r >= den) {
      ++q;
      r -= den;
    }
  }
}

void Host::SetPixel(Ref target, int32_t x, int32_t y, Rgb colour) {
  pixels::WriteColour(TargetSurface(target), x, y, colour);
}

void Host::DrawPicture(Ref target, Ref picture, int32_t x, int32_t y) {
  const pixels::Surface dst = TargetSurface(target);
  const Object* p = impl_->FindKind(picture, ObjectKind::kPicture);
  if (p == nullptr)
    throw std::invalid_argument(impl_->Describe(picture) + " is not a live picture");
  const pixels::Surface& src = p->canvas->surface();
  pixels::Blit(src, 0, 0, src.width, src.height, dst, x, y, pixels::Rop::kSrcCopy);
}

}  // namespace zuno
