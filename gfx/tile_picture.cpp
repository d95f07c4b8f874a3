// The shared tile picture and the leases that hand it out.
#include "gfx/tile_picture.h"

#include "hostapi/host_entries.h"
#include "platform/win32.h"

namespace blitfield {
namespace {

HostRef sTilePic = nullptr;
int32_t sTileDepth = -1;
bool sTilePicInUse = false;

HostRef NewTilePicture(int32_t depth) noexcept {
  HostRef picture = host::newPicture(kTileSide, kTileSide, depth);
  if (picture == nullptr) OutputDebugStringA("new sTilePic is nil\n");
  return picture;
}

}  // namespace

TilePictureLease::TilePictureLease(int32_t depth) noexcept {
  if (sTilePicInUse) {
    picture_ = NewTilePicture(depth);
    return;
  }
  if (sTilePic == nullptr || sTileDepth != depth) {
    if (sTilePic != nullptr) host::ZUNOUnlockObject(sTilePic);
    sTilePic = NewTilePicture(depth);
    // Kept also when no picture was made: a null picture is asked for again next time.
    sTileDepth = depth;
  }
  picture_ = sTilePic;
  shared_ = true;
  sTilePicInUse = true;
}

TilePictureLease::~TilePictureLease() {
  if (shared_) {
    sTilePicInUse = false;
  } else if (picture_ != nullptr) {
    host::ZUNOUnlockObject(picture_);
  }
}

HostRef SharedTilePicture() noexcept {
  return sTilePic;
}
int32_t SharedTileDepth() noexcept {
  return sTileDepth;
}

void ReleaseSharedTilePicture() noexcept {
  if (sTilePicInUse) return;
  if (sTilePic != nullptr) host::ZUNOUnlockObject(sTilePic);
  sTilePic = nullptr;
  sTileDepth = -1;
}

}  // namespace blitfield
