// The host entries, once: each row gives the name handed to the resolver, the result, the
// parameters and the arguments that pass them on. Everything else about the entries follows
// from this list: the function types of host_interface.h (the name with Fn appended), the
// plug-in's wrappers, the emulator's resolver and the fuzz inputs' withheld names.
//
// A row's place is its index (zuno::host_entry): the emulator counts calls by it and a fuzz input
// names a withheld entry by it, so a new entry goes at the end (and the seeds are written again).
#pragma once

// X(name, result, parameters, arguments)
// clang-format off
#define ZUNO_HOST_ENTRIES(X) ZUNO_HOST_VERSION_ENTRY(X) ZUNO_HOST_SERVICE_ENTRIES(X)

// Called once, by the export, before anything else.
#define ZUNO_HOST_VERSION_ENTRY(X)                                                                \
  X(RegisterPluginVersion, void, (int32_t version), (version))

// What a library calls from then on.
#define ZUNO_HOST_SERVICE_ENTRIES(X)                                                              \
  X(PluginRegisterClass, void, (RecordWord* record), (record))                                    \
  X(PluginRegisterControl, void, (RecordWord* record), (record))                                  \
  X(ZUNOinRuntime, uint8_t, (void), ())                                                           \
  X(ZUNOLockObject, void, (HostRef object), (object))                                             \
  X(ZUNOUnlockObject, void, (HostRef object), (object))                                           \
  X(PluginNewInstance, HostRef, (const char* className), (className))                             \
  X(GetEventInstance, HostProc, (HostRef instance, RecordWord token), (instance, token))          \
  X(GetControlBounds, void, (HostRef instance, HostRect* bounds), (instance, bounds))             \
  X(ctlPosSetter, void, (HostRef instance, int32_t which, int32_t value),                         \
    (instance, which, value))                                                                     \
  X(ZUNOGetControlGraphics, HostRef, (HostRef instance), (instance))                              \
  /* the result is an HDC */                                                                      \
  X(ZUNOGraphicsDC, void*, (HostRef graphics), (graphics))                                        \
  X(lockPictureDescription, void, (HostRef picture, int32_t* description),                        \
    (picture, description))                                                                       \
  X(unlockPictureDescription, void, (HostRef picture), (picture))                                 \
  X(drawPicturePrimitive, void, (void* dc, HostRef picture, HostRect* rect, int32_t selector),    \
    (dc, picture, rect, selector))                                                                \
  X(newPicture, HostRef, (int32_t width, int32_t height, int32_t depth), (width, height, depth))  \
  X(pluginPictureGraphicsGetter, HostRef, (HostRef picture), (picture))
// clang-format on

namespace zuno::host_entry {

// Each entry's index, named as the entry.
enum Index : int {
#define ZUNO_HOST_ENTRY_INDEX(name, result, params, args) name,
  ZUNO_HOST_ENTRIES(ZUNO_HOST_ENTRY_INDEX)
#undef ZUNO_HOST_ENTRY_INDEX
      kCount
};

// The name handed to the resolver, by index.
inline constexpr const char* kNames[kCount] = {
#define ZUNO_HOST_ENTRY_NAME(name, result, params, args) #name,
    ZUNO_HOST_ENTRIES(ZUNO_HOST_ENTRY_NAME)
#undef ZUNO_HOST_ENTRY_NAME
};

}  // namespace zuno::host_entry
