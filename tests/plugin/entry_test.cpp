// The export: what ZUNOPluginMain does, in which order, and that it is the library's only
// dynamic symbol. Each test loads a private copy of the built library, so that its resolver
// and entry cache start empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fake_host.h"

#if defined(_WIN32)
#include "platform/win32.h"
#else
#include <dlfcn.h>
#endif

namespace {

namespace fs = std::filesystem;

// Owns a uniquely named copy of the library and the handle it is loaded through. The loader
// returns the already loaded module when one path is opened twice, so a new file per object is
// what gives each test fresh globals. If copying, loading or the symbol lookup fails, main_ stays
// null, and the tests assert on main() before calling it.
class PluginCopy {
 public:
  PluginCopy() {
    const fs::path original(BLITFIELD_PLUGIN_PATH);
    path_ =
        fs::temp_directory_path() / ("blitfield-copy-" + std::to_string(std::random_device{}()) +
                                     original.extension().string());
    std::error_code error;
    fs::copy_file(original, path_, fs::copy_options::overwrite_existing, error);
    if (error) return;
#if defined(_WIN32)
    handle_ = LoadLibraryA(path_.string().c_str());
    if (handle_ != nullptr) {
      // Through HostProc, the type-erased entry shape, which may be cast to any entry type.
      main_ = reinterpret_cast<ZUNOPluginMainFn>(
          reinterpret_cast<HostProc>(GetProcAddress(handle_, "ZUNOPluginMain")));
    }
#else
    // RTLD_NOW binds the library's undefined symbols here, so a missing function fails the load
    // and not some later call. RTLD_LOCAL keeps one copy's symbols from serving libraries loaded
    // after it.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
      main_ = reinterpret_cast<ZUNOPluginMainFn>(dlsym(handle_, "ZUNOPluginMain"));
    }
#endif
  }
  ~PluginCopy() {
#if defined(_WIN32)
    if (handle_ != nullptr) FreeLibrary(handle_);
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
    // The library is unloaded first because Windows refuses to delete a loaded DLL. The error_code
    // overload keeps the destructor from throwing, also when the copy was never made.
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  ZUNOPluginMainFn main() const {
    return main_;
  }
  const fs::path& path() const {
    return path_;
  }

 private:
  fs::path path_;
#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
  ZUNOPluginMainFn main_ = nullptr;
};

TEST(PluginMain, StoresTheResolverAnnouncesVersionSixAndRegistersSpriteThenBlitfield) {
  PluginCopy plugin;
  ASSERT_NE(plugin.main(), nullptr) << plugin.path();
  FakeHost fake;
  plugin.main()(&FakeHost::Resolve);
  // The whole log is compared, so an extra, repeated or reordered lookup fails too. Each lookup
  // stands before its call because the resolver logs a name before it returns the address.
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "lookup RegisterPluginVersion",
                          "RegisterPluginVersion(6)",
                          "lookup PluginRegisterClass",
                          "PluginRegisterClass(Sprite)",
                          "lookup PluginRegisterControl",
                          "PluginRegisterControl(Blitfield)",
                      }));
  // The fake keeps the record pointers it was handed, so they are read while the plugin is still
  // loaded.
  ASSERT_NE(fake.classRecord, nullptr);
  ASSERT_NE(fake.controlRecord, nullptr);
  EXPECT_EQ(fake.classRecord[zuno::class_record::kVersion], 6u);
  EXPECT_EQ(fake.controlRecord[zuno::control_record::kVersion], 6u);
}

TEST(PluginMain, RegistersWithoutAVersionEntry) {
  PluginCopy plugin;
  ASSERT_NE(plugin.main(), nullptr) << plugin.path();
  FakeHost fake;
  // A withheld name is still logged as a lookup but gets null. The version call drops out of the
  // log and both registrations must follow regardless.
  fake.withheld = {"RegisterPluginVersion"};
  plugin.main()(&FakeHost::Resolve);
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "lookup RegisterPluginVersion",
                          "lookup PluginRegisterClass",
                          "PluginRegisterClass(Sprite)",
                          "lookup PluginRegisterControl",
                          "PluginRegisterControl(Blitfield)",
                      }));
}

TEST(PluginMain, SurvivesAHostWithoutEntriesOrResolver) {
  PluginCopy plugin;
  ASSERT_NE(plugin.main(), nullptr) << plugin.path();
  FakeHost fake;
  fake.withheld = {"RegisterPluginVersion", "PluginRegisterClass", "PluginRegisterControl"};
  plugin.main()(&FakeHost::Resolve);
  // Three lookups and no call lines: each entry was asked for once and none was reached.
  EXPECT_EQ(fake.log.size(), 3u);
  // A second copy starts without the resolver the first one was given. With a null resolver the
  // test passes if the call returns at all.
  PluginCopy another;
  ASSERT_NE(another.main(), nullptr);
  another.main()(nullptr);
}

#if !defined(_WIN32)
// The dynamic symbol table, as `nm -D --defined-only` lists it.
std::vector<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::vector<std::string> names;
  const std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The symbol name follows the last space, so a line such as "0000000000001139 T
    // ZUNOPluginMain" yields "ZUNOPluginMain". Lines without a space are skipped.
    const size_t space = text.rfind(' ');
    if (space != std::string::npos) names.push_back(text.substr(space + 1));
  }
  // The marker keeps a failed nm run from matching the expected list. A failed popen returns an
  // empty list, which does not match either.
  if (pclose(pipe) != 0) names.push_back("<nm failed>");
  return names;
}

TEST(PluginLibrary, ExportsExactlyZUNOPluginMain) {
  EXPECT_EQ(DefinedDynamicSymbols(BLITFIELD_PLUGIN_PATH),
            (std::vector<std::string>{"ZUNOPluginMain"}));
}
#endif

}  // namespace
