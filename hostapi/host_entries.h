// The plug-in's way to the host: the resolver and one cached wrapper per host entry.
//
// Each wrapper looks its entry up by name on its first call and keeps the first non-null
// address for the life of the process; a null lookup is not remembered, so the entry is asked
// for again on the next call. A missing entry gives false, null or nothing, and the callers take
// that as nothing to do.
#pragma once

#include <type_traits>

#include "hostapi/host_interface.h"

namespace blitfield {

// Stored once by ZUNOPluginMain.
void SetResolver(HostResolver resolver) noexcept;
HostResolver Resolver() noexcept;

namespace host {

// A wrapper's result: the host's one-byte Boolean as bool, any other as the entry gives it.
template <typename Result>
using Answer = std::conditional_t<std::is_same_v<Result, uint8_t>, bool, Result>;

// One wrapper per entry after the version (host_entry_list.h), of the entry's name and
// parameters. A missing entry gives false, null or nothing; GetControlBounds then sets all four
// values to 0 and lockPictureDescription the width and height words.
#define BLITFIELD_DECLARE_WRAPPER(name, result, params, args) Answer<result> name params noexcept;
ZUNO_HOST_SERVICE_ENTRIES(BLITFIELD_DECLARE_WRAPPER)
#undef BLITFIELD_DECLARE_WRAPPER

// Takes the address of an EventRecord and passes its token word.
HostProc GetEventInstance(HostRef instance, const RecordWord* eventRecord) noexcept;

}  // namespace host

}  // namespace blitfield
