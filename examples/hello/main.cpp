// hello: the smallest program for the emulated host. A red ball crosses a field; the NextFrame
// handler moves it and stops the run at the right edge; the window is saved as hello.png, and the
// host's report must be clean (Finish gives back the uses the program still holds).
//   hello [plug-in path]
#include "host/zunohost.h"

int main(int argc, char** argv) {
  zuno::Host host(argc > 1 ? argv[1] : BLITFIELD_PLUGIN_PATH);
  zuno::Window& window = host.OpenWindow(320, 240);
  zuno::Ref field = host.AddControl(window, "Blitfield", 0, 0, 320, 240);
  zuno::Ref ball = host.MakePicture(32, 32, 32, [](int32_t x, int32_t y) {
    const int32_t dx = x - 16, dy = y - 16;  // white is transparent in a sprite
    return dx * dx + dy * dy < 256 ? zuno::Rgb{255, 0, 0} : zuno::Rgb{255, 255, 255};
  });
  zuno::Ref sprite = host.Call(field, "NewSprite", {ball, 10, 100}).ref;
  host.OnEvent(field, "NextFrame", [&](zuno::Ref self) {
    host.Set(sprite, "X", host.Get(sprite, "X").integer + 4);
    if (host.Get(sprite, "X").integer > 280) host.Call(self, "Stop");
  });
  host.Show(window);
  host.Call(field, "Run");
  host.SavePng(window, "hello.png");
  return host.Finish().clean() ? 0 : 1;
}
