/*
 * Opens a plug-in library, finds its ZUNOPluginMain and closes it again, with one set of helpers
 * for Windows and one for dlopen systems. Load first drops what it held, then asks whether the
 * path is still loaded in the process; if so, it opens a temporary copy, which the system treats
 * as a separate library with fresh static data. Each failure after that goes through Unload, which
 * closes the library before it deletes the copy.
 */
#include "host/plugin_loader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifdef _WIN32
#include "host/import_routes.h"
#include "platform/win32.h"
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace zuno {
namespace {

#ifdef _WIN32

bool AlreadyLoaded(const std::string& path) {
  // This lookup adds no reference to the module, so there is nothing to give back.
  return GetModuleHandleA(path.c_str()) != nullptr;
}

std::string MakeCopy(const std::string& path) {
  char dir[MAX_PATH + 1] = {};
  char name[MAX_PATH + 1] = {};
  if (GetTempPathA(MAX_PATH, dir) == 0 || GetTempFileNameA(dir, "zh", 0, name) == 0) return {};
  std::string copy = std::string(name) + ".dll";
  // GetTempFileNameA has created an empty file to reserve the name; the copy has a longer name, so
  // that file is removed.
  DeleteFileA(name);
  if (!CopyFileA(path.c_str(), copy.c_str(), FALSE)) return {};
  return copy;
}

void RemoveCopy(const std::string& copy) {
  DeleteFileA(copy.c_str());
}

void* Open(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) *error = "LoadLibrary failed for " + path;
  // The plug-in reads the emulator's clock, mouse button and debug sink through its imports.
  if (module != nullptr) win32::RouteStandinCalls(module);
  return reinterpret_cast<void*>(module);
}

HostProc Symbol(void* handle, const char* name) {
  return reinterpret_cast<HostProc>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void Close(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}

#else

bool AlreadyLoaded(const std::string& path) {
  // RTLD_NOLOAD loads nothing, but a handle it finds counts as one more reference, hence the
  // dlclose.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

std::string MakeCopy(const std::string& path) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zunohost-plugin-XXXXXX.so";
  // The 3 is the length of ".so", which must stay behind the X's. The call creates the file and
  // writes the chosen name into pattern.
  const int fd = mkstemps(pattern.data(), 3);
  if (fd < 0) return {};
  close(fd);
  std::ifstream in(path, std::ios::binary);
  std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  // An empty source fails here too, as inserting no characters sets the stream's fail bit.
  if (!in || !out) {
    std::remove(pattern.c_str());
    return {};
  }
  return pattern;
}

void RemoveCopy(const std::string& copy) {
  std::remove(copy.c_str());
}

void* Open(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "dlopen failed for " + path;
  }
  return handle;
}

HostProc Symbol(void* handle, const char* name) {
  return reinterpret_cast<HostProc>(dlsym(handle, name));
}

void Close(void* handle) {
  dlclose(handle);
}

#endif

}  // namespace

bool PluginLibrary::Load(const std::string& path, std::string* error) {
  // Must come before the AlreadyLoaded check, or this object's own library would count as loaded
  // and force a copy.
  Unload();
  std::string target = path;
  if (AlreadyLoaded(path)) {
    copy_ = MakeCopy(path);
    if (copy_.empty()) {
      *error = "the plug-in is already loaded and no private copy could be made: " + path;
      return false;
    }
    target = copy_;
  }
  handle_ = Open(target, error);
  if (handle_ == nullptr) {
    Unload();
    return false;
  }
  loaded_ = target;
  main_ = reinterpret_cast<ZUNOPluginMainFn>(Symbol(handle_, "ZUNOPluginMain"));
  if (main_ == nullptr) {
    *error = "no ZUNOPluginMain in " + path;
    Unload();
    return false;
  }
  return true;
}

void PluginLibrary::Unload() {
  // Close before delete: Windows does not delete a DLL that is still loaded. Every field is reset,
  // so a second call does nothing.
  if (handle_ != nullptr) Close(handle_);
  handle_ = nullptr;
  main_ = nullptr;
  if (!copy_.empty()) RemoveCopy(copy_);
  copy_.clear();
  loaded_.clear();
}

}  // namespace zuno
