// The time the plug-in spends inside the system's BitBlt (for the workload: the copies onto the
// window). Install points the loaded plug-in's own import of BitBlt at a wrapper that reads the
// clock around each call and then calls what the import called before: on Windows the slot of
// the plug-in's import address table (the emulator's routed BitBlt, so its observer still sees
// every copy), elsewhere the plug-in's GOT slot (the stand-in's BitBlt). Only the plug-in's calls
// are timed; the emulator's own BitBlts are not. One plug-in at a time, one thread.
#pragma once

#include <cstdint>

namespace blit_timer {

// False when the library at `pluginPath` is not loaded or imports no BitBlt by name. Call it
// after each load: a library loaded again has its import fresh.
bool Install(const char* pluginPath) noexcept;

struct Totals {
  double us = 0;      // inside BitBlt
  int64_t calls = 0;  // BitBlt calls
};

// What the plug-in's BitBlt calls took since the last Take; starts the next count from zero.
Totals Take() noexcept;

}  // namespace blit_timer
