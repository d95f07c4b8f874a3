// The plug-in's BitBlt import pointed at a timing wrapper (see blit_timer.h).
#include "bench/blit_timer.h"

#include <chrono>
#include <cstring>
#include <string>

#include "platform/win32.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace blit_timer {
namespace {

using BitBltFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, DWORD);

BitBltFn next = nullptr;  // what the slot called before
Totals totals;

double NowUs() noexcept {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

BOOL WINAPI TimedBitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                        DWORD rop) {
  const double t0 = NowUs();
  const BOOL done = next(dest, x, y, cx, cy, src, x1, y1, rop);
  totals.us += NowUs() - t0;
  ++totals.calls;
  return done;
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

// The import address table slot of `dll`!`function` in a loaded PE image, or null.
void** ImportSlot(HMODULE module, const char* dll, const char* function) noexcept {
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return nullptr;
  const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  for (; d->Name != 0; ++d) {
    if (d->OriginalFirstThunk == 0 || lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll))
      continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

void** PluginSlot(const char* pluginPath) noexcept {
  const HMODULE module = GetModuleHandleA(BaseName(pluginPath).c_str());
  return module != nullptr ? ImportSlot(module, "gdi32.dll", "BitBlt") : nullptr;
}

bool WriteSlot(void** slot, void* value) noexcept {
  DWORD old = 0;
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
  return true;
}

// The routed BitBlt the slot holds keeps the emulator's observer in the chain.
BitBltFn Next(void* previous) noexcept {
  BitBltFn f = nullptr;
  std::memcpy(&f, &previous, sizeof f);
  return f;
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

void** PluginSlot(const char* pluginPath) noexcept {
  void* handle = dlopen(pluginPath, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  link_map* map = nullptr;
  void** slot = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? PltSlot(map, "BitBlt") : nullptr;
  dlclose(handle);
  return slot;
}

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
// stand-in's BitBlt itself.
BitBltFn Next(void*) noexcept {
  return &BitBlt;
}

#endif

void* Wrapper() noexcept {
  void* p = nullptr;
  const BitBltFn f = &TimedBitBlt;
  std::memcpy(&p, &f, sizeof p);
  return p;
}

}  // namespace

bool Install(const char* pluginPath) noexcept {
  if (pluginPath == nullptr) return false;
  void** slot = nullptr;
  try {
    slot = PluginSlot(pluginPath);
  } catch (...) {  // the name's string
    return false;
  }
  if (slot == nullptr) return false;
  if (*slot == Wrapper()) return true;  // still in place: the library stayed loaded
  next = Next(*slot);
  totals = Totals{};
  return next != nullptr && WriteSlot(slot, Wrapper());
}

Totals Take() noexcept {
  const Totals t = totals;
  totals = Totals{};
  return t;
}

}  // namespace blit_timer
