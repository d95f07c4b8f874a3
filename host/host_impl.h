// The inside of the host emulator, shared by its source files: the registered classes, the
// object table with use counts, the windows, the logs and the faults. One file per concept
// implements the members declared here (see the comment on each group).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/call_shapes.h"
#include "host/canvas.h"
#include "host/plugin_loader.h"
#include "host/ref_table.h"
#include "host/region_checksum.h"
#include "host/trace.h"
#include "host/virtual_clock.h"
#include "host/zunohost.h"

#include "platform/standin.h"  // on Windows: host/standin_win32.cpp

namespace zuno {

struct ClassEntry;

// A type named in a declaration text.
enum class TypeKind : uint8_t { kInteger, kBoolean, kPicture, kGraphics, kInstance };
struct TypeInfo {
  TypeKind kind = TypeKind::kInteger;
  const ClassEntry* cls = nullptr;  // kInstance: the class
};
struct TypedSignature {
  std::vector<TypeInfo> params;
  bool hasResult = false;
  TypeInfo result;
  std::vector<shapes::CKind> kinds;  // of params, as the call shapes take them
};
shapes::CKind CKindOf(const TypeInfo& type);
std::vector<shapes::CKind> ParamKinds(const TypedSignature& signature);

struct ClassEntry {
  ClassInfo info;
  std::vector<TypeKind> propertyTypes;  // parallel to info.properties
  std::vector<TypedSignature> methods;  // parallel to info.methods
  std::vector<TypedSignature> events;   // parallel to info.events
  std::vector<int> eventSlots;          // the host-wide slot of each event
  uint32_t number = 0;                  // 1 for the first registered, 2 for the next, ...
};

inline constexpr RecordWord kTokenBase = 0x7E000000u;
inline constexpr size_t kCanaryTail = 32;   // guard bytes after an instance's record
inline constexpr size_t kHandleBlock = 16;  // the block behind a picture or graphics reference
inline constexpr uint8_t kCanaryByte = 0xCB;

struct DeadObject {
  int id = 0;
  ObjectKind kind = ObjectKind::kInstance;
  const ClassEntry* cls = nullptr;
  Gone how = Gone::kLastUse;
};

struct Object {
  ObjectKind kind = ObjectKind::kInstance;
  int id = 0;         // its use count and how its last use went are in its RefTable entry
  Ref ref = nullptr;  // the address of `block`
  std::unique_ptr<uint8_t[]> block;
  size_t blockSize = 0;
  // Instances.
  ClassEntry* cls = nullptr;
  size_t dataOffset = 0;
  bool opened = false;
  bool closed = false;
  bool closedWithWindow = false;
  Bounds bounds;
  Window* window = nullptr;
  // Pictures and graphics.
  std::shared_ptr<Canvas> canvas;
  int descriptionLocks = 0;
  bool madeByPlugin = false;
  int pictureId = 0;  // graphics: the picture it draws on, 0 for a window
  // Instances: the program's event handlers, by the class's event index (null: none).
  std::vector<std::unique_ptr<detail::ArgsHandler>> handlers;
  std::vector<bool> handledAtOpen;  // by event index, as the open hook began
  // The trace (trace_recorder.cpp): its name there, the graphics made on it so far, and its
  // use count at the last boundary that showed it.
  trace::Word identity = 0;
  uint32_t graphicsMade = 0;
  int tracedUses = kNeverTraced;
  bool usesQueued = false;  // in usesChanged
  static constexpr int kNeverTraced = -2;
};

// Who asks for an object: its name in a trace counts among its maker's.
enum class Maker : uint8_t { kProgram, kPlugin };

// The entries behind the resolver; their call counts go by their index in host_entry_list.h.
inline constexpr size_t kEntryCount = host_entry::kCount;
int EntryIndex(std::string_view name);  // -1 when no entry has that name

struct Host::Impl {
  static Impl* current;

  explicit Impl(Host* owner, std::string path, Options opts);
  ~Impl();

  Host* host;
  Options options;
  std::string pluginPath;
  PluginLibrary library;
  bool loaded = false;
  std::string loadError;

  // ---- Logs and faults (host.cpp) ----
  std::vector<std::string> lookups;
  std::vector<std::string> calls;
  std::vector<std::string> eventLog;
  std::vector<std::string> hookLog;
  std::array<int, kEntryCount> callCounts{};              // by EntryIndex
  std::array<int, shapes::kMaxEventSlots> eventCounts{};  // by event slot
  std::vector<Fault> faults;
  std::string debugOutput;
  void AddFault(FaultKind kind, std::string text);
  // Each text once, with the number of times it came; past kMaxWarnings texts only counted.
  std::vector<std::pair<std::string, int>> warnings;
  int warningsLeftOut = 0;
  static constexpr size_t kMaxWarnings = 100;
  void AddWarning(std::string text);

  // ---- Registration (registry.cpp) ----
  int versionCalls = 0;
  std::vector<std::unique_ptr<ClassEntry>> classes;
  struct EventSlot {
    ClassEntry* cls;
    size_t event;
    HostProc trampoline;  // what GetEventInstance answers when there is a handler
  };
  std::vector<EventSlot> eventSlots;
  void RegisterVersion(int32_t version);
  void RegisterRecord(RecordWord* record, bool control);
  ClassEntry* FindClass(std::string_view name) const;

  // ---- Objects and uses (objects.cpp) ----
  std::unordered_map<Ref, std::unique_ptr<Object>> objects;  // owns them
  RefTable refTable;                                         // the same, for lookups
  std::unordered_map<Ref, DeadObject> deadIds;
  // Under a trace, the blocks of dead objects, poisoned under AddressSanitizer and freed with the
  // host, so that no new object gets a dead one's address while the host lives.
  struct Grave {
    std::unique_ptr<uint8_t[]> block;
    size_t size = 0;
  };
  std::vector<Grave> graves;
  void Bury(std::unique_ptr<uint8_t[]> block, size_t size);
  void FreeGraves();
  std::vector<Ref> programRefs;
  int nextId = 1;
  Object* Find(Ref ref) const {
    return ref != nullptr ? refTable.Find(ref) : nullptr;
  }  // live only
  Object* FindKind(Ref ref, ObjectKind kind) const {
    Object* o = Find(ref);
    return o != nullptr && o->kind == kind ? o : nullptr;
  }
  int UsesOf(Ref ref) const {  // -1 when it is not a live object
    const RefTable::Entry* e = refTable.Lookup(ref);
    return e != nullptr ? e->uses : -1;
  }
  std::string Describe(Ref ref) const;
  // Describe, and for a dead reference what it was and how it went: "dead#3 (a picture released
  // by the program)".
  std::string DescribeGone(Ref ref) const;
  Object* NewObject(ObjectKind kind, size_t dataOffset, size_t dataSize, ClassEntry* cls,
                    trace::Word identity);
  // One use for the caller (or the window), placed before its constructor hook runs.
  Object* NewInstance(ClassEntry* cls, Maker maker, Window* window = nullptr, Bounds bounds = {});
  void AddUse(Ref ref);
  void DropUse(Ref ref);
  void Destroy(Ref ref);
  bool CheckCanary(const Object& object);
  void EntryLock(Ref ref) {
    RefTable::Entry* e = refTable.Lookup(ref);
    if (e != nullptr) {
      ++e->uses;
      UsesChanged(e->object);
    } else if (ref != nullptr) {
      LockFault(ref);
    }
  }
  void EntryUnlock(Ref ref) {
    RefTable::Entry* e = refTable.Lookup(ref);
    if (e == nullptr) {
      if (ref != nullptr) UnlockFault(ref);
      return;
    }
    e->lastDrop = Gone::kByPlugin;
    if (--e->uses <= 0) {
      Destroy(ref);
    } else {
      UsesChanged(e->object);
    }
  }
  void LockFault(Ref ref);  // not a live object
  void UnlockFault(Ref ref);
  void AdoptProgramUse(Ref ref);  // a use the program already holds
  void ReleaseProgramUse(Ref ref);

  // ---- Calls into the plug-in and the run guard (plugin_calls.cpp) ----
  // What is running: `prefix` and `name` spell it ("get X", "Update", "redraw").
  struct InFlight {
    Ref receiver;
    const char* prefix;
    std::string_view name;
    std::string What() const { return prefix + std::string(name); }
  };
  std::vector<InFlight> inFlight;
  uint64_t outerStart = 0;
  uint64_t outerReads = 0;
  bool guardFired = false;
  bool guardPressedMouse = false;
  // `prefix` and `name` stay valid until LeavePlugin (literals, declarations).
  void EnterPlugin(Ref receiver, const char* prefix, std::string_view name = {});
  void LeavePlugin();
  void CallHook(Object* instance, RecordWord hook, const char* what);
  DWORD ReadClock();  // GetTickCount, through the stand-in
  void CheckGuard();

  // ---- Properties and methods (properties.cpp) ----
  Value Get(Ref ref, std::string_view property);
  void Set(Ref ref, std::string_view property, const Value& value);
  Value Call(Ref ref, std::string_view method, const std::vector<Value>& args);

  // ---- Events (events.cpp) ----
  // A handler replaced or cleared while handlers run is kept until the outermost one returns.
  int handlerDepth = 0;
  // Program code (handlers, posted actions) running inside the plug-in, and whether the program
  // is stopped after it nested past options.handlerDepthLimit, until the outermost returns.
  int programDepth = 0;
  bool unwinding = false;
  bool MayNest() const { return programDepth < options.handlerDepthLimit && !unwinding; }
  void RefuseNested(const std::string& what);  // `what`: the event or action not run
  void LeaveNested() {
    if (--programDepth == 0) unwinding = false;
  }
  // Handlers of events that a control looks up only as it opens, set after it opened without one:
  // the instance's id and the event, until the event is raised.
  struct LateHandler {
    int id;
    size_t event;
    std::string text;  // "Collision handler of #2"
  };
  std::vector<LateHandler> lateHandlers;
  void NoteOpening(Object* control);  // just before its open hook
  void WarnLateHandlers();            // at Finish
  std::vector<std::unique_ptr<detail::ArgsHandler>> retiredHandlers;
  void RetireHandler(std::unique_ptr<detail::ArgsHandler> handler);
  void OnEvent(Ref ref, std::string_view event, detail::ArgsHandler handler);
  void ClearEvent(Ref ref, std::string_view event);
  HostProc EntryGetEventInstance(Ref ref, RecordWord token);
  void RaiseEvent(int slot, Ref instance, const Value* args, size_t count);

  // ---- Windows and controls (windows.cpp) ----
  std::vector<std::unique_ptr<Window>> windows;
  HWND hostWindow = nullptr;
  Window* WindowOf(HWND hwnd) const;
  size_t WindowIndex(const Window* window) const;  // windows.size() when not one of them
  Window* FocusWindow() const;
  HWND FocusHwnd() const;
  void ShowWindow(Window& window);
  void CloseWindow(Window& window);
  void RedrawControls(Window& window);
  void EntryGetControlBounds(Ref ref, HostRect* bounds);
  void EntryCtlPosSetter(Ref ref, int32_t which, int32_t value);
  Ref EntryGetControlGraphics(Ref ref);

  // ---- Pictures (pictures.cpp) ----
  Object* MakePictureObject(int32_t width, int32_t height, int32_t depth, Maker maker);
  // The program's pictures: one it asked for in `call` and got nil for is a warning.
  Ref ProgramPicture(const char* call, int32_t width, int32_t height, int32_t depth);
  // `target`: the trace name of what it draws on.
  Ref MakeGraphics(const std::shared_ptr<Canvas>& canvas, int pictureId, trace::Word target,
                   uint32_t* madeOnTarget);
  Ref EntryNewPicture(int32_t width, int32_t height, int32_t depth);
  void* EntryGraphicsDC(Ref ref);
  void EntryLockDescription(Ref ref, int32_t* description);
  void EntryUnlockDescription(Ref ref);
  void EntryDrawPicture(void* dc, Ref ref, HostRect* rect, int32_t selector);
  Ref EntryPictureGraphics(Ref ref);
  Canvas* TargetCanvas(Ref target) const;  // a picture's or a graphics' canvas

  // ---- Input and posted program actions (input.cpp) ----
  // An action of the host's own (a Stop that ends a run) runs even while the program is stopped.
  struct PostedAction {
    std::function<void()> run;
    bool hostOwn = false;
  };
  std::map<intptr_t, PostedAction> postedActions;
  intptr_t nextAction = 1;
  void PostAction(std::function<void()> action, bool hostOwn = false);
  void RunPostedAction(intptr_t id);
  void TakeKeyMessage(UINT message, WPARAM vk);

  // ---- Clock ----
  VirtualClock clock;

  // ---- The trace (trace_recorder.cpp); every recording call is made only while it is set ----
  Trace* trace = nullptr;
  size_t programBase = 0;  // inFlight's depth where program code runs now
  uint32_t programMade = 0;
  uint32_t pluginInstancesMade = 0;
  uint32_t pluginPicturesMade = 0;
  std::vector<Object*> usesChanged;   // live objects whose uses changed since the last boundary
  std::vector<trace::Word> usesGone;  // objects a boundary showed, destroyed since
  std::unordered_map<Ref, trace::Word> deadIdentities;
  struct WindowTrace {
    uint32_t graphicsMade = 0;
    Region written;  // by copies since the last boundary
  };
  std::vector<WindowTrace> windowTraces;  // parallel to windows
  std::vector<uint16_t> eventNames;       // by event slot, interned in the trace
  trace::Word NextIdentity(ObjectKind kind, Maker maker);
  trace::Word WordOf(Ref ref) const;
  trace::Word WordOf(const Value& v) const;
  void UsesChanged(Object* o) {
    if (trace != nullptr && !o->usesQueued) {
      o->usesQueued = true;
      usesChanged.push_back(o);
    }
  }
  void TraceGone(Object* o);  // before it is freed
  void TraceEvent(int slot, Ref instance, const Value* args, size_t count);
  void TraceBoundary();
  void TraceCopy(HDC dest, int x, int y, int cx, int cy, int x1, int y1, DWORD rop);
  void TraceResult(Ref receiver, std::string_view name, const Value& v);
  void TraceBounds(Ref control, int32_t which, int32_t value);
  // Program code runs from here: inside a handler or a posted action.
  size_t EnterProgram() {
    const size_t outer = programBase;
    programBase = inFlight.size();
    if (trace != nullptr) TraceBoundary();
    return outer;
  }
  void LeaveProgram(size_t outer) { programBase = outer; }
  void StartTrace();  // at construction, when options.trace is set
  void StopTrace();

  // ---- Teardown (report.cpp) ----
  int baselineBitmaps = 0;
  int baselineDCs = 0;
  bool finished = false;
  Report report;
  const Report& Finish();
  void FreeEverything();  // after the plug-in is gone: no hooks, no checks
};

// The resolver handed to ZUNOPluginMain.
HostProc ZUNO_CALL Resolve(const char* name) noexcept;

// The window handles of the host: the stand-in's windows, or message-only windows on Windows.
HWND MakeHostWindow();
void DestroyHostWindow(HWND hwnd);

// Message that carries a posted program action to the host's own window.
inline constexpr UINT kActionMessage = WM_USER + 0x5A;

// Case-insensitive ASCII comparison, as the host language compares names.
bool SameName(std::string_view a, std::string_view b);

}  // namespace zuno
