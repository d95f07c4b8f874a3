// ScreenTarget: the control's graphics and bounds, taken once when the target is made.
#include "gfx/screen_target.h"

#include "hostapi/host_entries.h"

namespace blitfield {

ScreenTarget::ScreenTarget(HostRef control) noexcept {
  HostRect bounds{};
  host::GetControlBounds(control, &bounds);
  graphics = host::ZUNOGetControlGraphics(control);
  left = bounds.left;
  top = bounds.top;
  width = int32_t{bounds.right} - bounds.left;
  height = int32_t{bounds.bottom} - bounds.top;
}

ScreenTarget::~ScreenTarget() {
  if (graphics != nullptr) host::ZUNOUnlockObject(graphics);
}

}  // namespace blitfield
