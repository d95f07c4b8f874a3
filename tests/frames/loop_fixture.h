// A host with one shown window holding a Blitfield, and the means to watch its frames: the
// virtual time of every NextFrame and a handler that stops the loop after a number of frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host_fixture.h"

class LoopFixture : public HostTest {
 protected:
  static constexpr int32_t kLeft = 10;
  static constexpr int32_t kTop = 20;

  // Opens a 200 x 200 window with one field of `width` x `height` at (kLeft, kTop). `beforeShow`
  // runs between placing the control and showing the window (the open hook looks for a Collision
  // handler then).
  zuno::Ref OpenField(int32_t width = 64, int32_t height = 64,
                      const std::function<void(zuno::Ref)>& beforeShow = {}) {
    window_ = &host().OpenWindow(200, 200, zuno::Rgb{0, 0, 255});
    field_ = host().AddControl(*window_, "Blitfield", kLeft, kTop, width, height);
    if (beforeShow) beforeShow(field_);
    host().Show(*window_);
    host().DispatchPending();
    return field_;
  }

  // NextFrame records the virtual time of each frame, runs `each` (frame number from 1) and
  // calls Stop once `stopAfter` frames have run.
  void RecordFrames(int stopAfter, std::function<void(zuno::Ref, int)> each = {}) {
    host().OnEvent(field_, "NextFrame", [this, stopAfter, each](zuno::Ref self) {
      frames_.push_back(host().Now());
      const int n = static_cast<int>(frames_.size());
      if (each) each(self, n);
      if (n >= stopAfter) host().Call(self, "Stop");
    });
  }

  // The milliseconds between consecutive frames, wrapping like the tick count.
  std::vector<uint32_t> Gaps() const {
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < frames_.size(); ++i) gaps.push_back(frames_[i] - frames_[i - 1]);
    return gaps;
  }

  // A solid square picture; the program holds one use.
  zuno::Ref Square(int32_t side, zuno::Rgb colour) {
    return host().MakePicture(side, side, 32, [colour](int32_t, int32_t) { return colour; });
  }

  zuno::Rgb FieldPixel(int32_t x, int32_t y) {
    return host().WindowPixel(*window_, kLeft + x, kTop + y);
  }

  zuno::Window* window_ = nullptr;
  zuno::Ref field_ = nullptr;
  std::vector<DWORD> frames_;
};
