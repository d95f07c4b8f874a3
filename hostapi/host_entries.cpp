// The resolver, the cache of host entry addresses and one wrapper per entry, generated from the
// list in host_entry_list.h. The cache has a slot per entry after the version, by index; each
// wrapper looks its entry up in its slot, calls it, or gives the entry's fallback.
#include "hostapi/host_entries.h"

#include "hostapi/host_entry_cache.h"

namespace blitfield {
namespace {

using zuno::host_entry::Index;

// The version entry, first in the list, is looked up by the export alone and has no slot.
constexpr int kFirstSlot = zuno::host_entry::RegisterPluginVersion + 1;

HostResolver gResolver = nullptr;
HostProc gSlots[zuno::host_entry::kCount - kFirstSlot] = {};

// The cached address of an entry, looked up while it is still unknown; null when the host has
// none (not remembered, so the next call asks again).
HostProc Lookup(Index entry) noexcept {
  HostProc& slot = gSlots[entry - kFirstSlot];
  if (slot == nullptr && gResolver != nullptr) slot = gResolver(zuno::host_entry::kNames[entry]);
  return slot;
}

void ClearBounds(HostRef, HostRect* bounds) noexcept {
  if (bounds != nullptr) *bounds = HostRect{};
}

void ClearPictureSize(HostRef, int32_t* description) noexcept {
  if (description == nullptr) return;
  description[zuno::kDescriptionWidth] = 0;
  description[zuno::kDescriptionHeight] = 0;
}

// What a wrapper gives when the host lacks its entry: false, null or nothing, after clearing
// what the caller reads of a record that the entry would have filled.
template <Index kEntry, typename Result, typename... Args>
Result Fallback([[maybe_unused]] Args... args) noexcept {
  if constexpr (kEntry == zuno::host_entry::GetControlBounds) {
    ClearBounds(args...);
  } else if constexpr (kEntry == zuno::host_entry::lockPictureDescription) {
    ClearPictureSize(args...);
  }
  return Result();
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

#define BLITFIELD_WRAPPER(name, result, params, args)                                    \
  Answer<result> name params noexcept {                                                  \
    const auto entry = reinterpret_cast<::name##Fn>(Lookup(zuno::host_entry::name));     \
    if (entry == nullptr) {                                                              \
      return static_cast<Answer<result>>(Fallback<zuno::host_entry::name, result> args); \
    }                                                                                    \
    return static_cast<Answer<result>>(entry args);                                      \
  }
ZUNO_HOST_SERVICE_ENTRIES(BLITFIELD_WRAPPER)
#undef BLITFIELD_WRAPPER

HostProc GetEventInstance(HostRef instance, const RecordWord* eventRecord) noexcept {
  return GetEventInstance(instance, eventRecord[zuno::event::kToken]);
}

}  // namespace host

}  // namespace blitfield
