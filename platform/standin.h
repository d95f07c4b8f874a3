// What the host emulator needs from the Win32 stand-in beyond the Win32 subset itself, to play
// the system's part: windows with a procedure, the live mouse and key state, an injectable
// clock, a sink for debug output, and counts of live GDI objects for leak checks. On Windows the
// host emulator implements them itself over the real system (host/standin_win32.cpp).
#pragma once

#include "platform/win32.h"

#ifndef WIN32_SUBSET_API
#define WIN32_SUBSET_API
#endif

extern "C" {

// A window of the calling thread: DispatchMessageA sends its messages to `proc`.
WIN32_SUBSET_API HWND StandinCreateWindow(WNDPROC proc);
// Destroys the window; messages still queued for it are dropped. FALSE for an unknown window.
WIN32_SUBSET_API BOOL StandinDestroyWindow(HWND hwnd);

// The millisecond clock behind GetTickCount: `now(context)` when set, the wall clock when null.
typedef DWORD (*StandinClock)(void* context);
WIN32_SUBSET_API void StandinSetClock(StandinClock now, void* context);

// The live state of a key or mouse button, as GetAsyncKeyState reports it (bit 15 while down).
WIN32_SUBSET_API void StandinSetAsyncKey(int vKey, BOOL down);

// Receives every OutputDebugStringA text when set; null restores the default: silent, unless
// the environment variable BLITFIELD_DEBUG_OUTPUT is set, which echoes the texts to stderr.
typedef void (*StandinDebugSink)(const char* text, void* context);
WIN32_SUBSET_API void StandinSetDebugSink(StandinDebugSink sink, void* context);

// Called after every BitBlt that was carried out (TRUE), with its arguments, when set; null
// removes it. The host emulator's trace records the copies onto its windows through it.
typedef void (*StandinBlitObserver)(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                                    DWORD rop, void* context);
WIN32_SUBSET_API void StandinSetBlitObserver(StandinBlitObserver observer, void* context);

// Live GDI objects (bitmaps) and device contexts, for leak checks.
WIN32_SUBSET_API int StandinLiveBitmaps(void);
WIN32_SUBSET_API int StandinLiveDCs(void);

// Clears the message queue, the keyboard and async key state, and restores the wall clock, the
// default debug sink and no BitBlt observer. Windows and GDI objects are left alone.
WIN32_SUBSET_API void StandinReset(void);

}  // extern "C"
