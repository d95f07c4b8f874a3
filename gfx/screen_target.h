// ScreenTarget: the control's on-screen graphics and its place in the window, taken when the
// target is made.
#pragma once

#include <cstdint>

#include "hostapi/host_interface.h"

namespace blitfield {

class ScreenBase {
 public:
  virtual ~ScreenBase() = default;
};

class ScreenTarget final : public ScreenBase {
 public:
  explicit ScreenTarget(HostRef control) noexcept;
  ~ScreenTarget() override;  // gives the graphics back
  ScreenTarget(const ScreenTarget&) = delete;
  ScreenTarget& operator=(const ScreenTarget&) = delete;

  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  HostRef graphics = nullptr;
};

}  // namespace blitfield
