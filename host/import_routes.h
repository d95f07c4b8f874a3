// Windows only: pointing a loaded module's imports at functions of the emulator. The plug-in
// calls GetTickCount, GetAsyncKeyState and OutputDebugStringA through its import address table;
// rewriting those slots after LoadLibraryA lets the emulator play the clock, the mouse button
// and the debugger towards it, as the stand-in does on other systems.
#pragma once

#ifdef _WIN32

#include <cstddef>

namespace zuno::win32 {

struct ImportRoute {
  const char* dll;    // "KERNEL32.dll"; any case
  const char* name;   // the imported function
  void* replacement;  // a function of the very same type, calling convention included
};

// Rewrites every slot of `module` (an HMODULE) that imports one of `routes` by name. Returns the
// number of slots rewritten; 0 also for a module without imports or that is not a PE image.
int RouteImports(void* module, const ImportRoute* routes, size_t count) noexcept;

// The import address table slot through which `module` calls `dll`!`name` (imported by name), or
// null: for a caller that puts its own function in front of what the slot calls.
void** ImportSlot(void* module, const char* dll, const char* name) noexcept;

// Routes the calls behind the stand-in's extras (standin_win32.cpp: the clock, the live key
// state, debug output, the GDI calls that make and delete bitmaps and DCs, and BitBlt for the
// trace's observer) in `module` and, the first time, in the main program. Call it right after
// loading a module.
void RouteStandinCalls(void* module) noexcept;

}  // namespace zuno::win32

#endif  // _WIN32
