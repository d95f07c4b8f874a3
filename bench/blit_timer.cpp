// The plug-in's BitBlt import pointed at a timing wrapper (see blit_timer.h).
#include "bench/blit_timer.h"

#include <chrono>
#include <cstring>
#include <string>

#include "platform/win32.h"

#ifdef _WIN32
#include "host/import_routes.h"
#endif

#ifndef _WIN32
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace blit_timer {
namespace {

using BitBltFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, DWORD);
using CreateDCFn = HDC(WINAPI*)(HDC);
using SelectFn = HGDIOBJ(WINAPI*)(HDC, HGDIOBJ);
using DeleteDCFn = BOOL(WINAPI*)(HDC);
using KeyboardFn = BOOL(WINAPI*)(BYTE*);

// What each slot called before.
struct Next {
  BitBltFn bitBlt = nullptr;
  CreateDCFn createDC = nullptr;
  SelectFn select = nullptr;
  DeleteDCFn deleteDC = nullptr;
  KeyboardFn keyboard = nullptr;
} next;
Totals totals;
bool skipWindowCopies = false;

// The memory DCs the plug-in made and has not deleted yet, kept only while window copies are
// skipped (the timed calls stay as they were otherwise): few live at a time (one or two a copy);
// a DC made while the table is full is not known, so a copy from it is not skipped.
class OwnDCs {
 public:
  void Add(HDC dc) noexcept {
    for (HDC& d : dcs_) {
      if (d == nullptr) {
        d = dc;
        return;
      }
    }
  }
  void Remove(HDC dc) noexcept {
    for (HDC& d : dcs_) {
      if (d == dc) d = nullptr;
    }
  }
  bool Has(HDC dc) const noexcept {
    if (dc == nullptr) return false;
    for (HDC d : dcs_) {
      if (d == dc) return true;
    }
    return false;
  }
  void Clear() noexcept {
    for (HDC& d : dcs_) d = nullptr;
  }

 private:
  HDC dcs_[16] = {};
} own;

double NowUs() noexcept {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Adds the time from construction to destruction (after the call's result) to a count.
class Clock {
 public:
  Clock(double* us, int64_t* calls) noexcept : us_(us), calls_(calls), t0_(NowUs()) {}
  ~Clock() {
    *us_ += NowUs() - t0_;
    ++*calls_;
  }
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

 private:
  double* us_;
  int64_t* calls_;
  double t0_;
};

BOOL WINAPI TimedBitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                        DWORD rop) {
  if (skipWindowCopies && own.Has(src) && !own.Has(dest)) {
    ++totals.skipped;
    ++totals.calls;
    return TRUE;
  }
  const Clock clock(&totals.us, &totals.calls);
  return next.bitBlt(dest, x, y, cx, cy, src, x1, y1, rop);
}

HDC WINAPI TimedCreateCompatibleDC(HDC dc) {
  HDC made = nullptr;
  {
    const Clock clock(&totals.dcUs, &totals.dcCalls);
    made = next.createDC(dc);
  }
  if (made != nullptr && skipWindowCopies) own.Add(made);
  return made;
}

HGDIOBJ WINAPI TimedSelectObject(HDC dc, HGDIOBJ object) {
  const Clock clock(&totals.dcUs, &totals.dcCalls);
  return next.select(dc, object);
}

BOOL WINAPI TimedDeleteDC(HDC dc) {
  if (skipWindowCopies) own.Remove(dc);
  const Clock clock(&totals.dcUs, &totals.dcCalls);
  return next.deleteDC(dc);
}

BOOL WINAPI TimedGetKeyboardState(BYTE* keys) {
  const Clock clock(&totals.keyUs, &totals.keyCalls);
  return next.keyboard(keys);
}

template <typename F>
void* Address(F f) noexcept {
  void* p = nullptr;
  static_assert(sizeof f == sizeof p);
  std::memcpy(&p, &f, sizeof p);
  return p;
}

template <typename F>
F Function(void* p) noexcept {
  F f = nullptr;
  std::memcpy(&f, &p, sizeof f);
  return f;
}

#ifdef _WIN32

// The file name of a path, either separator.
std::string BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

struct Module {
  explicit Module(const char* pluginPath)
      : handle(GetModuleHandleA(BaseName(pluginPath).c_str())) {}
  void** Slot(const char* dll, const char* function) const noexcept {
    return zuno::win32::ImportSlot(handle, dll, function);
  }
  HMODULE handle;
};

bool WriteSlot(void** slot, void* value) noexcept {
  DWORD old = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
  return true;
}

// The routed calls the slots hold keep the emulator's observer and counts in the chain.
void* System(void* previous, void*) noexcept {
  return previous;
}

#else

#if defined(__LP64__)
#define BLIT_TIMER_R_SYM ELF64_R_SYM
#else
#define BLIT_TIMER_R_SYM ELF32_R_SYM
#endif

// A dynamic entry's address: glibc relocates them in place, other loaders may not.
template <typename T>
T* At(const link_map* map, ElfW(Addr) value) noexcept {
  return reinterpret_cast<T*>(value < map->l_addr ? map->l_addr + value : value);
}

// The GOT slot through which `map`'s PLT calls `function`, or null.
void** PltSlot(const link_map* map, const char* function) noexcept {
  const ElfW(Sym)* symbols = nullptr;
  const char* strings = nullptr;
  const uint8_t* relocs = nullptr;
  size_t bytes = 0;
  bool rela = false;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_SYMTAB) symbols = At<const ElfW(Sym)>(map, d->d_un.d_ptr);
    if (d->d_tag == DT_STRTAB) strings = At<const char>(map, d->d_un.d_ptr);
    if (d->d_tag == DT_JMPREL) relocs = At<const uint8_t>(map, d->d_un.d_ptr);
    if (d->d_tag == DT_PLTRELSZ) bytes = d->d_un.d_val;
    if (d->d_tag == DT_PLTREL) rela = d->d_un.d_val == DT_RELA;
  }
  if (symbols == nullptr || strings == nullptr || relocs == nullptr) return nullptr;
  const size_t step = rela ? sizeof(ElfW(Rela)) : sizeof(ElfW(Rel));
  for (size_t at = 0; at + step <= bytes; at += step) {
    const auto* r = reinterpret_cast<const ElfW(Rel)*>(relocs + at);  // Rela begins as Rel
    if (std::strcmp(strings + symbols[BLIT_TIMER_R_SYM(r->r_info)].st_name, function) == 0)
      return reinterpret_cast<void**>(map->l_addr + r->r_offset);
  }
  return nullptr;
}

class Module {
 public:
  explicit Module(const char* pluginPath) noexcept
      : handle_(dlopen(pluginPath, RTLD_LAZY | RTLD_NOLOAD)) {
    if (handle_ != nullptr && dlinfo(handle_, RTLD_DI_LINKMAP, &map_) != 0) map_ = nullptr;
  }
  ~Module() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  void** Slot(const char*, const char* function) const noexcept {
    return map_ != nullptr ? PltSlot(map_, function) : nullptr;
  }

 private:
  void* handle_;
  link_map* map_ = nullptr;
};

// The slot may lie in the part made read-only after relocation.
bool WriteSlot(void** slot, void* value) noexcept {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(slot) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(slot + 1);
  if (mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE) != 0)
    return false;
  *slot = value;
  return true;
}

// A lazily bound slot holds the PLT's resolver step, which would write the slot over: call the
// stand-in's function itself.
void* System(void*, void* standin) noexcept {
  return standin;
}

#endif

// Points the slot of `dll`!`function` at `wrapper`, keeping what it called in `*previous`; true
// when it is done.
bool Route(const Module& module, const char* dll, const char* function, void* wrapper,
           void* standin, void** previous) noexcept {
  void** slot = module.Slot(dll, function);
  if (slot == nullptr) return false;
  if (*slot == wrapper) return true;  // still in place: the library stayed loaded
  *previous = System(*slot, standin);
  return *previous != nullptr && WriteSlot(slot, wrapper);
}

}  // namespace

bool Install(const char* pluginPath) noexcept {
  if (pluginPath == nullptr) return false;
  try {
    const Module module(pluginPath);
    void* p[5] = {Address(next.bitBlt), Address(next.createDC), Address(next.select),
                  Address(next.deleteDC), Address(next.keyboard)};
    const char* gdi = "gdi32.dll";
    const bool routed =
        Route(module, gdi, "BitBlt", Address(&TimedBitBlt), Address(&BitBlt), &p[0]) &&
        Route(module, gdi, "CreateCompatibleDC", Address(&TimedCreateCompatibleDC),
              Address(&CreateCompatibleDC), &p[1]) &&
        Route(module, gdi, "SelectObject", Address(&TimedSelectObject), Address(&SelectObject),
              &p[2]) &&
        Route(module, gdi, "DeleteDC", Address(&TimedDeleteDC), Address(&DeleteDC), &p[3]) &&
        Route(module, "user32.dll", "GetKeyboardState", Address(&TimedGetKeyboardState),
              Address(&GetKeyboardState), &p[4]);
    next = {Function<BitBltFn>(p[0]), Function<CreateDCFn>(p[1]), Function<SelectFn>(p[2]),
            Function<DeleteDCFn>(p[3]), Function<KeyboardFn>(p[4])};
    totals = Totals{};
    own.Clear();
    return routed;
  } catch (...) {  // the name's string
    return false;
  }
}

void SkipWindowCopies(bool skip) noexcept {
  skipWindowCopies = skip;
}

Totals Take() noexcept {
  const Totals t = totals;
  totals = Totals{};
  return t;
}

}  // namespace blit_timer
