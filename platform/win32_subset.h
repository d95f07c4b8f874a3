// The subset of Win32 (GDI, USER, KERNEL) that blitfield uses, for systems without Win32.
// Names, types and constant values are Win32's, written from its documented behaviour; the
// implementation lives in this folder and is built as one shared library, so that the plug-in
// and the host emulator share one message queue, one keyboard state, one clock and one set of
// device contexts, as they share gdi32/user32/kernel32 on Windows. Include "platform/win32.h",
// which picks <windows.h> on Windows and this file elsewhere.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define WIN32_SUBSET_API __attribute__((visibility("default")))
#else
#define WIN32_SUBSET_API
#endif

#define WINAPI
#define CALLBACK

extern "C" {

typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t COLORREF;
typedef void* HANDLE;
typedef void* HGDIOBJ;
typedef struct HDC__* HDC;
typedef struct HBITMAP__* HBITMAP;
typedef struct HWND__* HWND;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef const char* LPCSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
#define SRCPAINT 0x00EE0086u
#define NOTSRCCOPY 0x00330008u

#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define CLR_INVALID 0xFFFFFFFFu

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

#define WM_NULL 0x0000u
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_TIMER 0x0113u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_USER 0x0400u

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_NUMLOCK 0x90
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_MINUS 0xBD
#define VK_OEM_4 0xDB
#define VK_PACKET 0xE7

// GDI.
WIN32_SUBSET_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                          HANDLE section, DWORD offset);
WIN32_SUBSET_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount,
                                      const void* bits);
WIN32_SUBSET_API HDC CreateCompatibleDC(HDC hdc);
WIN32_SUBSET_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
WIN32_SUBSET_API BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                             DWORD rop);
WIN32_SUBSET_API COLORREF GetPixel(HDC hdc, int x, int y);
WIN32_SUBSET_API BOOL DeleteDC(HDC hdc);
WIN32_SUBSET_API BOOL DeleteObject(HGDIOBJ object);

// USER.
WIN32_SUBSET_API BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax,
                                   UINT removeMsg);
WIN32_SUBSET_API BOOL TranslateMessage(const MSG* msg);
WIN32_SUBSET_API LRESULT DispatchMessageA(const MSG* msg);
WIN32_SUBSET_API BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WIN32_SUBSET_API short GetAsyncKeyState(int vKey);
WIN32_SUBSET_API BOOL GetKeyboardState(PBYTE keyState);
WIN32_SUBSET_API BOOL SetKeyboardState(LPBYTE keyState);

// KERNEL.
WIN32_SUBSET_API DWORD GetTickCount(void);
WIN32_SUBSET_API void OutputDebugStringA(LPCSTR text);

}  // extern "C"
