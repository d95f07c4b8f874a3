#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "live.h"

namespace demo {
namespace {

// SDL key codes to Windows virtual keys; 0 for keys the host cannot name.
int VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + static_cast<int>(k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + static_cast<int>(k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + static_cast<int>(k - SDLK_F1);
  switch (k) {
    case SDLK_LEFT:
      return 0x25;
    case SDLK_UP:
      return 0x26;
    case SDLK_RIGHT:
      return 0x27;
    case SDLK_DOWN:
      return 0x28;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_SPACE:
      return 0x20;
    case SDLK_RETURN:
      return 0x0D;
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_BACKQUOTE:
      return 0xC0;
    default:
      return 0;
  }
}

// SDL's video drivers that show nothing: a game there would run unseen and, with no frame
// limit, look like a hang.
bool ShowsNothing(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0;
}

class Screen {
 public:
  bool Open(int w, int h) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (ShowsNothing(driver)) {
      SDL_SetError(
          "SDL found no display, only its %s video driver, which shows nothing (is "
          "DISPLAY or WAYLAND_DISPLAY set?); run without --window for pictures in --out",
          driver != nullptr ? driver : "(none)");
      return false;
    }
    window_ = SDL_CreateWindow("blitfield demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                               h, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    // The emulated window is a top-down 32-bit DIB: blue, green, red, unused, byte by byte.
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    return texture_ != nullptr;
  }
  ~Screen() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  void Show(const pixels::Surface& s) {
    if (s.bits == nullptr || s.depth != 32) return;
    SDL_UpdateTexture(texture_, nullptr, s.bits, s.stride);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

// Hands SDL's input to the emulated host. The host looks at the keys and the button once per
// frame, so a key or button that goes down and up between two frames (a click) is let up only
// at the next frame: it is seen down once.
class Input {
 public:
  void Pump(zuno::Host& host, Game& game) {
    for (const int vk : pendingUps_) vk == 0 ? host.MouseButton(false) : host.KeyUp(vk);
    pendingUps_.clear();
    std::vector<int> downs;  // 0 stands for the left button
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          host.Call(game.field(), "Stop");
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const int vk = e.key.repeat == 0 ? VirtualKey(e.key.keysym.sym) : 0;
          if (vk != 0) Press(host, downs, vk, e.type == SDL_KEYDOWN);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT) {
            Press(host, downs, 0, e.type == SDL_MOUSEBUTTONDOWN);
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  void Press(zuno::Host& host, std::vector<int>& downs, int vk, bool down) {
    if (down) {
      downs.push_back(vk);
      vk == 0 ? host.MouseButton(true) : host.KeyDown(vk);
    } else if (std::find(downs.begin(), downs.end(), vk) != downs.end()) {
      pendingUps_.push_back(vk);
    } else {
      vk == 0 ? host.MouseButton(false) : host.KeyUp(vk);
    }
  }

  std::vector<int> pendingUps_;
};

}  // namespace

bool LiveAvailable() {
  return true;
}

int RunLive(zuno::Host& host, Game& game, const std::string& outDir) {
  Screen screen;
  if (!screen.Open(game.window().width(), game.window().height())) {
    std::fprintf(stderr, "blitfield_demo: --window needs a display: %s\n", SDL_GetError());
    return 1;
  }
  const auto [x0, y0] = game.PlayerPosition();
  // Each NextFrame shows what the previous frame composed, then takes the input that came in.
  Input input;
  game.beforeFrame = [&](int) {
    screen.Show(host.WindowSurface(game.window()));
    input.Pump(host, game);
  };
  game.Run();
  game.beforeFrame = nullptr;
  screen.Show(host.WindowSurface(game.window()));
  host.MouseButton(false);
  const auto [x1, y1] = game.PlayerPosition();
  const std::string png = outDir.empty() ? "live.png" : outDir + "/live.png";
  const bool saved = host.SavePng(game.window(), png);
  std::printf("player moved from %d,%d to %d,%d in %d frames (%d collisions)\n", x0, y0, x1, y1,
              game.figures().frames, game.figures().collisions);
  if (saved) std::printf("wrote %s\n", png.c_str());
  return 0;
}

}  // namespace demo
