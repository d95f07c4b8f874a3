// A sprite moved with the arrow keys, on the emulated host. The program it plays, in the host's
// BASIC (docs/reference.md, "A moving sprite"):
//
//   Dim Hero As Sprite
//
//   Sub Window1_Open()
//     Blitfield1.FrameSpeed = 2                  ' a frame every 2/60 s
//     Hero = Blitfield1.NewSprite(BallPicture, 20, 100)
//     Blitfield1.Run
//   End Sub
//
//   Sub Blitfield1_NextFrame()
//     If Blitfield1.KeyTest(124) Then Hero.X = Hero.X + 2    ' Right arrow
//     If Blitfield1.KeyTest(123) Then Hero.X = Hero.X - 2    ' Left arrow
//     If Blitfield1.KeyTest(53) Then Blitfield1.Stop         ' Escape
//   End Sub
//
// Here the emulator plays the user: it holds Right for 40 frames, then presses Escape. The
// program checks where the ball ended, that the window shows it there, and that the host's
// report is clean (every use given back, nothing left alive).
//
//   moving_sprite [plug-in path]
#include <cstdio>
#include <string>

#include "host/zunohost.h"

namespace {

constexpr int32_t kRightArrow = 124;  // host key codes (docs/keycodes.md)
constexpr int32_t kLeftArrow = 123;
constexpr int32_t kEscape = 53;
constexpr int kHeldFrames = 40;
constexpr int kGiveUpFrames = 400;  // Escape not seen by then: something is wrong
// A colour of the 6 x 6 x 6 cube, so that it survives the field's default Depth of 8 unchanged.
const zuno::Rgb kBall{255, 204, 0};

int Failed(const std::string& why) {
  std::printf("example failed: %s\n", why.c_str());
  return 1;
}

// A yellow disc on white: white is transparent in a sprite's picture.
zuno::Ref BallPicture(zuno::Host& host) {
  return host.MakePicture(16, 16, 32, [](int32_t x, int32_t y) {
    const int32_t dx = 2 * x - 15;
    const int32_t dy = 2 * y - 15;
    return dx * dx + dy * dy <= 15 * 15 ? kBall : zuno::Rgb{255, 255, 255};
  });
}

}  // namespace

int main(int argc, char** argv) {
  zuno::Host host(argc > 1 ? argv[1] : BLITFIELD_PLUGIN_PATH);
  if (!host.Loaded()) return Failed(host.LoadError());

  // Window1 with Blitfield1 on it.
  zuno::Window& window = host.OpenWindow(320, 240);
  const zuno::Ref field = host.AddControl(window, "Blitfield", 0, 0, 320, 240);
  host.Show(window);

  // Sub Window1_Open()
  host.Set(field, "FrameSpeed", 2);
  const zuno::Ref ball = BallPicture(host);
  const zuno::Ref hero = host.Call(field, "NewSprite", {ball, 20, 100}).ref;
  host.Release(ball);  // the sprite holds its own use of the picture

  // Sub Blitfield1_NextFrame()
  int frames = 0;
  host.OnEvent(field, "NextFrame", [&](zuno::Ref self) {
    const int32_t x = host.Get(hero, "X").integer;
    if (host.Call(self, "KeyTest", {kRightArrow}).boolean) host.Set(hero, "X", x + 2);
    if (host.Call(self, "KeyTest", {kLeftArrow}).boolean) host.Set(hero, "X", x - 2);
    if (host.Call(self, "KeyTest", {kEscape}).boolean) host.Call(self, "Stop");
    // The user's hands.
    if (++frames == kHeldFrames) {
      host.KeyUp(VK_RIGHT);
      host.KeyDown(VK_ESCAPE);
    }
    if (frames == kGiveUpFrames) host.Call(self, "Stop");
  });

  host.KeyDown(VK_RIGHT);
  host.DispatchPending();  // the key state follows the messages taken from the queue
  host.Call(field, "Run");
  host.KeyUp(VK_ESCAPE);

  if (frames >= kGiveUpFrames) return Failed("Escape never stopped the loop");
  const int32_t x = host.Get(hero, "X").integer;
  std::printf("%d frames, the ball went from x 20 to x %d\n", frames, x);
  if (x < 20 + 2 * (kHeldFrames - 2) || x > 20 + 2 * kHeldFrames) {
    return Failed("the ball is at x " + std::to_string(x));
  }
  // The ball's centre is on the window where X says; its old place shows the background again.
  if (!(host.WindowPixel(window, x + 8, 108) == kBall)) return Failed("no ball on the window");
  if (host.WindowPixel(window, 28, 108) == kBall) return Failed("the old place was not restored");

  const zuno::Report& report = host.Finish();
  if (!report.clean()) {
    std::printf("host report: not clean\n%s", report.text.c_str());
    return 1;
  }
  std::printf("host report: clean\n");
  return 0;
}
