// Host windows and the controls on them. A window owns a 32-bit surface and a window handle whose
// procedure paints (the redraw hook of every control), closes (the close hooks, then the window
// drops its controls) and runs the program actions posted to it. The host order: constructor when
// a control is placed, open hooks when the window is shown, then a redraw of each.
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "host/host_impl.h"

#ifndef CALLBACK
#define CALLBACK
#endif

namespace zuno {
namespace {

// A window procedure gets no host pointer, so it goes through Impl::current; without a current
// host, messages are dropped.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Host::Impl* host = Host::Impl::current;
  if (host == nullptr) return 0;
  // The host's own window is not in the windows list, so it is tested before WindowOf. It takes
  // posted actions and ignores everything else, key messages included.
  if (hwnd == host->hostWindow) {
    if (message == kActionMessage) host->RunPostedAction(lParam);
    return 0;
  }
  Window* window = host->WindowOf(hwnd);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_PAINT:
      host->RedrawControls(*window);
      break;
    case WM_CLOSE:
      host->CloseWindow(*window);
      break;
    case kActionMessage:
      host->RunPostedAction(lParam);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      host->TakeKeyMessage(message, wParam);
      break;
    default:
      break;
  }
  return 0;
}

int16_t Clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace

// On Windows these are message-only windows (host/standin_win32.cpp).
HWND MakeHostWindow() {
  return StandinCreateWindow(WindowProc);
}

void DestroyHostWindow(HWND hwnd) {
  if (hwnd != nullptr) StandinDestroyWindow(hwnd);
}

Window* Host::Impl::WindowOf(HWND hwnd) const {
  for (const auto& w : windows) {
    if (w->hwnd_ == hwnd) return w.get();
  }
  return nullptr;
}

// Returns windows.size() when the window is not in the list. The index plus one is the window's
// number in the trace.
size_t Host::Impl::WindowIndex(const Window* window) const {
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].get() == window) return i;
  }
  return windows.size();
}

// The focus is the window opened last among those still open, whether or not it has been shown.
Window* Host::Impl::FocusWindow() const {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->open_) return it->get();
  }
  return nullptr;
}

// With no open window the answer is the host's own window, where WindowProc takes only posted
// actions.
HWND Host::Impl::FocusHwnd() const {
  const Window* w = FocusWindow();
  return w != nullptr ? w->hwnd_ : hostWindow;
}

void Host::Impl::ShowWindow(Window& window) {
  if (!window.open_) return;
  window.shown_ = true;
  // Hooks run plug-in code that may change the window's list or destroy a control, so the loop
  // walks a copy and looks up each reference again before using it.
  const std::vector<Ref> controls = window.controls_;
  for (const Ref ref : controls) {
    Object* o = FindKind(ref, ObjectKind::kInstance);
    if (o == nullptr || o->opened || o->closed) continue;
    // Set before the hook runs, so that showing the window again, even from inside the hook, does
    // not open the control twice.
    o->opened = true;
    NoteOpening(o);
    CallHook(o, o->cls->info.hooks[hook::kOpen], "open");
  }
  RedrawControls(window);
}

// Can be called at any time: a closed window is skipped as a whole, and a control that has died or
// closed by its turn is passed over. The list is copied because a redraw hook may change it.
void Host::Impl::RedrawControls(Window& window) {
  if (!window.open_) return;
  const std::vector<Ref> controls = window.controls_;
  for (const Ref ref : controls) {
    Object* o = FindKind(ref, ObjectKind::kInstance);
    if (o != nullptr && !o->closed) CallHook(o, o->cls->info.hooks[hook::kRedraw], "redraw");
  }
}

// Works in two passes: every close hook runs first, while the window still holds its use of each
// control, and only then are the uses dropped. A hook can thus still reach the window's other
// controls.
void Host::Impl::CloseWindow(Window& window) {
  if (!window.open_) return;
  // Cleared before any hook runs, so that a nested close or a WM_CLOSE still in the queue returns
  // at once, and AddControl refuses the window from here on.
  window.open_ = false;
  const std::vector<Ref> controls = window.controls_;
  for (const Ref ref : controls) {
    Object* o = FindKind(ref, ObjectKind::kInstance);
    if (o == nullptr || o->closed) continue;
    o->closed = true;
    CallHook(o, o->cls->info.hooks[hook::kClose], "close");
  }
  window.controls_.clear();
  for (const Ref ref : controls) {
    // Marked before DropUse, which may destroy the object. A control that was closed earlier got
    // no hook above but still loses the window's use here.
    if (Object* o = Find(ref)) o->closedWithWindow = true;
    DropUse(ref);
  }
}

// The rectangle is zeroed before the reference is checked, so a call with a dead reference still
// leaves defined values behind. Its fields run top, left, bottom, right, and the far edges are
// summed in 64 bits: left 32000 with width 1000 gives 33000, stored as 32767.
void Host::Impl::EntryGetControlBounds(Ref ref, HostRect* bounds) {
  const auto call = [&] { return "GetControlBounds(" + Describe(ref) + ")"; };
  if (bounds == nullptr) {
    AddFault(FaultKind::kNullArgument, call() + " with a null rectangle");
    return;
  }
  *bounds = HostRect{0, 0, 0, 0};
  const Object* o = FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr || !o->cls->info.control) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             call() + ": not a live control");
    return;
  }
  // The rectangle holds 16-bit values; bounds beyond them are clamped, not wrapped.
  const Bounds& b = o->bounds;
  *bounds = HostRect{Clamp16(b.top), Clamp16(b.left), Clamp16(int64_t{b.top} + b.height),
                     Clamp16(int64_t{b.left} + b.width)};
}

// Changes one stored number and nothing else: no hook runs, nothing is redrawn, and moving the
// left edge keeps the width. The value is kept in full 32 bits and clamped only when
// EntryGetControlBounds reads it.
void Host::Impl::EntryCtlPosSetter(Ref ref, int32_t which, int32_t value) {
  const auto call = [&] {
    return "ctlPosSetter(" + Describe(ref) + ", " + std::to_string(which) + ", " +
           std::to_string(value) + ")";
  };
  Object* o = FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr || !o->cls->info.control) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             call() + ": not a live control");
    return;
  }
  // Recorded before the switch, so a call with an index outside 0 to 3 appears in the trace as
  // well as among the faults.
  if (trace != nullptr) TraceBounds(ref, which, value);
  switch (which) {
    case 0:
      o->bounds.left = value;
      break;
    case 1:
      o->bounds.top = value;
      break;
    case 2:
      o->bounds.width = value;
      break;
    case 3:
      o->bounds.height = value;
      break;
    default:
      AddFault(FaultKind::kContract, call() + ": index is not 0 to 3");
      break;
  }
}

// A dead reference or an instance that is no control is a fault, but a live control without a
// window gets null and no fault.
Ref Host::Impl::EntryGetControlGraphics(Ref ref) {
  const Object* o = FindKind(ref, ObjectKind::kInstance);
  if (o == nullptr || !o->cls->info.control) {
    AddFault(ref == nullptr ? FaultKind::kNullArgument : FaultKind::kDeadRef,
             "ZUNOGetControlGraphics(" + Describe(ref) + "): not a live control");
    return nullptr;
  }
  if (o->window == nullptr) return nullptr;  // not placed on a window: nothing to draw on
  // The position in the list gives the identity w1, w2 and so on, and also picks the window's own
  // counter of graphics made, so that graphics are numbered for each window separately.
  const size_t w = WindowIndex(o->window);
  return MakeGraphics(std::static_pointer_cast<Canvas>(o->window->canvas_), 0,
                      trace::Make(trace::Space::kWindow, w + 1), &windowTraces[w].graphicsMade);
}

}  // namespace zuno

namespace zuno {

// The surface is made and checked before anything is stored, so a refused size throws and leaves
// the lists as they were.
Window& Host::OpenWindow(int32_t width, int32_t height, Rgb background) {
  std::shared_ptr<Canvas> canvas = Canvas::Make(width, height, 32);
  if (!canvas) {
    throw std::invalid_argument("OpenWindow: no " + std::to_string(width) + " x " +
                                std::to_string(height) + " surface");
  }
  pixels::Fill(canvas->surface(), 0, 0, width, height, background);
  auto window = std::make_unique<Window>();
  window->width_ = width;
  window->height_ = height;
  window->canvas_ = canvas;
  window->hwnd_ = MakeHostWindow();
  impl_->windows.push_back(std::move(window));
  // windowTraces must grow in step with windows: TraceCopy, TraceBoundary and
  // EntryGetControlGraphics use one index for both.
  impl_->windowTraces.emplace_back();
  // Windows are held by pointer, so this reference stays valid when the list grows.
  return *impl_->windows.back();
}

// On a window not yet shown only the instance is made, and its open hook waits for ShowWindow. On
// a shown window the open and redraw hooks run here, since no later Show may come.
Ref Host::AddControl(Window& window, std::string_view className, int32_t left, int32_t top,
                     int32_t width, int32_t height) {
  ClassEntry* cls = impl_->FindClass(className);
  if (cls == nullptr || !cls->info.control) {
    throw std::invalid_argument("AddControl: no control class " + std::string(className));
  }
  if (!window.open_) throw std::invalid_argument("AddControl: the window is closed");
  Object* o = impl_->NewInstance(cls, Maker::kProgram, &window, Bounds{left, top, width, height});
  if (o == nullptr) return nullptr;
  // Copied out because the open hook may destroy the object, after which o must not be touched;
  // the second lookup goes by this reference.
  const Ref ref = o->ref;
  if (window.shown_ && !o->closed) {
    o->opened = true;
    impl_->CallHook(o, cls->info.hooks[hook::kOpen], "open");
    if (Object* again = impl_->FindKind(ref, ObjectKind::kInstance); again && !again->closed) {
      impl_->CallHook(again, cls->info.hooks[hook::kRedraw], "redraw");
    }
  }
  return ref;
}

void Host::Show(Window& window) {
  impl_->ShowWindow(window);
}

// A dead reference throws, whereas a live control that is already closed is passed over silently.
void Host::Redraw(Ref control) {
  Object* o = impl_->FindKind(control, ObjectKind::kInstance);
  if (o == nullptr || !o->cls->info.control) {
    throw std::invalid_argument("Redraw: " + impl_->Describe(control) + " is not a live control");
  }
  if (!o->closed) impl_->CallHook(o, o->cls->info.hooks[hook::kRedraw], "redraw");
}

void Host::CloseWindow(Window& window) {
  impl_->CloseWindow(window);
}

// The window may close before the message is dispatched, so RedrawControls tests open_ again; the
// same holds for PostClose and CloseWindow.
void Host::Invalidate(Window& window) {
  if (window.open_) PostMessageA(window.hwnd_, WM_PAINT, 0, 0);
}

void Host::PostClose(Window& window) {
  if (window.open_) PostMessageA(window.hwnd_, WM_CLOSE, 0, 0);
}

// An unknown or dead reference gives all zeros and no exception, unlike SetControlBounds.
Bounds Host::ControlBounds(Ref control) const {
  const Object* o = impl_->FindKind(control, ObjectKind::kInstance);
  return o != nullptr ? o->bounds : Bounds{};
}

// A change by the program: it is stored without a hook, a redraw or a trace entry, whereas the
// plug-in's own changes are traced in EntryCtlPosSetter.
void Host::SetControlBounds(Ref control, Bounds bounds) {
  Object* o = impl_->FindKind(control, ObjectKind::kInstance);
  if (o == nullptr || !o->cls->info.control) {
    throw std::invalid_argument("SetControlBounds: " + impl_->Describe(control) +
                                " is not a live control");
  }
  o->bounds = bounds;
}

Rgb Host::WindowPixel(const Window& window, int32_t x, int32_t y) const {
  return pixels::ReadColour(WindowSurface(window), x, y);
}

pixels::Surface Host::WindowSurface(const Window& window) const {
  // canvas_ is a pointer to void, so the cast relies on OpenWindow storing a Canvas there. Closing
  // keeps the canvas, so pixels can still be read afterwards.
  return std::static_pointer_cast<Canvas>(window.canvas_)->surface();
}

}  // namespace zuno
