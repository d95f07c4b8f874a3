// The consumer: loads the installed plug-in through the installed emulator, puts a sprite on a
// field, composes one frame and checks that the sprite reached the window and that the host's
// report is clean. Prints "consumer: ok (<plug-in path>)" on success and, on Linux, the Win32
// stand-in that the plug-in and the emulator share: "stand-in: <count> <path>".
#include <zunohost/zunohost.h>

#include <cstdio>
#include <filesystem>
#include <string>

#if defined(__linux__)
#include <link.h>
#endif

// The installed include path holds one folder, zunohost/, and none of the tree's own folders.
#if __has_include(<host/zunohost.h>) || __has_include(<hostapi/host_interface.h>) || \
    __has_include(<pixels/pixels.h>) || __has_include(<platform/win32.h>)
#error "the include path holds the tree's own folders"
#endif

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "consumer: %s\n", why.c_str());
  return 1;
}

// How many copies of the stand-in the process holds, and where the last one was loaded from.
void PrintStandin() {
#if defined(__linux__)
  struct Found {
    int count = 0;
    std::string path;
  } found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("libwin32standin") != std::string::npos) {
          auto* seen = static_cast<Found*>(data);
          ++seen->count;
          std::error_code error;
          seen->path = std::filesystem::weakly_canonical(name, error).string();
        }
        return 0;
      },
      &found);
  std::printf("stand-in: %d %s\n", found.count, found.path.c_str());
#endif
}

}  // namespace

int main() {
  std::error_code error;
  if (!std::filesystem::equivalent(PLUGIN_PATH, PLUGIN_VARIABLE, error)) {
    return Fail(std::string("the package names two plug-ins: ") + PLUGIN_PATH + " and " +
                PLUGIN_VARIABLE);
  }
  zuno::Host host(PLUGIN_PATH);
  if (!host.Loaded()) return Fail(host.LoadError());
  const zuno::ClassInfo* field = host.Declarations("Blitfield");
  if (field == nullptr || field->methods.size() != 9) return Fail("Blitfield not registered");

  zuno::Window& window = host.OpenWindow(160, 120);
  const zuno::Ref control = host.AddControl(window, "Blitfield", 0, 0, 160, 120);
  host.Show(window);
  const zuno::Ref red = host.MakePicture(8, 8, 32, [](int32_t, int32_t) {
    return zuno::Rgb{255, 0, 0};
  });
  host.Call(control, "NewSprite", {red, 40, 30});
  host.Call(control, "Update");
  const zuno::Rgb pixel = host.WindowPixel(window, 43, 33);
  if (!(pixel == zuno::Rgb{255, 0, 0})) return Fail("the sprite did not reach the window");

  PrintStandin();  // while the plug-in is loaded
  const zuno::Report& report = host.Finish();
  if (!report.clean()) return Fail("the host's report is not clean:\n" + report.text);
  std::printf("consumer: ok (%s)\n", PLUGIN_PATH);
  return 0;
}
