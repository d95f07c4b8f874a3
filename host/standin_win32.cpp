// The stand-in's extras (platform/standin.h) on Windows, so that the host emulator and the tests
// run unchanged there: windows with a procedure, the live key and mouse state, an injectable
// clock, a sink for debug output, counts of live bitmaps and DCs and an observer of BitBlt. The
// real system does the work; the programs see the emulator's clock, keys and sink through their
// imports, which RouteStandinCalls points here after LoadLibraryA (and once in the main program).
//
// Posted input messages do not move the thread's keyboard state on Windows (only device input
// does), so the routed PeekMessageA applies a removed key or button message to it, as device
// input would: the key's down and toggle bits, and for Shift, Ctrl and Alt both the generic key
// and the side that the scan code or the extended-key bit names (the stand-in's own rules,
// platform/keyboard_rules.h).
//
// Limits: only routed modules see the routed calls. GetAsyncKeyState answers from the state set
// with StandinSetAsyncKey alone, never from the devices. The counts cover bitmaps and DCs made
// through routed imports, and DeleteObject refuses a bitmap still selected into a DC, as Windows
// documents (Wine would defer the deletion instead).
#ifdef _WIN32

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "host/import_routes.h"
#include "platform/keyboard_rules.h"
#include "platform/standin.h"

namespace zuno::win32 {
namespace {

// ---- The real functions, taken from the system DLLs, never through a rewritten slot ----

template <typename F>
F Real(const char* dll, const char* name) noexcept {
  const FARPROC proc = GetProcAddress(GetModuleHandleA(dll), name);
  F f = nullptr;
  static_assert(sizeof f == sizeof proc);
  std::memcpy(&f, &proc, sizeof f);
  return f;
}

struct System {
  DWORD(WINAPI* getTickCount)(void);
  BOOL(WINAPI* peekMessageA)(MSG*, HWND, UINT, UINT, UINT);
  HBITMAP(WINAPI* createDIBSection)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
  HBITMAP(WINAPI* createBitmap)(int, int, UINT, UINT, const void*);
  HDC(WINAPI* createCompatibleDC)(HDC);
  HGDIOBJ(WINAPI* selectObject)(HDC, HGDIOBJ);
  BOOL(WINAPI* deleteDC)(HDC);
  BOOL(WINAPI* deleteObject)(HGDIOBJ);
  BOOL(WINAPI* bitBlt)(HDC, int, int, int, int, HDC, int, int, DWORD);
};

const System& Sys() noexcept {
  static const System system{
      Real<decltype(System::getTickCount)>("kernel32.dll", "GetTickCount"),
      Real<decltype(System::peekMessageA)>("user32.dll", "PeekMessageA"),
      Real<decltype(System::createDIBSection)>("gdi32.dll", "CreateDIBSection"),
      Real<decltype(System::createBitmap)>("gdi32.dll", "CreateBitmap"),
      Real<decltype(System::createCompatibleDC)>("gdi32.dll", "CreateCompatibleDC"),
      Real<decltype(System::selectObject)>("gdi32.dll", "SelectObject"),
      Real<decltype(System::deleteDC)>("gdi32.dll", "DeleteDC"),
      Real<decltype(System::deleteObject)>("gdi32.dll", "DeleteObject"),
      Real<decltype(System::bitBlt)>("gdi32.dll", "BitBlt"),
  };
  return system;
}

// ---- State ----

struct Gdi {
  std::unordered_map<HGDIOBJ, HDC> bitmaps;  // live bitmap -> the DC it is selected into
  std::unordered_set<HDC> dcs;
};

struct State {
  StandinClock clock = nullptr;
  void* clockContext = nullptr;
  StandinDebugSink sink = nullptr;
  void* sinkContext = nullptr;
  StandinBlitObserver blitObserver = nullptr;
  void* blitContext = nullptr;
  standin::keys::KeyBytes live = {};
};

State& St() noexcept {
  static State state;
  return state;
}

Gdi& Objects() noexcept {
  static Gdi* gdi = new Gdi();  // never destroyed: routed calls may come during exit
  return *gdi;
}

// ---- Keys, by the stand-in's rules (platform/keyboard_rules.h) ----

// The thread's keyboard state after `msg` is taken from the queue.
void ApplyToKeyboardState(const MSG& msg) noexcept {
  if (!standin::keys::IsKeyMessage(msg.message) && !standin::keys::IsButtonMessage(msg.message)) {
    return;
  }
  standin::keys::KeyBytes state = {};
  if (!GetKeyboardState(state)) return;
  standin::keys::ApplyMessage(state, msg);
  SetKeyboardState(state);
}

// ---- The routed calls ----

DWORD WINAPI RoutedGetTickCount(void) {
  const State& s = St();
  return s.clock != nullptr ? s.clock(s.clockContext) : Sys().getTickCount();
}

BOOL WINAPI RoutedPeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax,
                               UINT removeMsg) {
  const BOOL taken = Sys().peekMessageA(msg, hwnd, filterMin, filterMax, removeMsg);
  if (taken && msg != nullptr && (removeMsg & PM_REMOVE) != 0) ApplyToKeyboardState(*msg);
  return taken;
}

SHORT WINAPI RoutedGetAsyncKeyState(int vKey) {
  return standin::keys::AsyncKeyState(St().live, vKey);
}

void WINAPI RoutedOutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  const State& s = St();
  if (s.sink != nullptr) {
    s.sink(text, s.sinkContext);
  } else if (std::getenv("BLITFIELD_DEBUG_OUTPUT") != nullptr) {
    std::fputs(text, stderr);
  }
}

// Tracking must not throw into the caller; without memory an object goes uncounted.
template <typename F>
void Track(F update) noexcept {
  try {
    update(Objects());
  } catch (...) {
  }
}

HBITMAP WINAPI RoutedCreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset) {
  const HBITMAP b = Sys().createDIBSection(hdc, info, usage, bits, section, offset);
  if (b != nullptr) Track([b](Gdi& g) { g.bitmaps[b] = nullptr; });
  return b;
}

HBITMAP WINAPI RoutedCreateBitmap(int width, int height, UINT planes, UINT bitCount,
                                  const void* bits) {
  const HBITMAP b = Sys().createBitmap(width, height, planes, bitCount, bits);
  if (b != nullptr) Track([b](Gdi& g) { g.bitmaps[b] = nullptr; });
  return b;
}

HDC WINAPI RoutedCreateCompatibleDC(HDC hdc) {
  const HDC dc = Sys().createCompatibleDC(hdc);
  if (dc != nullptr) Track([dc](Gdi& g) { g.dcs.insert(dc); });
  return dc;
}

HGDIOBJ WINAPI RoutedSelectObject(HDC hdc, HGDIOBJ object) {
  const HGDIOBJ previous = Sys().selectObject(hdc, object);
  if (previous == nullptr || previous == HGDI_ERROR) return previous;
  Gdi& g = Objects();
  const auto old = g.bitmaps.find(previous);
  if (old != g.bitmaps.end() && old->second == hdc) old->second = nullptr;
  const auto next = g.bitmaps.find(object);
  if (next != g.bitmaps.end()) next->second = hdc;
  return previous;
}

BOOL WINAPI RoutedDeleteDC(HDC hdc) {
  if (!Sys().deleteDC(hdc)) return FALSE;
  Gdi& g = Objects();
  for (auto& entry : g.bitmaps) {
    if (entry.second == hdc) entry.second = nullptr;
  }
  g.dcs.erase(hdc);
  return TRUE;
}

BOOL WINAPI RoutedDeleteObject(HGDIOBJ object) {
  Gdi& g = Objects();
  const auto b = g.bitmaps.find(object);
  if (b != g.bitmaps.end() && b->second != nullptr) return FALSE;  // still selected
  if (!Sys().deleteObject(object)) return FALSE;
  if (b != g.bitmaps.end()) g.bitmaps.erase(b);
  return TRUE;
}

BOOL WINAPI RoutedBitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                         DWORD rop) {
  const BOOL done = Sys().bitBlt(dest, x, y, cx, cy, src, x1, y1, rop);
  const State& s = St();
  if (done && s.blitObserver != nullptr) {
    s.blitObserver(dest, x, y, cx, cy, src, x1, y1, rop, s.blitContext);
  }
  return done;
}

template <typename F>
void* Address(F* function) noexcept {
  return reinterpret_cast<void*>(function);
}

const ImportRoute kRoutes[] = {
    {"KERNEL32.dll", "GetTickCount", Address(&RoutedGetTickCount)},
    {"KERNEL32.dll", "OutputDebugStringA", Address(&RoutedOutputDebugStringA)},
    {"USER32.dll", "GetAsyncKeyState", Address(&RoutedGetAsyncKeyState)},
    {"USER32.dll", "PeekMessageA", Address(&RoutedPeekMessageA)},
    {"GDI32.dll", "CreateDIBSection", Address(&RoutedCreateDIBSection)},
    {"GDI32.dll", "CreateBitmap", Address(&RoutedCreateBitmap)},
    {"GDI32.dll", "CreateCompatibleDC", Address(&RoutedCreateCompatibleDC)},
    {"GDI32.dll", "SelectObject", Address(&RoutedSelectObject)},
    {"GDI32.dll", "DeleteDC", Address(&RoutedDeleteDC)},
    {"GDI32.dll", "DeleteObject", Address(&RoutedDeleteObject)},
    {"GDI32.dll", "BitBlt", Address(&RoutedBitBlt)},
};

void RouteMainProgram() noexcept {
  static const bool routed = [] {
    Sys();  // the real functions first
    RouteImports(GetModuleHandleA(nullptr), kRoutes, std::size(kRoutes));
    return true;
  }();
  (void)routed;
}

// Before main: the compiler may keep an import's address in a register for the rest of a
// function, so a slot rewritten while a function runs might not be seen by it.
const bool kMainProgramRouted = (RouteMainProgram(), true);

// ---- Windows: one class whose procedure forwards to the procedure given for each window ----

constexpr char kWindowClass[] = "BlitfieldStandinWindow";

LRESULT CALLBACK ForwardMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Until the procedure is set (creation) the system's default handling applies.
  if (proc == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return proc(hwnd, message, wParam, lParam);
}

bool RegisterWindowClass() noexcept {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ForwardMessage;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

bool OwnWindow(HWND hwnd) noexcept {
  char name[sizeof kWindowClass + 1] = {};
  return hwnd != nullptr && IsWindow(hwnd) &&
         GetClassNameA(hwnd, name, static_cast<int>(sizeof name)) > 0 &&
         std::strcmp(name, kWindowClass) == 0;
}

// Dropped unseen: they leave the keyboard state alone.
void DropMessages(HWND hwnd) noexcept {
  MSG msg;
  while (Sys().peekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

void RouteStandinCalls(void* module) noexcept {
  RouteMainProgram();
  if (module != nullptr && module != GetModuleHandleA(nullptr)) {
    RouteImports(module, kRoutes, std::size(kRoutes));
  }
}

}  // namespace zuno::win32

using zuno::win32::RouteMainProgram;
using zuno::win32::St;

HWND StandinCreateWindow(WNDPROC proc) {
  RouteMainProgram();
  if (proc == nullptr || !zuno::win32::RegisterWindowClass()) return nullptr;
  // Message-only: never shown, never painted by the system, but it takes posted messages.
  const HWND hwnd = CreateWindowExA(0, zuno::win32::kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                    nullptr, GetModuleHandleA(nullptr), nullptr);
  if (hwnd != nullptr) SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(proc));
  return hwnd;
}

BOOL StandinDestroyWindow(HWND hwnd) {
  if (!zuno::win32::OwnWindow(hwnd)) return FALSE;
  zuno::win32::DropMessages(hwnd);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);  // the procedure sees nothing of the teardown
  return DestroyWindow(hwnd);
}

void StandinSetClock(StandinClock now, void* context) {
  RouteMainProgram();
  St().clock = now;
  St().clockContext = now != nullptr ? context : nullptr;
}

void StandinSetAsyncKey(int vKey, BOOL down) {
  RouteMainProgram();
  standin::keys::SetLiveKey(St().live, vKey, down != FALSE);
}

void StandinSetDebugSink(StandinDebugSink sink, void* context) {
  RouteMainProgram();
  St().sink = sink;
  St().sinkContext = sink != nullptr ? context : nullptr;
}

void StandinSetBlitObserver(StandinBlitObserver observer, void* context) {
  RouteMainProgram();
  St().blitObserver = observer;
  St().blitContext = observer != nullptr ? context : nullptr;
}

int StandinLiveBitmaps(void) {
  RouteMainProgram();
  return static_cast<int>(zuno::win32::Objects().bitmaps.size());
}

int StandinLiveDCs(void) {
  RouteMainProgram();
  return static_cast<int>(zuno::win32::Objects().dcs.size());
}

void StandinReset(void) {
  RouteMainProgram();
  zuno::win32::DropMessages(nullptr);
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  St() = zuno::win32::State{};
}

#endif  // _WIN32
