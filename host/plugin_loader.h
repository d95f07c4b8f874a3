// Loading the plug-in library. Every load must start the plug-in afresh (it caches the resolver
// and the host entries for the life of the loaded library), so a library that is still loaded
// (not unloaded at the last close, or loaded by someone else) is loaded from a private copy.
#pragma once

#include <string>

#include "hostapi/host_interface.h"

namespace zuno {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { Unload(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // False with `error` set when the library or its ZUNOPluginMain cannot be had.
  bool Load(const std::string& path, std::string* error);
  void Unload();

  ZUNOPluginMainFn main() const { return main_; }
  bool fromCopy() const { return !copy_.empty(); }
  const std::string& loadedPath() const { return loaded_; }

 private:
  void* handle_ = nullptr;
  ZUNOPluginMainFn main_ = nullptr;
  std::string copy_;  // the private copy, removed at unload
  std::string loaded_;
};

}  // namespace zuno
