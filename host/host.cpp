// The Host: loading the plug-in into a fresh emulator, the hooks into the Win32 stand-in (clock,
// debug output), the logs and faults, and the public calls that only forward to the parts.
#include <exception>
#include <stdexcept>
#include <utility>

#include "host/host_impl.h"

namespace zuno {

// Runs the life of one emulator and offers its public calls. Constructing a Host makes it the
// process-wide current one, installs the clock and debug hooks, takes the bitmap and DC baselines
// and only then runs the plug-in's main function with the resolver. In between, the public calls
// read or change the shared Impl, largely by handing over to its members. Destruction finishes the
// report first, then unloads the plug-in, frees the objects and takes the hooks out.
Host::Impl* Host::Impl::current = nullptr;

namespace {

DWORD ReadVirtualClock(void* context) {
  // The context is the raw Impl pointer that Start registered, so the hook has to be taken out
  // before that Impl dies, as ~Host does.
  return static_cast<Host::Impl*>(context)->ReadClock();
}

void TakeDebugText(const char* text, void* context) {
  if (text != nullptr) static_cast<Host::Impl*>(context)->debugOutput += text;
}

// An action scheduled on the clock may run inside the plug-in's clock read: nothing may be thrown
// through it.
std::function<void()> Guarded(Host::Impl* host, std::function<void()> action) {
  // An empty action is skipped; calling it would throw bad_function_call and be logged as a fault.
  // The raw host pointer holds because the clock that keeps this wrapper is a member of the same
  // Impl.
  return [host, action = std::move(action)] {
    try {
      if (action) action();
    } catch (const std::exception& e) {
      host->AddFault(FaultKind::kHandlerThrew,
                     std::string("a scheduled action threw: ") + e.what());
    } catch (...) {
      host->AddFault(FaultKind::kHandlerThrew, "a scheduled action threw");
    }
  };
}

}  // namespace

// The clock is built from the member `options`, since `opts` has been moved from by then. That
// relies on `options` being declared before `clock` in Impl: members are initialised in
// declaration order, not in the order written here.
Host::Impl::Impl(Host* owner, std::string path, Options opts)
    : host(owner),
      options(std::move(opts)),
      pluginPath(std::move(path)),
      clock(options.virtualClock, options.startTime, options.autoAdvanceMs) {}

Host::Impl::~Impl() = default;

void Host::Impl::AddFault(FaultKind kind, std::string text) {
  faults.push_back(Fault{kind, std::string(FaultKindName(kind)) + ": " + std::move(text)});
}

void Host::Impl::AddWarning(std::string text) {
  // A text already listed is counted even when the list is full. With 100 texts listed, a new one
  // only raises warningsLeftOut, and raises it again each time it returns.
  for (auto& [seen, times] : warnings) {
    if (seen == text) {
      ++times;
      return;
    }
  }
  if (warnings.size() < kMaxWarnings) {
    warnings.emplace_back(std::move(text), 1);
  } else {
    ++warningsLeftOut;
  }
}

// ---- Construction and teardown ----

Host::Host(std::string pluginPath, Options options) {
  Start(std::move(pluginPath), std::move(options), nullptr, false);
}

Host::Host(ZUNOPluginMainFn pluginMain, Options options) {
  // The flag lets Start tell a null pluginMain, which is a load error, from a host that is to load
  // its plug-in from a path.
  Start({}, std::move(options), pluginMain, true);
}

void Host::Start(std::string pluginPath, Options options, ZUNOPluginMainFn linked, bool linkedIn) {
  if (Impl::current != nullptr) throw std::logic_error("only one zuno::Host may exist at a time");
  impl_ = std::make_unique<Impl>(this, std::move(pluginPath), std::move(options));
  Impl* h = impl_.get();
  // Set before the plug-in runs below, because the resolver's signature carries a name and no host
  // pointer.
  Impl::current = h;
  StandinReset();
  if (h->clock.isVirtual()) StandinSetClock(&ReadVirtualClock, h);
  StandinSetDebugSink(&TakeDebugText, h);
  if (h->options.trace != nullptr) h->StartTrace();
  // Taken before the plug-in's main function runs, so bitmaps and DCs it makes there come on top
  // of the baseline.
  h->baselineBitmaps = StandinLiveBitmaps();
  h->baselineDCs = StandinLiveDCs();
  h->hostWindow = MakeHostWindow();
  if (linkedIn && linked == nullptr) h->loadError = "no ZUNOPluginMain was given";
  if (!linkedIn && h->library.Load(h->pluginPath, &h->loadError)) linked = h->library.main();
  // A failed load does not throw: the Host exists with Loaded() false, and the plug-in's main
  // function is not run.
  if (linked == nullptr) return;
  h->loaded = true;
  linked(&Resolve);
}

Host::~Host() {
  Impl* h = impl_.get();
  try {
    // Skipped when the program has already asked for the report through Finish().
    if (!h->finished) h->Finish();
  } catch (...) {
    // Nothing may leave a destructor; the report is as far as it got.
  }
  h->StopTrace();       // the plug-in's own teardown is no longer the program's to see
  h->library.Unload();  // the plug-in's own teardown may still reach the entries
  h->FreeEverything();
  for (const auto& w : h->windows) DestroyHostWindow(w->hwnd_);
  DestroyHostWindow(h->hostWindow);
  // Both hooks hold the raw Impl pointer, and impl_ is destroyed right after this body ends.
  StandinSetClock(nullptr, nullptr);
  StandinSetDebugSink(nullptr, nullptr);
  StandinReset();
  // Cleared near the very end because entries may still be reached while the plug-in unloads. From
  // here on a new Host can be constructed.
  Impl::current = nullptr;
}

Host* Host::Current() {
  return Impl::current != nullptr ? Impl::current->host : nullptr;
}

// ---- Loading and the resolver ----

bool Host::Loaded() const {
  return impl_->loaded;
}
const std::string& Host::LoadError() const {
  return impl_->loadError;
}

void Host::SetWithheld(const std::string& name, bool withheld) {
  if (withheld) {
    impl_->options.withheld.insert(name);
  } else {
    impl_->options.withheld.erase(name);
  }
}

const std::vector<std::string>& Host::Lookups() const {
  return impl_->lookups;
}
const std::vector<std::string>& Host::Calls() const {
  return impl_->calls;
}

int Host::LookupCount(std::string_view name) const {
  int n = 0;
  // An exact comparison: a lookup logged as "GetX" does not count for "getx".
  for (const std::string& l : impl_->lookups) n += l == name ? 1 : 0;
  return n;
}

int Host::CallCount(std::string_view entry) const {
  const int i = EntryIndex(entry);
  // An unknown entry has index -1 and counts as 0 calls instead of indexing the array.
  return i < 0 ? 0 : impl_->callCounts[static_cast<size_t>(i)];
}

void Host::ClearLogs() {
  // Logs and their counters are cleared together so that they keep agreeing. Faults, warnings and
  // debug output stay.
  impl_->lookups.clear();
  impl_->calls.clear();
  impl_->callCounts.fill(0);
  impl_->eventLog.clear();
  impl_->hookLog.clear();
  impl_->eventCounts.fill(0);
}

const ClassInfo* Host::Declarations(std::string_view className) const {
  const ClassEntry* c = impl_->FindClass(className);
  // The entry is held through a unique_ptr, so registering more classes does not move what this
  // points to.
  return c != nullptr ? &c->info : nullptr;
}

void Host::SetRuntime(bool runtime) {
  impl_->options.runtime = runtime;
}
bool Host::Runtime() const {
  return impl_->options.runtime;
}

// ---- Objects ----

Ref Host::NewInstance(std::string_view className) {
  ClassEntry* cls = impl_->FindClass(className);
  if (cls == nullptr) throw std::invalid_argument("no class " + std::string(className));
  Object* o = impl_->NewInstance(cls, Maker::kProgram);
  if (o == nullptr) return nullptr;
  // The new instance already carries one use for its caller. It is only recorded as the program's
  // here; counting it again would keep the object alive after the program's Release.
  impl_->AdoptProgramUse(o->ref);
  return o->ref;
}

void Host::Hold(Ref object) {
  if (impl_->Find(object) == nullptr) {
    throw std::invalid_argument("Hold: " + impl_->DescribeGone(object) + " is not alive");
  }
  // Each use the program takes is one entry in programRefs. Two Holds of the same object add two
  // entries and need two Releases.
  impl_->AddUse(object);
  impl_->programRefs.push_back(object);
}

void Host::Release(Ref object) {
  // A reference that never named an object is not among the dead ones, so it goes on to the throw
  // below.
  if (impl_->Find(object) == nullptr && impl_->deadIds.count(object) != 0) return;  // reported
  // Keeps the program from dropping a use that belongs to someone else: an object with 2 uses,
  // none of them the program's, is refused.
  if (ProgramUses(object) == 0) {
    throw std::invalid_argument("Release: the program holds no use of " + impl_->Describe(object));
  }
  impl_->ReleaseProgramUse(object);
}

bool Host::Alive(Ref object) const {
  return impl_->Find(object) != nullptr;
}

int Host::Uses(Ref object) const {
  // Gives -1 for a reference that is not a live object.
  return impl_->UsesOf(object);
}

int Host::ProgramUses(Ref object) const {
  int n = 0;
  for (const Ref r : impl_->programRefs) n += r == object ? 1 : 0;
  return n;
}

int Host::LiveCount(ObjectKind kind) const {
  int n = 0;
  for (const auto& [ref, o] : impl_->objects) n += o->kind == kind ? 1 : 0;
  return n;
}

std::string Host::ClassOf(Ref instance) const {
  const Object* o = impl_->FindKind(instance, ObjectKind::kInstance);
  return o != nullptr ? o->cls->info.name : std::string();
}

uint8_t* Host::RecordOf(Ref instance) const {
  const Object* o = impl_->FindKind(instance, ObjectKind::kInstance);
  // The record starts dataOffset bytes into the instance's block. The pointer is good only while
  // the instance lives.
  return o != nullptr ? o->block.get() + o->dataOffset : nullptr;
}

int Host::Id(Ref object) const {
  // Live objects are asked first, since a new object may sit at a dead one's address. Ids start at
  // 1, which leaves 0 for a reference never seen.
  if (const Object* o = impl_->Find(object)) return o->id;
  const auto dead = impl_->deadIds.find(object);
  return dead != impl_->deadIds.end() ? dead->second.id : 0;
}

// ---- Properties, methods, events ----

Value Host::Get(Ref object, std::string_view property) {
  const Value v = impl_->Get(object, property);
  if (impl_->trace != nullptr) impl_->TraceResult(object, property, v);
  return v;
}

void Host::Set(Ref object, std::string_view property, Value value) {
  impl_->Set(object, property, value);
}

Value Host::Call(Ref object, std::string_view method, std::vector<Value> args) {
  const Value v = impl_->Call(object, method, args);
  // A method without a result gives kNone, and then no result is traced.
  if (impl_->trace != nullptr && v.kind != Value::Kind::kNone) {
    impl_->TraceResult(object, method, v);
  }
  return v;
}

void Host::OnEvent(Ref instance, std::string_view event, EventHandler handler) {
  OnEventArgs(instance, event,
              [handler = std::move(handler)](Ref self, const Value* args, size_t count) {
                handler(self, std::vector<Value>(args, args + count));
              });
}

void Host::OnEventArgs(Ref instance, std::string_view event, detail::ArgsHandler handler) {
  impl_->OnEvent(instance, event, std::move(handler));
}

void Host::ClearEvent(Ref instance, std::string_view event) {
  impl_->ClearEvent(instance, event);
}

const std::vector<std::string>& Host::EventLog() const {
  return impl_->eventLog;
}
const std::vector<std::string>& Host::HookLog() const {
  return impl_->hookLog;
}

int Host::EventCount(std::string_view event) const {
  // Counted by slot; events of the same name in several classes count together.
  int n = 0;
  // A slot number indexes both eventSlots and eventCounts. If two classes declare "Click" and
  // theirs were raised 2 and 3 times, the result is 5.
  for (size_t slot = 0; slot < impl_->eventSlots.size(); ++slot) {
    const Impl::EventSlot& s = impl_->eventSlots[slot];
    if (s.cls->info.events[s.event].signature.name == event) n += impl_->eventCounts[slot];
  }
  return n;
}

// ---- Pictures ----

Ref Host::NewPicture(int32_t width, int32_t height, int32_t depth) {
  return impl_->ProgramPicture("NewPicture", width, height, depth);
}

Ref Host::MakePicture(int32_t width, int32_t height, int32_t depth,
                      const std::function<Rgb(int32_t x, int32_t y)>& colour) {
  const Ref picture = impl_->ProgramPicture("MakePicture", width, height, depth);
  if (picture == nullptr) return nullptr;
  // The surface is a view of the picture's own pixels, so writing through it changes the picture.
  // Colours are asked for row by row: a 2 by 2 picture asks for (0,0), (1,0), (0,1), (1,1).
  const pixels::Surface s = PictureSurface(picture);
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) pixels::WriteColour(s, x, y, colour(x, y));
  }
  return picture;
}

PictureFormat Host::FormatOf(Ref picture) const {
  const Object* p = impl_->FindKind(picture, ObjectKind::kPicture);
  // A dead reference, or one that is not a picture, gives a default format instead of an error.
  if (p == nullptr) return {};
  const pixels::Surface& s = p->canvas->surface();
  return PictureFormat{s.width, s.height, s.depth};
}

pixels::Surface Host::PictureSurface(Ref picture) const {
  const Object* p = impl_->FindKind(picture, ObjectKind::kPicture);
  return p != nullptr ? p->canvas->surface() : pixels::Surface{};
}

Rgb Host::PicturePixel(Ref picture, int32_t x, int32_t y) const {
  return pixels::ReadColour(PictureSurface(picture), x, y);
}

int Host::DescriptionLocks(Ref picture) const {
  const Object* p = impl_->FindKind(picture, ObjectKind::kPicture);
  return p != nullptr ? p->descriptionLocks : 0;
}

// ---- Clock ----

DWORD Host::Now() const {
  return impl_->clock.Now();
}
void Host::SetTime(DWORD ms) {
  impl_->clock.Set(ms);
}
void Host::Advance(DWORD ms) {
  impl_->clock.Advance(ms);
}
void Host::SetAutoAdvance(DWORD ms) {
  impl_->clock.SetStep(ms);
}
void Host::SetRunLimit(DWORD ms) {
  impl_->options.runLimitMs = ms;
}

void Host::At(DWORD time, std::function<void()> action) {
  impl_->clock.At(time, Guarded(impl_.get(), std::move(action)));
}

void Host::After(DWORD delay, std::function<void()> action) {
  impl_->clock.After(delay, Guarded(impl_.get(), std::move(action)));
}

void Host::StopRunAfter(Ref control, DWORD delay) {
  Impl* h = impl_.get();
  // Works in two steps because the timer may fire inside the plug-in's clock read: it only posts
  // an action there, and Stop is called when that action runs.
  After(delay, [h, control] {
    h->PostAction(
        [h, control] {
          // Looked up again at this point, as the control may have been destroyed since the stop
          // was scheduled.
          if (h->FindKind(control, ObjectKind::kInstance) != nullptr) h->Call(control, "Stop", {});
        },
        true);
  });
}

// ---- Output ----

const std::string& Host::DebugOutput() const {
  return impl_->debugOutput;
}
const std::vector<Fault>& Host::Faults() const {
  return impl_->faults;
}
const Report& Host::Finish() {
  return impl_->Finish();
}

std::ostream& operator<<(std::ostream& out, const Value& v) {
  switch (v.kind) {
    case Value::Kind::kNone:
      return out << "(none)";
    case Value::Kind::kInteger:
      return out << v.integer;
    case Value::Kind::kBoolean:
      return out << (v.boolean ? "true" : "false");
    case Value::Kind::kRef:
      return out << "ref " << static_cast<const void*>(v.ref);
    case Value::Kind::kString:
      // A null text prints as an empty pair of quotes, since streaming a null char pointer is
      // undefined.
      return out << '"' << (v.text != nullptr ? v.text : "") << '"';
  }
  // Reached only when the kind holds none of the listed values.
  return out;
}

}  // namespace zuno
