// The host's clock: the millisecond count behind GetTickCount, either virtual (it moves by a
// fixed step at every read, so that a spinning frame loop makes progress) or the wall clock, and
// the actions scheduled on it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/win32.h"

namespace zuno {

class VirtualClock {
 public:
  VirtualClock(bool isVirtual, DWORD start, DWORD step);

  bool isVirtual() const { return virtual_; }
  DWORD Now() const;
  // What GetTickCount returns: runs the actions due, answers, then moves on by the step.
  DWORD Read();
  // Milliseconds since the clock was made, never wrapping; the scale of scheduled actions.
  uint64_t Elapsed() const;

  void Set(DWORD now);  // virtual only
  void Advance(DWORD ms);
  void SetStep(DWORD ms) { step_ = ms; }
  // Schedules `action` for the first moment the clock shows `time` (counted forwards from now).
  void At(DWORD time, std::function<void()> action);
  void After(DWORD delay, std::function<void()> action);
  void RunDue();  // runs the actions whose time has come, in time order
  bool HasPending() const { return !due_.empty(); }

 private:
  bool virtual_;
  DWORD base_;  // Now() = base_ + ticks_ (virtual)
  uint64_t ticks_ = 0;
  DWORD step_;
  DWORD wallStart_ = 0;
  bool running_ = false;
  std::multimap<uint64_t, std::function<void()>> due_;
};

}  // namespace zuno
