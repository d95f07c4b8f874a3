// GetTickCount: the injected clock when one is set, otherwise milliseconds of the monotonic
// system clock truncated to 32 bits, so that it wraps at 2^32 like the Windows counter.
#include "platform/clock.h"

#include <chrono>

#include "platform/standin.h"

namespace standin {
namespace {

struct Clock {
  StandinClock now = nullptr;
  void* context = nullptr;
};

constinit Clock tickClock;

}  // namespace

DWORD SystemTicks() noexcept {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

void ResetClock() noexcept {
  tickClock = Clock{};
}

}  // namespace standin

DWORD GetTickCount(void) {
  const standin::Clock c = standin::tickClock;
  return c.now != nullptr ? c.now(c.context) : standin::SystemTicks();
}

void StandinSetClock(StandinClock now, void* context) {
  standin::tickClock = standin::Clock{now, now != nullptr ? context : nullptr};
}
