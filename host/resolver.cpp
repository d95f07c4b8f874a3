// The resolver handed to ZUNOPluginMain and the 17 host entries behind it. Every lookup is
// logged in order; a withheld or unknown name is answered with null. Every entry call is logged
// with its arguments and counted by name, then handed to the current host.
#include <cstring>
#include <string>
#include <type_traits>

#include "host/host_impl.h"

namespace zuno {
namespace {

Host::Impl* Enter(const char* entry, const std::string& args) {
  Host::Impl* host = Host::Impl::current;
  if (host == nullptr) return nullptr;
  host->LogCall(entry, std::string(entry) + "(" + args + ")");
  if (!host->clock.isVirtual()) host->clock.RunDue();  // the wall clock has no reads to hook
  return host;
}

std::string Quote(const char* text) {
  return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

std::string RecordName(const RecordWord* record) {
  if (record == nullptr) return "null";
  return Quote(reinterpret_cast<const char*>(record[class_record::kName]));
}

void ZUNO_CALL RegisterPluginVersion(int32_t version) noexcept {
  if (Host::Impl* h = Enter("RegisterPluginVersion", std::to_string(version))) {
    h->RegisterVersion(version);
  }
}

void ZUNO_CALL PluginRegisterClass(RecordWord* record) noexcept {
  if (Host::Impl* h = Enter("PluginRegisterClass", RecordName(record))) {
    h->RegisterRecord(record, false);
  }
}

void ZUNO_CALL PluginRegisterControl(RecordWord* record) noexcept {
  if (Host::Impl* h = Enter("PluginRegisterControl", RecordName(record))) {
    h->RegisterRecord(record, true);
  }
}

uint8_t ZUNO_CALL ZUNOinRuntime() noexcept {
  Host::Impl* h = Enter("ZUNOinRuntime", "");
  return h != nullptr && h->options.runtime ? 1 : 0;
}

void ZUNO_CALL ZUNOLockObject(HostRef object) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  if ((h = Enter("ZUNOLockObject", h->Describe(object)))) h->EntryLock(object);
}

void ZUNO_CALL ZUNOUnlockObject(HostRef object) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  if ((h = Enter("ZUNOUnlockObject", h->Describe(object)))) h->EntryUnlock(object);
}

HostRef ZUNO_CALL PluginNewInstance(const char* className) noexcept {
  Host::Impl* h = Enter("PluginNewInstance", Quote(className));
  if (h == nullptr) return nullptr;
  if (className == nullptr) {
    h->AddFault(FaultKind::kNullArgument, "PluginNewInstance(null)");
    return nullptr;
  }
  ClassEntry* cls = h->FindClass(className);
  if (cls == nullptr) return nullptr;
  Object* o = h->NewInstance(cls);
  return o != nullptr ? o->ref : nullptr;
}

HostProc ZUNO_CALL GetEventInstance(HostRef instance, RecordWord token) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return nullptr;
  h = Enter("GetEventInstance", h->Describe(instance) + ", " + std::to_string(token));
  return h != nullptr ? h->EntryGetEventInstance(instance, token) : nullptr;
}

void ZUNO_CALL GetControlBounds(HostRef instance, HostRect* bounds) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  if ((h = Enter("GetControlBounds", h->Describe(instance)))) {
    h->EntryGetControlBounds(instance, bounds);
  }
}

void ZUNO_CALL ctlPosSetter(HostRef instance, int32_t which, int32_t value) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  h = Enter("ctlPosSetter",
            h->Describe(instance) + ", " + std::to_string(which) + ", " + std::to_string(value));
  if (h != nullptr) h->EntryCtlPosSetter(instance, which, value);
}

HostRef ZUNO_CALL ZUNOGetControlGraphics(HostRef instance) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return nullptr;
  h = Enter("ZUNOGetControlGraphics", h->Describe(instance));
  return h != nullptr ? h->EntryGetControlGraphics(instance) : nullptr;
}

void* ZUNO_CALL ZUNOGraphicsDC(HostRef graphics) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return nullptr;
  h = Enter("ZUNOGraphicsDC", h->Describe(graphics));
  return h != nullptr ? h->EntryGraphicsDC(graphics) : nullptr;
}

void ZUNO_CALL lockPictureDescription(HostRef picture, int32_t* description) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  if ((h = Enter("lockPictureDescription", h->Describe(picture)))) {
    h->EntryLockDescription(picture, description);
  }
}

void ZUNO_CALL unlockPictureDescription(HostRef picture) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  if ((h = Enter("unlockPictureDescription", h->Describe(picture)))) {
    h->EntryUnlockDescription(picture);
  }
}

void ZUNO_CALL drawPicturePrimitive(void* dc, HostRef picture, HostRect* rect,
                                    int32_t selector) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return;
  std::string args = h->Describe(picture);
  if (rect != nullptr) {
    args = (dc == nullptr ? "null, " : "dc, ") + args + ", {" + std::to_string(rect->top) + "," +
           std::to_string(rect->left) + "," + std::to_string(rect->bottom) + "," +
           std::to_string(rect->right) + "}, " + std::to_string(selector);
  }
  if ((h = Enter("drawPicturePrimitive", args))) h->EntryDrawPicture(dc, picture, rect, selector);
}

HostRef ZUNO_CALL newPicture(int32_t width, int32_t height, int32_t depth) noexcept {
  Host::Impl* h = Enter("newPicture", std::to_string(width) + ", " + std::to_string(height) + ", " +
                                          std::to_string(depth));
  return h != nullptr ? h->EntryNewPicture(width, height, depth) : nullptr;
}

HostRef ZUNO_CALL pluginPictureGraphicsGetter(HostRef picture) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return nullptr;
  h = Enter("pluginPictureGraphicsGetter", h->Describe(picture));
  return h != nullptr ? h->EntryPictureGraphics(picture) : nullptr;
}

template <typename F>
HostProc Proc(F* f) {
  return reinterpret_cast<HostProc>(f);
}

struct EntryName {
  const char* name;
  HostProc proc;
};

const EntryName kEntries[] = {
    {"RegisterPluginVersion", Proc(&RegisterPluginVersion)},
    {"PluginRegisterClass", Proc(&PluginRegisterClass)},
    {"PluginRegisterControl", Proc(&PluginRegisterControl)},
    {"ZUNOinRuntime", Proc(&ZUNOinRuntime)},
    {"ZUNOLockObject", Proc(&ZUNOLockObject)},
    {"ZUNOUnlockObject", Proc(&ZUNOUnlockObject)},
    {"PluginNewInstance", Proc(&PluginNewInstance)},
    {"GetEventInstance", Proc(&GetEventInstance)},
    {"GetControlBounds", Proc(&GetControlBounds)},
    {"ctlPosSetter", Proc(&ctlPosSetter)},
    {"ZUNOGetControlGraphics", Proc(&ZUNOGetControlGraphics)},
    {"ZUNOGraphicsDC", Proc(&ZUNOGraphicsDC)},
    {"lockPictureDescription", Proc(&lockPictureDescription)},
    {"unlockPictureDescription", Proc(&unlockPictureDescription)},
    {"drawPicturePrimitive", Proc(&drawPicturePrimitive)},
    {"newPicture", Proc(&newPicture)},
    {"pluginPictureGraphicsGetter", Proc(&pluginPictureGraphicsGetter)},
};

// The exact types the plug-in casts to; a mismatch here would be a call through the wrong type.
static_assert(std::is_convertible_v<decltype(&RegisterPluginVersion), RegisterPluginVersionFn>);
static_assert(std::is_convertible_v<decltype(&PluginRegisterClass), PluginRegisterClassFn>);
static_assert(std::is_convertible_v<decltype(&PluginRegisterControl), PluginRegisterControlFn>);
static_assert(std::is_convertible_v<decltype(&ZUNOinRuntime), ZUNOinRuntimeFn>);
static_assert(std::is_convertible_v<decltype(&ZUNOLockObject), ZUNOLockObjectFn>);
static_assert(std::is_convertible_v<decltype(&ZUNOUnlockObject), ZUNOUnlockObjectFn>);
static_assert(std::is_convertible_v<decltype(&PluginNewInstance), PluginNewInstanceFn>);
static_assert(std::is_convertible_v<decltype(&GetEventInstance), GetEventInstanceFn>);
static_assert(std::is_convertible_v<decltype(&GetControlBounds), GetControlBoundsFn>);
static_assert(std::is_convertible_v<decltype(&ctlPosSetter), ctlPosSetterFn>);
static_assert(std::is_convertible_v<decltype(&ZUNOGetControlGraphics), ZUNOGetControlGraphicsFn>);
static_assert(std::is_convertible_v<decltype(&ZUNOGraphicsDC), ZUNOGraphicsDCFn>);
static_assert(std::is_convertible_v<decltype(&lockPictureDescription), lockPictureDescriptionFn>);
static_assert(
    std::is_convertible_v<decltype(&unlockPictureDescription), unlockPictureDescriptionFn>);
static_assert(std::is_convertible_v<decltype(&drawPicturePrimitive), drawPicturePrimitiveFn>);
static_assert(std::is_convertible_v<decltype(&newPicture), newPictureFn>);
static_assert(
    std::is_convertible_v<decltype(&pluginPictureGraphicsGetter), pluginPictureGraphicsGetterFn>);

}  // namespace

// Handed to ZUNOPluginMain.
HostProc ZUNO_CALL Resolve(const char* name) noexcept {
  Host::Impl* h = Host::Impl::current;
  if (h == nullptr) return nullptr;
  h->lookups.push_back(name != nullptr ? name : "(null)");
  if (name == nullptr || h->options.withheld.count(name) != 0) return nullptr;
  for (const EntryName& e : kEntries) {
    if (std::strcmp(e.name, name) == 0) return e.proc;
  }
  return nullptr;
}

}  // namespace zuno
