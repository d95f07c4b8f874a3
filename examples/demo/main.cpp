// blitfield_demo: the demo game on the emulated host. Headless by default (scripted keys on the
// virtual clock, pictures into --out); with --window, live in an SDL2 window.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "game.h"
#include "headless.h"
#include "host/zunohost.h"
#include "live.h"

#ifndef DEMO_PLUGIN_PATH
#error "DEMO_PLUGIN_PATH must name the plug-in library"
#endif

namespace {

struct Args {
  demo::GameOptions game;
  std::string outDir = "out";
  std::string plugin = DEMO_PLUGIN_PATH;
  int gifEvery = 0;
  bool window = false;
  bool framesGiven = false;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: blitfield_demo [options]\n"
               "  --frames N     stop after N frames (default 300; with --window: no limit)\n"
               "  --width W      view width in pixels (default 512)\n"
               "  --height H     view height in pixels (default 384)\n"
               "  --depth D      field depth: 8, 16, 24 or 32 (default 32)\n"
               "  --seed S       world and enemy seed (default 1)\n"
               "  --out DIR      where the pictures go (default out)\n"
               "  --gif-every K  every K-th frame into the GIFs (default: about 100 in all)\n"
               "  --plugin PATH  the plug-in to load (default: the one built with the demo)\n"
               "  --window       play live in a window: arrow keys move, Escape or a click "
               "stops\n"
               "  --help         this text\n");
}

bool ParseInt(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// 0: go on; 1: stop with success (help); 2: bad arguments.
int Parse(int argc, char** argv, Args* a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 1;
    }
    if (arg == "--window") {
      a->window = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "blitfield_demo: %s needs a value\n", arg.c_str());
      return 2;
    }
    const char* value = argv[++i];
    long v = 0;
    bool ok = true;
    if (arg == "--frames") {
      ok = ParseInt(value, 0, 10000000, &v);
      a->game.frames = static_cast<int>(v);
      a->framesGiven = true;
    } else if (arg == "--width") {
      ok = ParseInt(value, 64, 4096, &v);
      a->game.width = static_cast<int32_t>(v);
    } else if (arg == "--height") {
      ok = ParseInt(value, 96, 4096, &v);
      a->game.height = static_cast<int32_t>(v);
    } else if (arg == "--depth") {
      ok = ParseInt(value, 8, 32, &v) && (v == 8 || v == 16 || v == 24 || v == 32);
      a->game.depth = static_cast<int32_t>(v);
    } else if (arg == "--seed") {
      ok = ParseInt(value, 0, 2147483647, &v);
      a->game.seed = static_cast<uint64_t>(v);
    } else if (arg == "--gif-every") {
      ok = ParseInt(value, 1, 100000, &v);
      a->gifEvery = static_cast<int>(v);
    } else if (arg == "--out") {
      a->outDir = value;
    } else if (arg == "--plugin") {
      a->plugin = value;
    } else {
      std::fprintf(stderr, "blitfield_demo: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "blitfield_demo: bad value for %s: %s\n", arg.c_str(), value);
      return 2;
    }
  }
  if (a->window && !a->framesGiven) a->game.frames = 0;
  if (!a->window && a->game.frames == 0) {
    std::fprintf(stderr, "blitfield_demo: a headless run needs --frames 1 or more\n");
    return 2;
  }
  return 0;
}

bool MakeDir(const std::string& dir) {
  if (dir.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  return std::filesystem::is_directory(dir, error);
}

int Finish(zuno::Host& host, demo::Game& game) {
  game.Release();
  const zuno::Report& report = host.Finish();
  if (!report.clean()) {
    std::fprintf(stderr, "blitfield_demo: the host's report is not clean:\n%s\n",
                 report.text.c_str());
    return 1;
  }
  return 0;
}

int RunHeadless(const Args& a) {
  zuno::Host host(a.plugin, demo::HeadlessHostOptions(a.game));
  if (!host.Loaded()) {
    std::fprintf(stderr, "blitfield_demo: %s\n", host.LoadError().c_str());
    return 1;
  }
  demo::Game game(host, a.game);
  if (!game.Build()) {
    std::fprintf(stderr, "blitfield_demo: the plug-in made no field or no sprites\n");
    return 1;
  }
  demo::HeadlessOptions options;
  options.outDir = a.outDir;
  options.gifEvery = a.gifEvery;
  const demo::HeadlessResult result = demo::RunHeadless(host, game, options, demo::DefaultScript());
  std::printf("%s\n", demo::FiguresLine(game, result).c_str());
  for (const std::string& f : result.files) std::printf("wrote %s\n", f.c_str());
  return Finish(host, game);
}

int RunWindow(const Args& a) {
  if (!demo::LiveAvailable()) {
    std::fprintf(stderr, "blitfield_demo: built without SDL2; --window is not available\n");
    return 1;
  }
  zuno::Options options;
  options.virtualClock = false;  // the real clock
  zuno::Host host(a.plugin, options);
  if (!host.Loaded()) {
    std::fprintf(stderr, "blitfield_demo: %s\n", host.LoadError().c_str());
    return 1;
  }
  demo::Game game(host, a.game);
  if (!game.Build()) {
    std::fprintf(stderr, "blitfield_demo: the plug-in made no field or no sprites\n");
    return 1;
  }
  const int status = demo::RunLive(host, game, a.outDir);
  const int finished = Finish(host, game);
  return status != 0 ? status : finished;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  const int parsed = Parse(argc, argv, &a);
  if (parsed != 0) return parsed == 1 ? 0 : 2;
  if (!MakeDir(a.outDir)) {
    std::fprintf(stderr, "blitfield_demo: cannot make %s\n", a.outDir.c_str());
    return 1;
  }
  try {
    return a.window ? RunWindow(a) : RunHeadless(a);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "blitfield_demo: %s\n", e.what());
    return 1;
  }
}
