// Import address table rewriting for a loaded PE image (Windows only). Imports are matched by
// name through the import name table that every mingw-w64 and MSVC image carries; imports by
// ordinal are left alone.
#ifdef _WIN32

#include "host/import_routes.h"

#include <cstdint>
#include <cstring>

#include "platform/win32.h"

namespace zuno::win32 {
namespace {

// Walks the import tables of a loaded PE image to redirect chosen functions or to find the slot of
// one. The headers lead to the import descriptors, and each descriptor to two parallel arrays, one
// of names and one of call slots. A visitor sees the named imports in turn until it returns true;
// RouteImports uses it to overwrite slots, ImportSlot to find one. DLL names match in any case,
// function names only exactly.
bool SameDll(const char* a, const char* b) noexcept {
  return lstrcmpiA(a, b) == 0;
}

// API sets forward to the DLLs that hold the functions.
bool ApiSet(const char* dll) noexcept {
  // 11 is the length of the prefix, so whatever follows it in the name is ignored.
  return _strnicmp(dll, "api-ms-win-", 11) == 0;
}

const ImportRoute* RouteFor(const char* dll, const char* name, const ImportRoute* routes,
                            size_t count) noexcept {
  for (size_t i = 0; i < count; ++i) {
    // For an API set import the route's DLL is not compared: GetTickCount imported from an
    // "api-ms-win-" name matches a route for KERNEL32.dll. The first matching route wins.
    if ((SameDll(dll, routes[i].dll) || ApiSet(dll)) && std::strcmp(name, routes[i].name) == 0) {
      return &routes[i];
    }
  }
  return nullptr;
}

bool WriteSlot(IMAGE_THUNK_DATA* slot, void* value) noexcept {
  DWORD old = 0;
  // The slot's page may be read-only once the image is loaded, and writing to it then would fault.
  // The old protection is put back after the write.
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return false;
  slot->u1.Function = reinterpret_cast<uintptr_t>(value);
  // VirtualProtect fails without a place for the old protection, so this one is passed though its
  // value is not used.
  DWORD ignored = 0;
  VirtualProtect(slot, sizeof *slot, old, &ignored);
  FlushInstructionCache(GetCurrentProcess(), slot, sizeof *slot);
  return true;
}

const IMAGE_IMPORT_DESCRIPTOR* FirstImport(const uint8_t* base) noexcept {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // An image without imports gives null, which ends the caller's loop before its first step.
  if (dir.VirtualAddress == 0 || dir.Size == 0) return nullptr;
  return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
}

}  // namespace

namespace {

// Calls visit(dll, name, slot) for every import by name of the image at `base` until it returns
// true.
template <typename Visit>
void ForEachNamedImport(uint8_t* base, const Visit& visit) noexcept {
  for (const IMAGE_IMPORT_DESCRIPTOR* d = FirstImport(base); d != nullptr && d->Name != 0; ++d) {
    if (d->OriginalFirstThunk == 0) continue;  // no names to match by
    const char* dll = reinterpret_cast<const char*>(base + d->Name);
    // Names have to come from this array: the loader has overwritten the FirstThunk array with
    // function addresses. Entry i of both describes the same import, so the two pointers move
    // together.
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal holds a number here, not the offset of a name, and must not be
      // followed as one.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (visit(dll, reinterpret_cast<const char*>(byName->Name), slots)) return;
    }
  }
}

}  // namespace

int RouteImports(void* module, const ImportRoute* routes, size_t count) noexcept {
  if (module == nullptr || routes == nullptr) return 0;
  int rewritten = 0;
  ForEachNamedImport(static_cast<uint8_t*>(module),
                     [&](const char* dll, const char* name, IMAGE_THUNK_DATA* slot) {
                       const ImportRoute* route = RouteFor(dll, name, routes, count);
                       // Counts only slots really written; one whose protection could not be
                       // changed is left out.
                       if (route != nullptr && WriteSlot(slot, route->replacement)) ++rewritten;
                       // Goes on after a match, since there may be several routes and more than
                       // one slot for the same function.
                       return false;
                     });
  return rewritten;
}

void** ImportSlot(void* module, const char* dll, const char* name) noexcept {
  if (module == nullptr || dll == nullptr || name == nullptr) return nullptr;
  void** found = nullptr;
  // Serves only for matching, so it has no replacement.
  const ImportRoute route{dll, name, nullptr};
  ForEachNamedImport(static_cast<uint8_t*>(module),
                     [&](const char* from, const char* imported, IMAGE_THUNK_DATA* slot) {
                       if (RouteFor(from, imported, &route, 1) == nullptr) return false;
                       // The address of the slot, not the function in it, so the caller can read
                       // the present target. The page's protection is not changed here.
                       found = reinterpret_cast<void**>(&slot->u1.Function);
                       return true;
                     });
  return found;
}

}  // namespace zuno::win32

#endif  // _WIN32
