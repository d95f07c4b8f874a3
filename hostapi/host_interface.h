// The ZUNO host's plug-in interface, version 6: the shapes of every function that crosses the
// boundary in either direction, the rectangle and description layouts, and the word layout of
// the declaration records. Both the plug-in and the host emulator build against this file; it
// holds declarations only.
//
// Every crossing uses the C calling convention (cdecl on 32-bit Windows, never stdcall).
// Integer is int32_t, Boolean is one byte (uint8_t, only that byte is read), Picture, Sprite
// and Graphics are host references. Record words are pointer-sized (uintptr_t); on a 32-bit
// target that is the published 32-bit word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_entry_list.h"  // beside it, so that the installed headers find it too

#if defined(_WIN32) && !defined(_WIN64)
#define ZUNO_CALL __cdecl
#else
#define ZUNO_CALL
#endif

extern "C" {

// An opaque host object: an instance, a picture or a graphics.
typedef struct ZunoObject* HostRef;

// Four signed 16-bit values: top, left, bottom, right.
struct HostRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

typedef uintptr_t RecordWord;

// Any entry address as the resolver hands it out; cast to the entry's own type before calling.
typedef void(ZUNO_CALL* HostProc)(void);
typedef HostProc(ZUNO_CALL* HostResolver)(const char* name);

// The plug-in's one export.
typedef void(ZUNO_CALL* ZUNOPluginMainFn)(HostResolver resolver);

// Host entries, by the name handed to the resolver: one type per row of host_entry_list.h, named
// after the entry with Fn appended (RegisterPluginVersionFn, ZUNOinRuntimeFn, ...,
// pluginPictureGraphicsGetterFn).
#define ZUNO_HOST_ENTRY_TYPE(name, result, params, args) typedef result(ZUNO_CALL* name##Fn) params;
ZUNO_HOST_ENTRIES(ZUNO_HOST_ENTRY_TYPE)
#undef ZUNO_HOST_ENTRY_TYPE

// Functions the plug-in hands over in its records.
typedef void(ZUNO_CALL* HookFn)(HostRef instance);
typedef int32_t(ZUNO_CALL* IntegerGetterFn)(HostRef instance, int32_t param);
typedef void(ZUNO_CALL* IntegerSetterFn)(HostRef instance, int32_t param, int32_t value);
typedef uint8_t(ZUNO_CALL* BooleanGetterFn)(HostRef instance, int32_t param);
typedef void(ZUNO_CALL* BooleanSetterFn)(HostRef instance, int32_t param, uint8_t value);
typedef HostRef(ZUNO_CALL* PictureGetterFn)(HostRef instance, int32_t param);
typedef void(ZUNO_CALL* PictureSetterFn)(HostRef instance, int32_t param, HostRef value);

// Event handlers, called instance first.
typedef void(ZUNO_CALL* NextFrameHandlerFn)(HostRef instance);
typedef void(ZUNO_CALL* CollisionHandlerFn)(HostRef instance, HostRef s1, HostRef s2);
typedef void(ZUNO_CALL* PaintTileHandlerFn)(HostRef instance, HostRef g, int32_t xpos,
                                            int32_t ypos);

}  // extern "C"

namespace zuno {

inline constexpr int32_t kInterfaceVersion = 6;

// The picture description: 32-bit words; words 2 and 3 are width and height.
inline constexpr int kDescriptionWords = 8;
inline constexpr int kDescriptionWidth = 2;
inline constexpr int kDescriptionHeight = 3;

// A function word that names no function: the host reads or writes the field itself.
inline constexpr RecordWord kNoFunction = ~RecordWord{0};

// PropertyRecord, ten words.
namespace property {
inline constexpr int kGroupName = 0, kName = 1, kType = 2, kFlags = 3, kGetter = 4, kSetter = 5,
                     kParam = 6, kWords = 10;
}
// MethodRecord, three words.
namespace method {
inline constexpr int kFunction = 0, kDeclaration = 2, kWords = 3;
}
// EventRecord, two words.
namespace event {
inline constexpr int kDeclaration = 0, kToken = 1, kWords = 2;
}
// ClassRecord; the host reads kWords words.
namespace class_record {
inline constexpr int kVersion = 0, kName = 1, kDataSize = 3, kDataOffset = 4, kConstructor = 5,
                     kProperties = 7, kPropertyCount = 8, kMethods = 9, kMethodCount = 10,
                     kWords = 16;
}
// ControlRecord; the host reads kWords words.
namespace control_record {
inline constexpr int kVersion = 0, kName = 1, kDataSize = 2, kWord4 = 4, kWord5 = 5, kWord6 = 6,
                     kWord7 = 7, kProperties = 8, kPropertyCount = 9, kMethods = 10,
                     kMethodCount = 11, kEvents = 12, kEventCount = 13, kHooks = 14,
                     kDataOffset = 15, kWords = 24;
}
// HookTable, 25 function words.
namespace hook {
inline constexpr int kConstructor = 0, kRedraw = 2, kOpen = 9, kClose = 10, kWords = 25;
}

}  // namespace zuno
