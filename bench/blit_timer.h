// The time the plug-in spends inside the system's BitBlt (for the workload: the copies onto the
// window), inside the calls that make the memory DC of each copy, and inside GetKeyboardState.
// Install points the loaded plug-in's own imports of those at wrappers that read the clock around
// each call and then call what the imports called before: on Windows the slots of the plug-in's
// import address table (the emulator's routed calls, so its observer and counts still see every
// one), elsewhere the plug-in's GOT slots (the stand-in's functions). Only the plug-in's calls are
// timed, not the emulator's own. One plug-in at a time, one thread.
#pragma once

#include <cstdint>

namespace blit_timer {

// False when the library at `pluginPath` is not loaded or imports one of them not by name. Call it
// after each load: a library loaded again has its import fresh.
bool Install(const char* pluginPath) noexcept;

struct Totals {
  double us = 0;      // inside BitBlt
  int64_t calls = 0;  // BitBlt calls
  // Inside CreateCompatibleDC, SelectObject and DeleteDC: the memory DC that each copy selects
  // its bitmap into.
  double dcUs = 0;
  int64_t dcCalls = 0;
  // Inside GetKeyboardState: the key map that every frame takes (under Wine a round trip to its
  // server).
  double keyUs = 0;
  int64_t keyCalls = 0;
  // Window copies left out (see SkipWindowCopies).
  int64_t skipped = 0;
};

// What the plug-in's BitBlt calls took since the last Take; starts the next count from zero.
Totals Take() noexcept;

// While on, a BitBlt of the plug-in onto a DC it did not make itself, from one of its own memory
// DCs (the copy onto the window), returns TRUE without calling the system, and is counted as
// skipped, not timed: the frame then holds no window copy (and leaves the window as it was), so
// its time is the plug-in's alone, with no cache left cold by the system's copy. Copies between
// the plug-in's memory DCs still run. Off by default; Install keeps the setting. Set it before
// the host loads the plug-in: only the DCs made while it is on are known.
void SkipWindowCopies(bool skip) noexcept;

}  // namespace blit_timer
