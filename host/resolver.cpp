// The resolver handed to ZUNOPluginMain and the host entries behind it, one function per row of
// host_entry_list.h. Every lookup is logged in order; a withheld or unknown name is answered with
// null. Every entry call is counted and, when calls are logged, logged with its arguments, then
// handed to the current host.
#include <iterator>
#include <string>
#include <type_traits>

#include "host/host_impl.h"

namespace zuno {
namespace {

using host_entry::Index;

// Kept out of line so that the string building does not weigh on entries when logging is off.
template <typename Args>
[[gnu::cold, gnu::noinline]] void LogCall(Host::Impl* host, Index entry, const Args& args) {
  host->calls.push_back(std::string(host_entry::kNames[entry]) + "(" + args(*host) + ")");
}

// Tells the probe, counts the call and, when calls are logged, logs it with the arguments that
// `args(host)` spells.
template <typename Args>
Host::Impl* Enter(Index entry, const Args& args) {
  // Without a current host the call leaves no mark: no probe, no count, no log. Callers must test
  // the result for null before using it.
  Host::Impl* host = Host::Impl::current;
  if (host == nullptr) return nullptr;
  // The probe runs first, so it sees callCounts without the call it is being told about.
  if (host->options.entryProbe != nullptr)
    host->options.entryProbe(host->options.entryProbeContext, entry);
  ++host->callCounts[entry];
  // The arguments are spelled only when logging is on, and before the entry acts. A nested entry
  // call therefore appears after the call that caused it.
  if (host->options.logCalls) LogCall(host, entry, args);
  if (!host->clock.isVirtual()) host->clock.RunDue();  // the wall clock has no reads to hook
  return host;
}

using Impl = Host::Impl;

// A null pointer gives a bare null, while the text null comes out in quotes, so the log tells them
// apart.
std::string Quote(const char* text) {
  return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

// The name word holds the address of the characters. With logging on it is read before
// RegisterRecord sees the record, so it must be zero or point to terminated text.
std::string RecordName(const RecordWord* record) {
  if (record == nullptr) return "null";
  return Quote(reinterpret_cast<const char*>(record[class_record::kName]));
}

std::string Text(int32_t v) {
  return std::to_string(v);
}

// Like the other entries this is noexcept: an exception ends the process instead of unwinding into
// the plug-in's frames. Capturing by reference is fine, as Enter runs the lambda before it
// returns.
void ZUNO_CALL RegisterPluginVersion(int32_t version) noexcept {
  if (Impl* h =
          Enter(host_entry::RegisterPluginVersion, [&](const Impl&) { return Text(version); })) {
    h->RegisterVersion(version);
  }
}

void ZUNO_CALL PluginRegisterClass(RecordWord* record) noexcept {
  if (Impl* h =
          Enter(host_entry::PluginRegisterClass, [&](const Impl&) { return RecordName(record); })) {
    h->RegisterRecord(record, false);
  }
}

// Differs from PluginRegisterClass only in the flag, which marks the record as a control.
void ZUNO_CALL PluginRegisterControl(RecordWord* record) noexcept {
  if (Impl* h = Enter(host_entry::PluginRegisterControl,
                      [&](const Impl&) { return RecordName(record); })) {
    h->RegisterRecord(record, true);
  }
}

// Answers 0 when there is no current host, the same as for a host whose runtime option is off.
uint8_t ZUNO_CALL ZUNOinRuntime() noexcept {
  const Impl* h = Enter(host_entry::ZUNOinRuntime, [](const Impl&) { return std::string(); });
  return h != nullptr && h->options.runtime ? 1 : 0;
}

void ZUNO_CALL ZUNOLockObject(HostRef object) noexcept {
  if (Impl* h = Enter(host_entry::ZUNOLockObject,
                      [&](const Impl& self) { return self.Describe(object); })) {
    h->EntryLock(object);
  }
}

// The log line is built before the unlock, so it describes the object as it was even if this gives
// back the last use.
void ZUNO_CALL ZUNOUnlockObject(HostRef object) noexcept {
  if (Impl* h = Enter(host_entry::ZUNOUnlockObject,
                      [&](const Impl& self) { return self.Describe(object); })) {
    h->EntryUnlock(object);
  }
}

HostRef ZUNO_CALL PluginNewInstance(const char* className) noexcept {
  Impl* h = Enter(host_entry::PluginNewInstance, [&](const Impl&) { return Quote(className); });
  if (h == nullptr) return nullptr;
  // A null name is a fault, and it must be caught before FindClass. An unknown name just gets
  // null, with no fault added here.
  if (className == nullptr) {
    h->AddFault(FaultKind::kNullArgument, "PluginNewInstance(null)");
    return nullptr;
  }
  ClassEntry* cls = h->FindClass(className);
  if (cls == nullptr) return nullptr;
  // Maker::kPlugin records who asked for the instance. Creation can fail, so the object is tested
  // before its reference is read.
  Object* o = h->NewInstance(cls, Maker::kPlugin);
  return o != nullptr ? o->ref : nullptr;
}

HostProc ZUNO_CALL GetEventInstance(HostRef instance, RecordWord token) noexcept {
  Impl* h = Enter(host_entry::GetEventInstance, [&](const Impl& self) {
    return self.Describe(instance) + ", " + std::to_string(token);
  });
  return h != nullptr ? h->EntryGetEventInstance(instance, token) : nullptr;
}

// `bounds` is left out of the log, since it is filled only after the line has been written.
void ZUNO_CALL GetControlBounds(HostRef instance, HostRect* bounds) noexcept {
  if (Impl* h = Enter(host_entry::GetControlBounds,
                      [&](const Impl& self) { return self.Describe(instance); })) {
    h->EntryGetControlBounds(instance, bounds);
  }
}

void ZUNO_CALL ctlPosSetter(HostRef instance, int32_t which, int32_t value) noexcept {
  Impl* h = Enter(host_entry::ctlPosSetter, [&](const Impl& self) {
    return self.Describe(instance) + ", " + Text(which) + ", " + Text(value);
  });
  if (h != nullptr) h->EntryCtlPosSetter(instance, which, value);
}

HostRef ZUNO_CALL ZUNOGetControlGraphics(HostRef instance) noexcept {
  Impl* h = Enter(host_entry::ZUNOGetControlGraphics,
                  [&](const Impl& self) { return self.Describe(instance); });
  return h != nullptr ? h->EntryGetControlGraphics(instance) : nullptr;
}

void* ZUNO_CALL ZUNOGraphicsDC(HostRef graphics) noexcept {
  Impl* h =
      Enter(host_entry::ZUNOGraphicsDC, [&](const Impl& self) { return self.Describe(graphics); });
  return h != nullptr ? h->EntryGraphicsDC(graphics) : nullptr;
}

// As with GetControlBounds, the output pointer is passed on but not logged.
void ZUNO_CALL lockPictureDescription(HostRef picture, int32_t* description) noexcept {
  Impl* h = Enter(host_entry::lockPictureDescription,
                  [&](const Impl& self) { return self.Describe(picture); });
  if (h != nullptr) h->EntryLockDescription(picture, description);
}

void ZUNO_CALL unlockPictureDescription(HostRef picture) noexcept {
  Impl* h = Enter(host_entry::unlockPictureDescription,
                  [&](const Impl& self) { return self.Describe(picture); });
  if (h != nullptr) h->EntryUnlockDescription(picture);
}

void ZUNO_CALL drawPicturePrimitive(void* dc, HostRef picture, HostRect* rect,
                                    int32_t selector) noexcept {
  // The DC is logged only as present or null, because handle values change between runs and would
  // make logs differ.
  Impl* h = Enter(host_entry::drawPicturePrimitive, [&](const Impl& self) {
    std::string args = (dc == nullptr ? "null, " : "dc, ") + self.Describe(picture) + ", ";
    // The order is top, left, bottom, right: {10,20,42,84} is 32 high and 64 wide. The null test
    // protects only the log; the pointer goes on to EntryDrawPicture as it came.
    args += rect == nullptr ? std::string("null")
                            : "{" + Text(rect->top) + "," + Text(rect->left) + "," +
                                  Text(rect->bottom) + "," + Text(rect->right) + "}";
    return args + ", " + Text(selector);
  });
  if (h != nullptr) h->EntryDrawPicture(dc, picture, rect, selector);
}

// The sizes are passed on unchecked, so any limits are for EntryNewPicture to apply.
HostRef ZUNO_CALL newPicture(int32_t width, int32_t height, int32_t depth) noexcept {
  Impl* h = Enter(host_entry::newPicture, [&](const Impl&) {
    return Text(width) + ", " + Text(height) + ", " + Text(depth);
  });
  return h != nullptr ? h->EntryNewPicture(width, height, depth) : nullptr;
}

HostRef ZUNO_CALL pluginPictureGraphicsGetter(HostRef picture) noexcept {
  Impl* h = Enter(host_entry::pluginPictureGraphicsGetter,
                  [&](const Impl& self) { return self.Describe(picture); });
  return h != nullptr ? h->EntryPictureGraphics(picture) : nullptr;
}

// HostProc serves only to carry the address. The receiver must cast it back to the entry's own
// type before calling.
template <typename F>
HostProc Proc(F* f) {
  return reinterpret_cast<HostProc>(f);
}

// By index, one function per entry of the list.
const HostProc kEntryProcs[] = {
#define ZUNO_ENTRY_PROC(name, result, params, args) Proc(&name),
    ZUNO_HOST_ENTRIES(ZUNO_ENTRY_PROC)
#undef ZUNO_ENTRY_PROC
};
// Resolve uses an index found in kNames to read this table, so both need the same length and
// order. The assert checks the length; the order comes from ZUNO_HOST_ENTRIES.
static_assert(std::size(kEntryProcs) == host_entry::kCount);

// The exact types the plug-in casts to; a mismatch here would be a call through the wrong type.
#define ZUNO_CHECK_ENTRY_TYPE(name, result, params, args) \
  static_assert(std::is_convertible_v<decltype(&name), ::name##Fn>, #name);
// Convertible rather than same, because the entries are noexcept: such a function pointer converts
// to the plain type but is not identical to it.
ZUNO_HOST_ENTRIES(ZUNO_CHECK_ENTRY_TYPE)
#undef ZUNO_CHECK_ENTRY_TYPE

}  // namespace

// The match is exact, including case. Callers must test for -1 before using the result as an
// index.
int EntryIndex(std::string_view name) {
  for (int i = 0; i < host_entry::kCount; ++i) {
    if (name == host_entry::kNames[i]) return i;
  }
  return -1;
}

// Handed to ZUNOPluginMain.
HostProc ZUNO_CALL Resolve(const char* name) noexcept {
  Impl* h = Impl::current;
  if (h == nullptr) return nullptr;
  // The placeholder is needed because a string cannot be built from a null pointer. Logging comes
  // before the refusals below, so refused names are recorded too.
  h->lookups.push_back(name != nullptr ? name : "(null)");
  // Null is tested first, as count would build a string from it. Withheld names are refused before
  // the search, so an entry that exists can be hidden.
  if (name == nullptr || h->options.withheld.count(name) != 0) return nullptr;
  const int i = EntryIndex(name);
  return i < 0 ? nullptr : kEntryProcs[i];
}

}  // namespace zuno
