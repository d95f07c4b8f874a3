// blitfield_web: the demo game in a web page, the plug-in linked in and handed to the emulator as
// its ZUNOPluginMain. The page picks one of two ways to play (page.js):
//   live       the browser's keys and mouse, frames paced by the browser's clock, no frame limit;
//   --replay   the headless demo's run: its key script on the virtual clock, 300 frames, each
//              drawn as soon as the browser gives its turn; the last is scripts/demo's demo.png.
// Both run on the virtual clock of the headless demo (a frame at every pass of Run's loop), so
// Run never spins waiting for time; each frame is drawn into the canvas, the figures line
// updated, and the browser given its turn before the next.
#include <cstdio>
#include <cstring>
#include <string>

#include "browser_input.h"
#include "canvas_bridge.h"
#include "game.h"
#include "headless.h"
#include "host/zunohost.h"

extern "C" void ZUNO_CALL ZUNOPluginMain(HostResolver resolver) noexcept;

namespace {

// Live frames follow the browser's clock, one frame interval apart; a page that fell far behind
// (a tab in the background) starts counting again rather than racing to catch up.
class Pacer {
 public:
  explicit Pacer(int intervalMs) : interval_(intervalMs), start_(web::BrowserNow()) {}
  void Wait() {
    ++frames_;
    const double due = start_ + frames_ * interval_, now = web::BrowserNow();
    if (now - due > 500) {
      start_ = now;
      frames_ = 0;
    }
    web::Yield(due > now ? static_cast<int>(due - now) : 0);
  }

 private:
  double interval_;
  double start_;
  long frames_ = 0;
};

web::PageStatus Status(demo::Game& game, int frame, const std::string& line, bool done) {
  const auto [x, y] = game.PlayerPosition();
  return web::PageStatus{frame, x, y, done, line};
}

int Play(bool replay) {
  demo::GameOptions options;
  if (!replay) options.frames = 0;
  zuno::Options hostOptions = demo::HeadlessHostOptions(options);
  if (!replay) hostOptions.runLimitMs = 1000000000;  // days of play
  zuno::Host host(&ZUNOPluginMain, hostOptions);
  demo::Game game(host, options);
  if (!host.Loaded() || !game.Build()) {
    std::fprintf(stderr, "blitfield_web: the plug-in made no field or no sprites\n");
    return 1;
  }
  web::BrowserInput input;
  Pacer pacer(demo::FrameInterval(options.frameSpeed));
  demo::HeadlessOptions run;
  run.onFrame = [&](int frame, const demo::HeadlessResult& sofar) {
    web::ShowOnCanvas(host.WindowSurface(game.window()));
    demo::HeadlessResult shown = sofar;
    shown.frames = frame;
    web::Publish(Status(game, frame, demo::FiguresLine(game, shown), false));
    if (replay) {
      web::Yield(0);
      return;
    }
    pacer.Wait();
    input.Pump(host);
  };
  const auto script = replay ? demo::DefaultScript() : std::vector<demo::KeyEvent>{};
  const demo::HeadlessResult result = demo::RunHeadless(host, game, run, script);
  input.Release(host);
  web::ShowOnCanvas(host.WindowSurface(game.window()));
  const std::string line = demo::FiguresLine(game, result);
  web::Publish(Status(game, result.frames, line, true));
  std::printf("%s\n", line.c_str());
  game.Release();
  const zuno::Report& report = host.Finish();
  if (report.clean()) return 0;
  std::fprintf(stderr, "blitfield_web: the host's report is not clean:\n%s\n", report.text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  return Play(argc > 1 && std::strcmp(argv[1], "--replay") == 0);
}
