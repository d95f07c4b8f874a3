// Finds out which 128 x 128 cells of each field a frame copied to the window. Before the frame
// (at the end of its NextFrame handler) the fields' areas of the window are overwritten with a
// marker pattern; after it (at the start of the next NextFrame, or when Run has returned) every
// cell that no longer holds the marker everywhere was copied by the frame's screen update, and
// every cell that still does gets its old pixels back. Nothing else writes to the window while
// the frame runs, and the plug-in never reads it, so this sees exactly the frame's copies.
#pragma once

#include <cstdint>
#include <vector>

#include "host/zunohost.h"
#include "picture.h"

namespace demo {

inline constexpr int32_t kCell = 128;

struct CopiedCell {
  int field = 0;  // index into the probe's fields
  Rect rect;      // window pixels
};

class CellProbe {
 public:
  CellProbe(zuno::Host& host, const zuno::Window& window, std::vector<zuno::Ref> fields);

  void Arm();
  // The cells copied since Arm, field by field, row by row; empty when not armed.
  std::vector<CopiedCell> Collect();
  bool armed() const { return armed_; }
  // Cells of field `i` in all.
  int CellCount(size_t i) const;

 private:
  std::vector<Rect> Cells();  // every cell of every field, in window pixels
  uint32_t Marker(int32_t x, int32_t y) const;
  static uint32_t* Row(const pixels::Surface& s, int32_t y);

  zuno::Host& host_;
  const zuno::Window& window_;
  std::vector<zuno::Ref> fields_;
  std::vector<int> cellField_;
  std::vector<uint32_t> saved_;
  uint32_t round_ = 0;
  bool armed_ = false;
};

}  // namespace demo
