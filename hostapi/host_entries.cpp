// The resolver, the cache of host entry addresses and one wrapper per entry.
//
// One list drives everything: each row gives the entry's name (also the resolver key and the
// wrapper's name), its result, the wrapper's parameters, the arguments handed to the entry and
// what the wrapper does when the host lacks the entry. The order of the rows is the order of
// the cache slots.
#include "hostapi/host_entries.h"

#include "hostapi/host_entry_cache.h"

// X(name, result, parameters, arguments, fallback)
// clang-format off
#define BLITFIELD_HOST_ENTRIES(X)                                                                 \
  X(ZUNOinRuntime, bool, (), (), return false)                                                    \
  X(PluginRegisterClass, void, (RecordWord* record), (record), Nothing())                         \
  X(PluginRegisterControl, void, (RecordWord* record), (record), Nothing())                       \
  X(ZUNOLockObject, void, (HostRef object), (object), Nothing())                                  \
  X(ZUNOUnlockObject, void, (HostRef object), (object), Nothing())                                \
  X(PluginNewInstance, HostRef, (const char* className), (className), return nullptr)             \
  X(GetEventInstance, HostProc, (HostRef instance, const RecordWord* eventRecord),                \
    (instance, eventRecord[zuno::event::kToken]), return nullptr)                                 \
  X(GetControlBounds, void, (HostRef instance, HostRect* bounds), (instance, bounds),             \
    ClearBounds(bounds))                                                                          \
  X(ctlPosSetter, void, (HostRef instance, int32_t which, int32_t value),                         \
    (instance, which, value), Nothing())                                                          \
  X(ZUNOGetControlGraphics, HostRef, (HostRef instance), (instance), return nullptr)              \
  X(ZUNOGraphicsDC, void*, (HostRef graphics), (graphics), return nullptr)                        \
  X(lockPictureDescription, void, (HostRef picture, int32_t* description),                        \
    (picture, description), ClearPictureSize(description))                                        \
  X(unlockPictureDescription, void, (HostRef picture), (picture), Nothing())                      \
  X(drawPicturePrimitive, void, (void* dc, HostRef picture, HostRect* rect, int32_t selector),    \
    (dc, picture, rect, selector), Nothing())                                                     \
  X(newPicture, HostRef, (int32_t width, int32_t height, int32_t depth), (width, height, depth),  \
    return nullptr)                                                                               \
  X(pluginPictureGraphicsGetter, HostRef, (HostRef picture), (picture), return nullptr)
// clang-format on

namespace blitfield {
namespace {

enum Slot : int {
#define BLITFIELD_SLOT(name, result, params, args, fallback) k##name,
  BLITFIELD_HOST_ENTRIES(BLITFIELD_SLOT)
#undef BLITFIELD_SLOT
      kSlotCount
};

const char* const kEntryNames[kSlotCount] = {
#define BLITFIELD_NAME(name, result, params, args, fallback) #name,
    BLITFIELD_HOST_ENTRIES(BLITFIELD_NAME)
#undef BLITFIELD_NAME
};

HostResolver gResolver = nullptr;
HostProc gSlots[kSlotCount] = {};

// The cached address of an entry, looked up while it is still unknown; null when the host has
// none (not remembered, so the next call asks again).
HostProc Lookup(Slot slot) noexcept {
  if (gSlots[slot] == nullptr && gResolver != nullptr) gSlots[slot] = gResolver(kEntryNames[slot]);
  return gSlots[slot];
}

void Nothing() noexcept {}

void ClearBounds(HostRect* bounds) noexcept {
  if (bounds != nullptr) *bounds = HostRect{};
}

void ClearPictureSize(int32_t* description) noexcept {
  if (description == nullptr) return;
  description[zuno::kDescriptionWidth] = 0;
  description[zuno::kDescriptionHeight] = 0;
}

}  // namespace

void SetResolver(HostResolver resolver) noexcept {
  gResolver = resolver;
}
HostResolver Resolver() noexcept {
  return gResolver;
}

void ForgetHostEntries() noexcept {
  gResolver = nullptr;
  for (HostProc& slot : gSlots) slot = nullptr;
}

namespace host {

#define BLITFIELD_WRAPPER(name, result, params, args, fallback)       \
  result name params noexcept {                                       \
    const auto entry = reinterpret_cast<::name##Fn>(Lookup(k##name)); \
    if (entry == nullptr) {                                           \
      fallback;                                                       \
    } else {                                                          \
      return static_cast<result>(entry args);                         \
    }                                                                 \
  }
BLITFIELD_HOST_ENTRIES(BLITFIELD_WRAPPER)
#undef BLITFIELD_WRAPPER

}  // namespace host

}  // namespace blitfield
