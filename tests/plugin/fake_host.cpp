/*
 * Answers host entry lookups from a table of fake functions and writes each lookup and call as a
 * line of text to the log of the live FakeHost. The entries are plain functions without a context
 * argument, so they reach that host through gCurrent, which the constructor sets and the
 * destructor clears. Resolve answers null when no host lives, but the entries use gCurrent
 * directly and may only be called during a host's lifetime.
 */
#include "fake_host.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

FakeHost* gCurrent = nullptr;

// The format attribute has the compiler check the arguments against the format. It sits on a
// separate declaration because GCC does not accept it there on a definition.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the text at 255 characters and still terminates it, so longer calls are logged
  // shortened.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gCurrent->log.emplace_back(text);
}

// Integer form of a pointer for PRIxPTR. With the # flag FakeRef(7) prints as 0x1007, while null
// prints as a bare 0.
uintptr_t Id(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

extern "C" {
void ZUNO_CALL FakeRegisterPluginVersion(int32_t version) {
  Log("RegisterPluginVersion(%" PRId32 ")", version);
}
void ZUNO_CALL FakePluginRegisterClass(RecordWord* record) {
  // Only the pointer is kept, so the record must outlive its use by the test. Word 1 is read as a
  // pointer to the class name.
  gCurrent->classRecord = record;
  Log("PluginRegisterClass(%s)", reinterpret_cast<const char*>(record[1]));
}
void ZUNO_CALL FakePluginRegisterControl(RecordWord* record) {
  gCurrent->controlRecord = record;
  Log("PluginRegisterControl(%s)", reinterpret_cast<const char*>(record[1]));
}
uint8_t ZUNO_CALL FakeZUNOinRuntime() {
  Log("ZUNOinRuntime()");
  return gCurrent->runtime ? 1 : 0;
}
void ZUNO_CALL FakeZUNOLockObject(HostRef object) {
  Log("ZUNOLockObject(%#" PRIxPTR ")", Id(object));
}
void ZUNO_CALL FakeZUNOUnlockObject(HostRef object) {
  Log("ZUNOUnlockObject(%#" PRIxPTR ")", Id(object));
}
HostRef ZUNO_CALL FakePluginNewInstance(const char* className) {
  Log("PluginNewInstance(%s)", className);
  return FakeRef(1);
}
HostProc ZUNO_CALL FakeGetEventInstance(HostRef instance, RecordWord token) {
  Log("GetEventInstance(%#" PRIxPTR ", %#" PRIxPTR ")", Id(instance), token);
  // Any non-null address serves as the handler here. Calling it would log "ZUNOinRuntime()".
  return reinterpret_cast<HostProc>(&FakeZUNOinRuntime);
}
void ZUNO_CALL FakeGetControlBounds(HostRef instance, HostRect* bounds) {
  Log("GetControlBounds(%#" PRIxPTR ")", Id(instance));
  *bounds = gCurrent->bounds;
}
void ZUNO_CALL FakectlPosSetter(HostRef instance, int32_t which, int32_t value) {
  Log("ctlPosSetter(%#" PRIxPTR ", %" PRId32 ", %" PRId32 ")", Id(instance), which, value);
}
HostRef ZUNO_CALL FakeZUNOGetControlGraphics(HostRef instance) {
  Log("ZUNOGetControlGraphics(%#" PRIxPTR ")", Id(instance));
  return FakeRef(2);
}
void* ZUNO_CALL FakeZUNOGraphicsDC(HostRef graphics) {
  Log("ZUNOGraphicsDC(%#" PRIxPTR ")", Id(graphics));
  return FakeRef(3);
}
void ZUNO_CALL FakelockPictureDescription(HostRef picture, int32_t* description) {
  Log("lockPictureDescription(%#" PRIxPTR ")", Id(picture));
  // Just these two words are written; the rest of the caller's array keeps its contents.
  description[zuno::kDescriptionWidth] = gCurrent->pictureWidth;
  description[zuno::kDescriptionHeight] = gCurrent->pictureHeight;
}
void ZUNO_CALL FakeunlockPictureDescription(HostRef picture) {
  Log("unlockPictureDescription(%#" PRIxPTR ")", Id(picture));
}
void ZUNO_CALL FakedrawPicturePrimitive(void* dc, HostRef picture, HostRect* r, int32_t sel) {
  Log("drawPicturePrimitive(%#" PRIxPTR ", %#" PRIxPTR ", {%d, %d, %d, %d}, %" PRId32 ")", Id(dc),
      Id(picture), r->top, r->left, r->bottom, r->right, sel);
}
HostRef ZUNO_CALL FakenewPicture(int32_t width, int32_t height, int32_t depth) {
  Log("newPicture(%" PRId32 ", %" PRId32 ", %" PRId32 ")", width, height, depth);
  return FakeRef(4);
}
HostRef ZUNO_CALL FakepluginPictureGraphicsGetter(HostRef picture) {
  Log("pluginPictureGraphicsGetter(%#" PRIxPTR ")", Id(picture));
  return FakeRef(5);
}
}  // extern "C"

struct Entry {
  const char* name;
  HostProc proc;
};

// One fake per entry of the list, converted to the entry's own type on the way, so that a fake of
// another type does not build.
template <typename EntryFn>
HostProc Proc(EntryFn f) {
  return reinterpret_cast<HostProc>(f);
}

// The list expands to one row per host entry: its name as a string and the fake of that name,
// checked against the entry's type. An entry added to the list does not build until it has a fake.
const Entry kEntries[] = {
#define FAKE_ENTRY(name, result, params, args) {#name, Proc<::name##Fn>(&Fake##name)},
    ZUNO_HOST_ENTRIES(FAKE_ENTRY)
#undef FAKE_ENTRY
};

}  // namespace

HostRef FakeRef(uintptr_t n) {
  // The base keeps the value non-null even for n = 0. It is an identity for the logs and is not
  // dereferenced here.
  return reinterpret_cast<HostRef>(0x1000 + n);
}

FakeHost::FakeHost() {
  EXPECT_EQ(gCurrent, nullptr) << "one FakeHost at a time";
  gCurrent = this;
}

FakeHost::~FakeHost() {
  gCurrent = nullptr;
}

FakeHost& FakeHost::Current() {
  return *gCurrent;
}

HostProc ZUNO_CALL FakeHost::Resolve(const char* name) {
  if (gCurrent == nullptr) return nullptr;
  // Logged before the withheld check, so refused and unknown names count as lookups too.
  gCurrent->log.push_back(std::string("lookup ") + name);
  if (gCurrent->withheld.count(name) != 0) return nullptr;
  for (const Entry& e : kEntries) {
    if (std::strcmp(e.name, name) == 0) return e.proc;
  }
  return nullptr;
}

int FakeHost::LookupCount(std::string_view name) const {
  int n = 0;
  // Whole lines are compared, so a name that is merely the start of another is not counted.
  for (const std::string& line : log) n += line == "lookup " + std::string(name);
  return n;
}

int FakeHost::CallCount(std::string_view name) const {
  int n = 0;
  for (const std::string& line : log) {
    // The parenthesis must follow the name directly: "ZUNOGetControl" does not count
    // "ZUNOGetControlGraphics(0x1008)". The size check comes first so that the index stays inside
    // the line.
    n += line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
         line[name.size()] == '(';
  }
  return n;
}
