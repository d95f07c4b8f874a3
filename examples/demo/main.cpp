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

// What the command line sets, starting from the defaults. framesGiven tells an explicit --frames
// from the default count, which Parse needs once all arguments are read.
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
               "  --width W      view width in pixels, 64 to 4096 (default 512)\n"
               "  --height H     view height in pixels, 96 to 4096 (default 384)\n"
               "  --depth D      field depth: 8, 16, 24 or 32 (default 32; the field takes 24 "
               "as 32)\n"
               "  --seed S       world and enemy seed, 0 to 2147483647 (default 1)\n"
               "  --out DIR      where the pictures go (default out)\n"
               "  --gif-every K  every K-th frame into the GIFs (default: about 100 in all)\n"
               "  --plugin PATH  the plug-in to load (default: the one built with the demo)\n"
               "  --window       play live in a window (needs a display): arrow keys move, "
               "Escape or a click stops\n"
               "  --help         this text\n"
               "A value follows its option as the next argument or after '=': --frames=600.\n");
}

// Takes a whole decimal number within lo to hi and leaves `out` alone on failure. "12x" is refused
// because end stops at the x, and "" because no digit was read.
bool ParseInt(const std::string& text, long lo, long hi, long* out) {
  char* end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The options that take an Integer: the range they take and where the value goes.
struct IntOption {
  const char* name;
  long lo;
  long hi;
  // Called only after SetInt has checked the range, so the narrowing casts in the table lose
  // nothing.
  void (*set)(Args* a, long v);
};

// A new whole-number option needs only a row here, plus its line in Usage. The range of --depth is
// just its outer bounds; SetInt narrows it to four values.
const IntOption kIntOptions[] = {
    {"--frames", 0, 10000000,
     [](Args* a, long v) {
       a->game.frames = static_cast<int>(v);
       a->framesGiven = true;
     }},
    {"--width", 64, 4096, [](Args* a, long v) { a->game.width = static_cast<int32_t>(v); }},
    {"--height", 96, 4096, [](Args* a, long v) { a->game.height = static_cast<int32_t>(v); }},
    {"--depth", 8, 32, [](Args* a, long v) { a->game.depth = static_cast<int32_t>(v); }},
    {"--seed", 0, 2147483647, [](Args* a, long v) { a->game.seed = static_cast<uint64_t>(v); }},
    {"--gif-every", 1, 100000, [](Args* a, long v) { a->gifEvery = static_cast<int>(v); }},
};

// Matches the full name only; nullptr means that the option takes no Integer or does not exist.
const IntOption* FindIntOption(const std::string& name) {
  for (const IntOption& o : kIntOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

bool SetInt(const IntOption& o, const std::string& value, Args* a) {
  long v = 0;
  const bool depth = std::string(o.name) == "--depth";
  // A depth of 12 passes the range but fails the second test. ParseInt runs first, so v is
  // meaningful there.
  if (!ParseInt(value, o.lo, o.hi, &v) || (depth && v != 8 && v != 16 && v != 24 && v != 32)) {
    if (depth) {
      std::fprintf(stderr, "blitfield_demo: --depth must be 8, 16, 24 or 32, not '%s'\n",
                   value.c_str());
    } else {
      std::fprintf(stderr, "blitfield_demo: %s must be a whole number from %ld to %ld, not '%s'\n",
                   o.name, o.lo, o.hi, value.c_str());
    }
    return false;
  }
  o.set(a, v);
  return true;
}

// An argument: "--name value" (the value taken from the next argument when one is needed) or
// "--name=value".
struct Argument {
  std::string name;
  std::string value;
  bool valueGiven = false;  // after '='
};

Argument Split(const std::string& text) {
  // Only arguments that start with "--" are split, and at the first '=': "--out=a=b" has the value
  // "a=b". "--out=" counts as given with an empty value, which turns headless picture files off.
  const size_t equals = text.rfind("--", 0) == 0 ? text.find('=') : std::string::npos;
  if (equals == std::string::npos) return Argument{text, {}, false};
  return Argument{text.substr(0, equals), text.substr(equals + 1), true};
}

// 0: go on; 1: stop with success (help); 2: bad arguments.
int ParseOne(int argc, char** argv, int* i, Args* a) {
  Argument arg = Split(argv[*i]);
  // "--help=x" does not match here and ends up as an unknown option.
  if (!arg.valueGiven && (arg.name == "--help" || arg.name == "-h")) {
    Usage(stdout);
    return 1;
  }
  if (arg.name == "--window") {
    if (!arg.valueGiven) {
      a->window = true;
      return 0;
    }
    std::fprintf(stderr, "blitfield_demo: --window takes no value\n");
    return 2;
  }
  const IntOption* integer = FindIntOption(arg.name);
  // Checked before a value is fetched, so a mistyped option at the end is called unknown rather
  // than short of a value.
  if (integer == nullptr && arg.name != "--out" && arg.name != "--plugin") {
    std::fprintf(stderr, "blitfield_demo: unknown option %s\n", arg.name.c_str());
    Usage(stderr);
    return 2;
  }
  if (!arg.valueGiven) {
    if (*i + 1 >= argc) {
      std::fprintf(stderr, "blitfield_demo: %s needs a value\n", arg.name.c_str());
      return 2;
    }
    // Moves the caller's index past the value, so Parse does not read it as an option. The next
    // argument is taken whatever it looks like: "--out --window" names a directory "--window".
    arg.value = argv[++*i];
  }
  if (integer != nullptr) return SetInt(*integer, arg.value, a) ? 0 : 2;
  (arg.name == "--out" ? a->outDir : a->plugin) = arg.value;
  return 0;
}

// Stops at the first argument that ParseOne does not pass with 0 and hands that status to main.
int Parse(int argc, char** argv, Args* a) {
  for (int i = 1; i < argc; ++i) {
    const int status = ParseOne(argc, argv, &i, a);
    if (status != 0) return status;
  }
  // Settled after the loop because --window and --frames may come in either order. Here 0 means no
  // limit, while an explicit --frames 50 is kept.
  if (a->window && !a->framesGiven) a->game.frames = 0;
  if (!a->window && a->game.frames == 0) {
    std::fprintf(stderr, "blitfield_demo: a headless run needs --frames 1 or more\n");
    return 2;
  }
  return 0;
}

// create_directories returns false for a directory that already exists, so success is judged by
// whether a directory is there afterwards. An empty name needs none.
bool MakeDir(const std::string& dir) {
  if (dir.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  return std::filesystem::is_directory(dir, error);
}

// Both modes end here. The game releases what it holds before the host draws up its report, and a
// report that is not clean makes the exit status 1.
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
  // The host is declared before the game that refers to it, so it is destroyed after it.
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

// Checks for SDL2 support before loading the plug-in. Unlike the headless run, the clock is real
// and no script is played.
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
  // Finish runs even when RunLive failed; the earlier failure then decides the exit status.
  const int finished = Finish(host, game);
  return status != 0 ? status : finished;
}

}  // namespace

// Exits with 0 on success or after the help text, 1 when the run fails and 2 for bad arguments.
int main(int argc, char** argv) {
  Args a;
  const int parsed = Parse(argc, argv, &a);
  if (parsed != 0) return parsed == 1 ? 0 : 2;
  // Done before the run, so an unusable output directory is reported before any frame is played.
  if (!MakeDir(a.outDir)) {
    std::fprintf(stderr, "blitfield_demo: cannot make %s\n", a.outDir.c_str());
    return 1;
  }
  // Standard exceptions from either mode become a message and status 1.
  try {
    return a.window ? RunWindow(a) : RunHeadless(a);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "blitfield_demo: %s\n", e.what());
    return 1;
  }
}
