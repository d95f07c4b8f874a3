// The Win32 calls blitfield uses: the real ones on Windows, the stand-in elsewhere.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "win32_subset.h"  // beside it, so that the installed headers find it too
#endif
