// The 64 x 64 host picture through which a program paints one tile. One picture is shared by
// the whole library: made on first use, made anew (the previous one given back) whenever an
// image of another depth asks for it, and kept between calls with the pixels of its last use.
//
// A tile painted while another is being painted (a PaintTile handler that paints a tile itself)
// must not draw through the picture that the outer handler is still drawing on, nor have it
// replaced under it: such a nested painting gets a picture of its own for its duration.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"

namespace blitfield {

inline constexpr int32_t kTileSide = 64;

// The picture for one tile painting, held for the lease's lifetime; picture() may be null when
// the host could not make one.
class TilePictureLease {
 public:
  explicit TilePictureLease(int32_t depth) noexcept;
  ~TilePictureLease();
  TilePictureLease(const TilePictureLease&) = delete;
  TilePictureLease& operator=(const TilePictureLease&) = delete;

  HostRef picture() const noexcept { return picture_; }

 private:
  HostRef picture_ = nullptr;
  bool shared_ = false;
};

// The shared picture and the depth it was made with (-1 before the first use).
HostRef SharedTilePicture() noexcept;
int32_t SharedTileDepth() noexcept;

// Gives the shared picture back to the host and forgets its depth; the next painting makes a
// new one. For a host that is about to go away while the library stays loaded.
void ReleaseSharedTilePicture() noexcept;

}  // namespace blitfield
