// The plug-in's way to the host: the resolver and one cached wrapper per host entry.
//
// Each wrapper looks its entry up by name on its first call and keeps the first non-null
// address for the life of the process; a null lookup is not remembered, so the entry is asked
// for again on the next call. A missing entry gives false, null or nothing, and the callers take
// that as nothing to do.
#pragma once

#include "hostapi/host_interface.h"

namespace blitfield {

// Stored once by ZUNOPluginMain.
void SetResolver(HostResolver resolver) noexcept;
HostResolver Resolver() noexcept;

namespace host {

bool ZUNOinRuntime() noexcept;
void PluginRegisterClass(RecordWord* record) noexcept;
void PluginRegisterControl(RecordWord* record) noexcept;
void ZUNOLockObject(HostRef object) noexcept;
void ZUNOUnlockObject(HostRef object) noexcept;
HostRef PluginNewInstance(const char* className) noexcept;
// Takes the address of an EventRecord and passes its token word.
HostProc GetEventInstance(HostRef instance, const RecordWord* eventRecord) noexcept;
// Sets all four values to 0 when the host lacks the entry.
void GetControlBounds(HostRef instance, HostRect* bounds) noexcept;
void ctlPosSetter(HostRef instance, int32_t which, int32_t value) noexcept;
HostRef ZUNOGetControlGraphics(HostRef instance) noexcept;
void* ZUNOGraphicsDC(HostRef graphics) noexcept;
// Sets the width and height words to 0 when the host lacks the entry.
void lockPictureDescription(HostRef picture, int32_t* description) noexcept;
void unlockPictureDescription(HostRef picture) noexcept;
void drawPicturePrimitive(void* dc, HostRef picture, HostRect* rect, int32_t selector) noexcept;
HostRef newPicture(int32_t width, int32_t height, int32_t depth) noexcept;
HostRef pluginPictureGraphicsGetter(HostRef picture) noexcept;

}  // namespace host

}  // namespace blitfield
