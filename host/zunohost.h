// zunohost: an emulator of the ZUNO host, for programs that play the host program's part (tests,
// the demo, tools). It loads a plug-in by path, hands ZUNOPluginMain a resolver for the 17 host
// entries, keeps the declarations the plug-in registers, and from then on talks to the plug-in
// only through those records and entries, as the host does.
//
// It is strict on purpose: every object has a use count, and Finish() reports whatever the
// plug-in got wrong (objects still alive, uses dropped below zero, calls with dead references,
// unbalanced description locks, damage around an instance's record, bad records or arguments,
// GDI objects left behind), so that a test can end with
//     EXPECT_TRUE(host.Finish().clean()) << host.Finish().text;
//
// Ownership of references, as the host program sees it:
//   - NewInstance, NewPicture, LoadPicture, MakePicture and a method's reference result carry one
//     use that belongs to the program; Release() gives it back, Finish() releases what is left.
//   - AddControl's result is held by its window, which drops its use when it closes.
//   - Get() of a Picture property and the references an event handler receives are borrowed;
//     Hold() takes a program use of one.
//
// One Host at a time per process: the entries are plain C functions that reach the current Host.
// Each Host loads the plug-in afresh (a private copy when the library is already loaded), so the
// plug-in's cached resolver and entries start from nothing every time.
//
// Not modelled: several threads, the host's own user interface, design-time property editing.
// On Windows the stand-in's extras (clock, live keys, debug sink, GDI counts) are played over the
// real system by routing the plug-in's imports (host/standin_win32.cpp). PNG files need libpng,
// or on Windows the system's imaging component (PngAvailable(); host/png_codec.h).
//
// SECTIONS: values; declarations as registered; faults and the report; the host (loading and
// the resolver, declarations, run time, objects, properties and methods, events, windows and
// controls, pictures and drawing, input, clock, output); the typed OnEvent.
// DEPENDENCIES: C++20, pixels/, the Win32 layer (the stand-in; the system on Windows), dl, and
// libpng when the build found it (on Windows the imaging component, windowscodecs).
// The guide, with every call and a first program: docs/host_emulator.md,
// docs/first_host_program.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "hostapi/host_interface.h"
#include "pixels/pixels.h"
#include "platform/win32.h"

namespace zuno {

using Ref = HostRef;
using Rgb = pixels::Rgb;

// A property value, method argument or result.
struct Value {
  enum class Kind : uint8_t { kNone, kInteger, kBoolean, kRef, kString };
  Kind kind = Kind::kNone;
  int32_t integer = 0;
  bool boolean = false;
  zuno::Ref ref = nullptr;
  const char* text = nullptr;  // kString

  Value() = default;
  Value(int32_t v) : kind(Kind::kInteger), integer(v) {}  // NOLINT: implicit on purpose
  Value(bool v) : kind(Kind::kBoolean), boolean(v) {}     // NOLINT
  Value(zuno::Ref r) : kind(Kind::kRef), ref(r) {}        // NOLINT
  Value(std::nullptr_t) : kind(Kind::kRef) {}             // NOLINT
  // No property or argument takes a string: it stays a string, so that Set and Call refuse it
  // by name instead of taking the pointer as True.
  Value(const char* s) : kind(Kind::kString), text(s) {}  // NOLINT

  friend bool operator==(const Value&, const Value&) = default;
};
std::ostream& operator<<(std::ostream& out, const Value& v);

// ---- Declarations as registered -------------------------------------------------------------

struct Param {
  std::string name;
  std::string type;  // "Integer", "Boolean", "Picture", "Graphics" or a registered class name
};

// A parsed declaration text: "NewSprite(Image as Picture, X as Integer, Y as Integer) as Sprite".
struct Signature {
  std::string name;
  std::vector<Param> params;
  std::string result;  // empty: no result
};

struct PropertyInfo {
  std::string group;  // empty when the group word is zero
  std::string name;
  std::string type;  // "Integer", "Boolean" or "Picture"
  RecordWord flags = 0;
  bool getterIsFunction = false;
  bool setterIsFunction = false;
  RecordWord getter = 0;  // the raw words
  RecordWord setter = 0;
  RecordWord param = 0;
};

struct MethodInfo {
  std::string declaration;  // as the plug-in wrote it
  Signature signature;
  RecordWord function = 0;
};

struct EventInfo {
  std::string declaration;
  Signature signature;
  RecordWord token = 0;  // as written into the record
};

struct ClassInfo {
  std::string name;
  bool control = false;  // registered with PluginRegisterControl
  int32_t dataSize = 0;
  RecordWord dataOffset = 0;  // as written into the record
  RecordWord* record = nullptr;
  std::vector<PropertyInfo> properties;
  std::vector<MethodInfo> methods;
  std::vector<EventInfo> events;
  RecordWord constructor = 0;
  std::vector<RecordWord> hooks;             // controls: the 25 HookTable words
  std::vector<RecordWord> controlWords4to7;  // controls: ControlRecord words 4 to 7
};

// Parses a declaration text; false when it is malformed (types are not checked here).
bool ParseDeclaration(std::string_view text, Signature* out);

// ---- Faults ---------------------------------------------------------------------------------

enum class FaultKind : uint8_t {
  kLeak,                  // an object still alive that no one but the plug-in holds
  kUnlockBelowZero,       // ZUNOUnlockObject on an object whose uses were already gone
  kDeadRef,               // an entry called with a dead or never-issued reference
  kNullArgument,          // an entry called with null where an object is needed
  kDescriptionImbalance,  // lockPictureDescription / unlockPictureDescription not paired
  kCanary,                // bytes around an instance's record were overwritten
  kBadRecord,             // a declaration record the host cannot take
  kContract,              // other misuse: bad index, wrong rectangle, wrong class, ...
  kGdiLeak,               // bitmaps or device contexts left beyond the host's own
  kHandlerThrew,          // a C++ event handler threw; the plug-in saw a normal return
  kRunLimit,              // the clock ran past the run limit inside the plug-in
  kStackLimit,            // program code nested in the plug-in deeper than the host allows
};
const char* FaultKindName(FaultKind kind);

struct Fault {
  FaultKind kind;
  std::string text;
};

struct Report {
  std::vector<Fault> faults;
  // What the host let pass that a program most likely did not mean (a picture the host refused,
  // a handler the plug-in never looks at); no fault.
  std::vector<std::string> warnings;
  std::string text;  // every fault, one per line, then the warnings, then notes (residents)
  bool clean() const { return faults.empty(); }
  bool CleanExcept(std::initializer_list<FaultKind> allowed) const;
  int Count(FaultKind kind) const;
  bool Has(FaultKind kind) const { return Count(kind) > 0; }
};

// ---- The host -------------------------------------------------------------------------------

class Trace;  // host/trace.h

// How deep program code (event handlers, posted actions) may nest inside the plug-in by default:
// four times what the field itself allows on one field, and well within a thread's default stack
// (a level takes up to about 13 KB in a sanitizer build, of 8 MB; 2 KB in the 32-bit Windows
// build, of 1 MB).
inline constexpr int kDefaultHandlerDepthLimit = 256;

struct Options {
  std::set<std::string> withheld;  // names the resolver answers with null
  bool logCalls = true;  // keep the texts of Calls(), EventLog() and HookLog(); counts always
  bool runtime = true;   // what ZUNOinRuntime answers
  // Pictures the plug-in made itself with newPicture and still holds with exactly one use at
  // Finish: up to this many count as kept for the library's life (its shared tile picture), not
  // as leaks. Set 0 to count every one.
  int residentPictures = 1;
  // The clock behind GetTickCount: virtual (advancing autoAdvanceMs at every read) or the wall
  // clock.
  bool virtualClock = true;
  DWORD startTime = 1000;
  DWORD autoAdvanceMs = 1;
  // Virtual milliseconds a plug-in call may run before the guard stops it: a kRunLimit fault, the
  // left button pressed and "Stop" called on every receiver of a running method; after twice the
  // limit the process aborts, so that no test hangs.
  DWORD runLimitMs = 600000;
  // Program code nested inside the plug-in at most this deep. Deeper, the host stops the program
  // as its own stack limit would: a kStackLimit fault, and no handler or posted action runs until
  // the outermost one returns (the plug-in sees each call return at once); the host's own Stop
  // (StopRunAfter, the run limit) still comes.
  int handlerDepthLimit = kDefaultHandlerDepthLimit;
  // Records what the program can see of the plug-in into this trace (host/trace.h), which the
  // program owns and keeps beyond the host; null records nothing and costs nothing.
  Trace* trace = nullptr;
  // Called with the entry's host_entry::Index (hostapi/host_entry_list.h) as the plug-in enters
  // each host entry, before the entry counts or does anything: a timing probe, which sees what
  // the host sees and changes nothing the plug-in or a trace can tell. Null calls nothing.
  void (*entryProbe)(void* context, int entry) = nullptr;
  void* entryProbeContext = nullptr;
};

enum class ObjectKind : uint8_t { kInstance, kPicture, kGraphics };

struct Bounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct PictureFormat {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
};

class Host;

// A host window: a 32-bit surface, a window handle and the controls placed on it. Owned by its
// Host; stays valid (closed) until the Host is destroyed.
class Window {
 public:
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool open() const { return open_; }
  bool shown() const { return shown_; }
  HWND hwnd() const { return hwnd_; }
  const std::vector<Ref>& controls() const { return controls_; }

 private:
  friend class Host;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool open_ = true;
  bool shown_ = false;
  HWND hwnd_ = nullptr;
  std::vector<Ref> controls_;
  std::shared_ptr<void> canvas_;  // the surface and its device context
};

// A C++ event handler: the instance first, then the declared arguments.
using EventHandler = std::function<void(Ref self, const std::vector<Value>& args)>;

namespace detail {
// What the host keeps for every handler: the declared arguments in place, no vector built.
using ArgsHandler = std::function<void(Ref self, const Value* args, size_t count)>;
}  // namespace detail

class Host {
 public:
  explicit Host(std::string pluginPath, Options options = {});
  // A plug-in linked into the program (a WebAssembly build has no libraries to load): the host
  // calls this ZUNOPluginMain as it would the loaded one's. Nothing starts such a plug-in afresh
  // (what it caches lives as long as the process), so make one such Host per process; null
  // leaves the host not Loaded().
  explicit Host(ZUNOPluginMainFn pluginMain, Options options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host* Current();

  // ---- Loading and the resolver ----
  bool Loaded() const;  // the plug-in was loaded and ZUNOPluginMain called
  const std::string& LoadError() const;
  void SetWithheld(const std::string& name, bool withheld);
  const std::vector<std::string>& Lookups() const;  // every resolver call, in order
  const std::vector<std::string>& Calls() const;    // every entry call: "RegisterPluginVersion(6)"
  int LookupCount(std::string_view name) const;
  int CallCount(std::string_view entry) const;  // by entry name
  void ClearLogs();

  // ---- Declarations ----
  const ClassInfo* Declarations(std::string_view className) const;  // null when unknown

  // ---- Run time ----
  void SetRuntime(bool runtime);
  bool Runtime() const;

  // ---- Objects ----
  Ref NewInstance(std::string_view className);  // constructor hook run; one program use
  void Hold(Ref object);                        // one more program use
  // Gives back one program use. An object destroyed while the program held a use is reported
  // when it goes (someone dropped a use they did not have); releasing it then does nothing.
  void Release(Ref object);
  bool Alive(Ref object) const;
  int Uses(Ref object) const;  // -1 when dead or unknown
  int ProgramUses(Ref object) const;
  int LiveCount(ObjectKind kind) const;
  std::string ClassOf(Ref instance) const;  // empty when not an instance
  uint8_t* RecordOf(Ref instance) const;    // the library's record: instance + dataOffset
  int Id(Ref object) const;                 // the serial number shown in logs ("#3"); 0 if none

  // ---- Properties and methods, through the records ----
  Value Get(Ref object, std::string_view property);
  void Set(Ref object, std::string_view property, Value value);
  Value Call(Ref object, std::string_view method, std::vector<Value> args = {});

  // ---- Events ----
  void OnEvent(Ref instance, std::string_view event, EventHandler handler);
  // Any callable taking (Ref self, declared arguments...) with Integer as int32_t, Boolean as
  // bool, references as Ref; checked against the declaration.
  template <typename F, typename = std::enable_if_t<!std::is_convertible_v<F, EventHandler>>>
  void OnEvent(Ref instance, std::string_view event, F handler);
  void ClearEvent(Ref instance, std::string_view event);
  const std::vector<std::string>& EventLog() const;  // "Collision(#2, #5, #6)"
  const std::vector<std::string>& HookLog() const;   // "open(#2)", "redraw(#2)", ...
  int EventCount(std::string_view event) const;

  // ---- Windows and controls ----
  Window& OpenWindow(int32_t width, int32_t height, Rgb background = {192, 192, 192});
  Ref AddControl(Window& window, std::string_view className, int32_t left, int32_t top,
                 int32_t width, int32_t height);
  void Show(Window& window);         // open hooks of new controls, then a redraw of each
  void Redraw(Ref control);          // its redraw hook
  void CloseWindow(Window& window);  // close hooks, then the window drops each control
  void Invalidate(Window& window);   // posts WM_PAINT: a redraw when the message is dispatched
  void PostClose(Window& window);    // posts WM_CLOSE
  Bounds ControlBounds(Ref control) const;
  void SetControlBounds(Ref control, Bounds bounds);
  Rgb WindowPixel(const Window& window, int32_t x, int32_t y) const;
  pixels::Surface WindowSurface(const Window& window) const;

  // ---- Pictures and drawing ----
  // Null where newPicture would be (a side outside 1 to 32767, a depth other than 8, 16, 24 or
  // 32, more than 2^31 - 1 bytes of pixels), with a warning in the report.
  Ref NewPicture(int32_t width, int32_t height, int32_t depth);
  Ref MakePicture(int32_t width, int32_t height, int32_t depth,
                  const std::function<Rgb(int32_t x, int32_t y)>& colour);
  Ref LoadPicture(const std::string& pngPath);  // 32-bit; null when unreadable
  static bool PngAvailable();                   // libpng or WIC; otherwise PNG calls fail
  bool SavePng(const Window& window, const std::string& path) const;
  bool SavePng(Ref picture, const std::string& path) const;
  PictureFormat FormatOf(Ref picture) const;  // zeros when not a picture
  pixels::Surface PictureSurface(Ref picture) const;
  Rgb PicturePixel(Ref picture, int32_t x, int32_t y) const;
  int DescriptionLocks(Ref picture) const;
  // Targets are a picture or a graphics; coordinates in the target's pixels, clipped.
  void FillRect(Ref target, int32_t x, int32_t y, int32_t width, int32_t height, Rgb colour);
  void FillOval(Ref target, int32_t x, int32_t y, int32_t width, int32_t height, Rgb colour);
  void DrawLine(Ref target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb colour);
  void SetPixel(Ref target, int32_t x, int32_t y, Rgb colour);
  void DrawPicture(Ref target, Ref picture, int32_t x, int32_t y);
  pixels::Surface TargetSurface(Ref target) const;  // a picture's or a graphics' pixels

  // ---- Input ----
  void KeyDown(int vk);  // posts WM_KEYDOWN to the focus window and sets the live key state
  void KeyUp(int vk);
  void MouseButton(bool down);  // live state of VK_LBUTTON, and WM_LBUTTONDOWN / WM_LBUTTONUP
  // Runs `action` as program code when the plug-in's message loop (or DispatchPending) dispatches
  // it: the way to call methods while a Run is under way.
  void PostAction(std::function<void()> action);
  void DispatchPending();  // dispatches every queued message, as the host's own loop would

  // ---- Clock ----
  DWORD Now() const;
  void SetTime(DWORD ms);
  void Advance(DWORD ms);  // runs the actions that fall due
  void SetAutoAdvance(DWORD ms);
  // `action` runs inside the clock read at which the clock first shows `time` (or later): it may
  // change input and post messages or actions, but must not call into the plug-in.
  void At(DWORD time, std::function<void()> action);
  void After(DWORD delay, std::function<void()> action);
  // After `delay` virtual ms, posts an action that calls "Stop" on the control.
  void StopRunAfter(Ref control, DWORD delay);
  void SetRunLimit(DWORD ms);

  // ---- Output ----
  const std::string& DebugOutput() const;
  const std::vector<Fault>& Faults() const;  // so far

  // Closes open windows, releases program uses, and reports. Later calls return the same report.
  const Report& Finish();

  struct Impl;

 private:
  void Start(std::string pluginPath, Options options, ZUNOPluginMainFn linked, bool linkedIn);
  void OnEventArgs(Ref instance, std::string_view event, detail::ArgsHandler handler);

  std::unique_ptr<Impl> impl_;
};

// ---- Implementation of the typed OnEvent ----------------------------------------------------

namespace detail {

template <typename T>
struct CallableArgs : CallableArgs<decltype(&T::operator())> {};
template <typename C, typename R, typename... A>
struct CallableArgs<R (C::*)(A...) const> {
  using Args = std::tuple<std::decay_t<A>...>;
};
template <typename C, typename R, typename... A>
struct CallableArgs<R (C::*)(A...)> {
  using Args = std::tuple<std::decay_t<A>...>;
};
template <typename R, typename... A>
struct CallableArgs<R (*)(A...)> {
  using Args = std::tuple<std::decay_t<A>...>;
};

template <typename T>
Value::Kind KindOf() {
  if constexpr (std::is_same_v<T, bool>) {
    return Value::Kind::kBoolean;
  } else if constexpr (std::is_same_v<T, Ref>) {
    return Value::Kind::kRef;
  } else {
    static_assert(std::is_same_v<T, int32_t>, "event arguments are int32_t, bool or Ref");
    return Value::Kind::kInteger;
  }
}

template <typename T>
T FromValue(const Value& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v.boolean;
  } else if constexpr (std::is_same_v<T, Ref>) {
    return v.ref;
  } else {
    return v.integer;
  }
}

// Throws std::invalid_argument unless the event's declared arguments have these kinds.
void CheckEventKinds(const Host& host, Ref instance, std::string_view event,
                     const std::vector<Value::Kind>& kinds);

template <typename F, typename Self, typename... A, size_t... I>
ArgsHandler WrapHandler(F f, std::index_sequence<I...>) {
  return [f = std::move(f)](Ref self, [[maybe_unused]] const Value* args, size_t) mutable {
    f(self, FromValue<A>(args[I])...);
  };
}

template <typename F, typename Tuple>
struct Wrapper;
template <typename F, typename Self, typename... A>
struct Wrapper<F, std::tuple<Self, A...>> {
  static_assert(std::is_same_v<Self, Ref>, "an event handler takes the instance (Ref) first");
  static std::vector<Value::Kind> Kinds() { return {KindOf<A>()...}; }
  static ArgsHandler Wrap(F f) {
    return WrapHandler<F, Self, A...>(std::move(f), std::index_sequence_for<A...>{});
  }
};

}  // namespace detail

template <typename F, typename>
void Host::OnEvent(Ref instance, std::string_view event, F handler) {
  using W = detail::Wrapper<F, typename detail::CallableArgs<F>::Args>;
  detail::CheckEventKinds(*this, instance, event, W::Kinds());
  OnEventArgs(instance, event, W::Wrap(std::move(handler)));
}

}  // namespace zuno
