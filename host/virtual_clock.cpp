/*
 * Keeps the shown time apart from the scale of scheduled actions. On a virtual clock the shown
 * time is a 32-bit base plus a 64-bit tick count, and actions are queued by ticks alone, so
 * setting the time moves none of them. Nothing runs by itself: due actions run inside Read,
 * Advance or RunDue.
 */
#include "host/virtual_clock.h"

#include <utility>

namespace zuno {

VirtualClock::VirtualClock(bool isVirtual, DWORD start, DWORD step)
    : virtual_(isVirtual), base_(start), step_(step) {
  if (!virtual_) wallStart_ = GetTickCount();
}

DWORD VirtualClock::Now() const {
  if (virtual_) return static_cast<DWORD>(base_ + ticks_);
  return GetTickCount();
}

uint64_t VirtualClock::Elapsed() const {
  if (virtual_) return ticks_;
  return static_cast<DWORD>(GetTickCount() - wallStart_);
}

DWORD VirtualClock::Read() {
  // Actions run before the time is taken, and the step shows only at the next read: start 1000
  // with step 1 gives 1000, then 1001.
  RunDue();
  const DWORD now = Now();
  if (virtual_) ticks_ += step_;
  return now;
}

void VirtualClock::Set(DWORD now) {
  // With 300 ticks gone, setting 5000 makes the base 4700.
  if (virtual_) base_ = static_cast<DWORD>(now - static_cast<DWORD>(ticks_));
}

void VirtualClock::Advance(DWORD ms) {
  if (virtual_) ticks_ += ms;
  RunDue();
}

void VirtualClock::At(DWORD time, std::function<void()> action) {
  // The unsigned difference wraps, so a time just past is nearly 2^32 ms away: 990 asked for at
  // 1000 waits 4294967286 ms.
  After(static_cast<DWORD>(time - Now()), std::move(action));
}

void VirtualClock::After(DWORD delay, std::function<void()> action) {
  due_.emplace(Elapsed() + delay, std::move(action));
}

void VirtualClock::RunDue() {
  // An action may read the clock or schedule more; those run on a later read.
  if (running_) return;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{running_ = true};
  // The map is looked at afresh each round, so an action added with no delay by another still runs
  // in this pass. Each action leaves the map before it runs, so one that throws is not run again.
  while (!due_.empty() && due_.begin()->first <= Elapsed()) {
    std::function<void()> action = std::move(due_.begin()->second);
    due_.erase(due_.begin());
    if (action) action();
  }
}

}  // namespace zuno
