// The consumer: loads the installed plug-in through the installed emulator, puts a sprite on a
// field, composes one frame and checks that the sprite reached the window and that the host's
// report is clean. Prints "consumer: ok (<plug-in path>)" on success.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/zunohost.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "consumer: %s\n", why.c_str());
  return 1;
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

  const zuno::Report& report = host.Finish();
  if (!report.clean()) return Fail("the host's report is not clean:\n" + report.text);
  std::printf("consumer: ok (%s)\n", PLUGIN_PATH);
  return 0;
}
