/*
 * Marks the fields' window area before a frame and compares it afterwards. Arm and Collect each
 * build the cell list through Cells and walk it cell by cell and row by row; that shared order is
 * all that ties a pixel to its place in saved_, so both must keep it. Each Arm needs its Collect
 * before the next Arm, or the marker would be saved as the old picture. The host and the window
 * are held by reference and must outlive the probe.
 */
#include "cell_probe.h"

#include <algorithm>

namespace demo {

CellProbe::CellProbe(zuno::Host& host, const zuno::Window& window, std::vector<zuno::Ref> fields)
    : host_(host), window_(window), fields_(std::move(fields)) {}

// Rounds up, so a 320 x 240 field has 3 x 2 = 6 cells. Nothing is clipped here: for a field partly
// outside the window, Cells can yield fewer.
int CellProbe::CellCount(size_t i) const {
  if (i >= fields_.size()) return 0;
  const zuno::Bounds b = host_.ControlBounds(fields_[i]);
  const int64_t columns = (int64_t{b.width} + kCell - 1) / kCell;
  const int64_t rows = (int64_t{b.height} + kCell - 1) / kCell;
  return static_cast<int>(std::max<int64_t>(0, columns) * std::max<int64_t>(0, rows));
}

// Each cell of each field clipped to the field and to the window.
std::vector<Rect> CellProbe::Cells() {
  std::vector<Rect> cells;
  cellField_.clear();
  for (size_t i = 0; i < fields_.size(); ++i) {
    const zuno::Bounds b = host_.ControlBounds(fields_[i]);
    for (int64_t y = 0; y < b.height; y += kCell) {
      for (int64_t x = 0; x < b.width; x += kCell) {
        // With the field's left at -100, its first cell is cut to columns 0 to 27; a cell wholly
        // outside the window is skipped below.
        const int64_t x0 = std::max<int64_t>(int64_t{b.left} + x, 0);
        const int64_t y0 = std::max<int64_t>(int64_t{b.top} + y, 0);
        const int64_t x1 = std::min<int64_t>(
            {int64_t{b.left} + x + kCell, int64_t{b.left} + b.width, window_.width()});
        const int64_t y1 = std::min<int64_t>(
            {int64_t{b.top} + y + kCell, int64_t{b.top} + b.height, window_.height()});
        if (x0 >= x1 || y0 >= y1) continue;
        cells.push_back(Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                             static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)});
        cellField_.push_back(static_cast<int>(i));
      }
    }
  }
  return cells;
}

// Noise that changes every round, so that no frame can paint it by accident.
uint32_t CellProbe::Marker(int32_t x, int32_t y) const {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
               round_ * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // Only 24 bits, as Collect compares pixels without their top byte.
  return h & 0xFFFFFF;
}

uint32_t* CellProbe::Row(const pixels::Surface& s, int32_t y) {
  return reinterpret_cast<uint32_t*>(s.bits + int64_t{y} * s.stride);
}

void CellProbe::Arm() {
  const pixels::Surface s = host_.WindowSurface(window_);
  // Row reads 32-bit pixels, so another depth leaves the probe unarmed, and Collect then returns
  // an empty list.
  if (s.depth != 32 || s.bits == nullptr) return;
  ++round_;
  const std::vector<Rect> cells = Cells();
  size_t total = 0;
  for (const Rect& c : cells) total += static_cast<size_t>(c.w) * static_cast<size_t>(c.h);
  saved_.resize(total);
  size_t i = 0;
  for (const Rect& c : cells) {
    for (int32_t y = c.y; y < c.y + c.h; ++y) {
      uint32_t* row = Row(s, y);
      for (int32_t x = c.x; x < c.x + c.w; ++x) {
        saved_[i++] = row[x];
        row[x] = Marker(x, y);
      }
    }
  }
  armed_ = true;
}

std::vector<CopiedCell> CellProbe::Collect() {
  std::vector<CopiedCell> copied;
  if (!armed_) return copied;
  armed_ = false;
  const pixels::Surface s = host_.WindowSurface(window_);
  size_t k = 0;
  const std::vector<Rect> cells = Cells();
  for (size_t n = 0; n < cells.size(); ++n) {
    const Rect& c = cells[n];
    bool touched = false;
    for (int32_t y = c.y; y < c.y + c.h && !touched; ++y) {
      const uint32_t* row = Row(s, y);
      for (int32_t x = c.x; x < c.x + c.w && !touched; ++x) {
        // One changed pixel settles the cell and ends both loops.
        touched = (row[x] & 0xFFFFFF) != Marker(x, y);
      }
    }
    const size_t pixels = static_cast<size_t>(c.w) * static_cast<size_t>(c.h);
    if (k + pixels > saved_.size()) break;  // the fields moved since Arm: nothing to put back
    if (touched) {
      copied.push_back(CopiedCell{cellField_[n], c});
    } else {
      size_t i = k;
      for (int32_t y = c.y; y < c.y + c.h; ++y) {
        uint32_t* row = Row(s, y);
        for (int32_t x = c.x; x < c.x + c.w; ++x) row[x] = saved_[i++];
      }
    }
    // Moves past copied cells too, whose saved pixels are not needed; otherwise the next cell
    // would get back pixels that belong elsewhere.
    k += pixels;
  }
  return copied;
}

}  // namespace demo
