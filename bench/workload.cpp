// The sprite workload of the SDL2 and pygame peers (the same integer rules, so the same pictures
// and collision counts), played through the host emulator and the published interface only: a
// 640 x 480 Blitfield over a 64 x 64 tiled backdrop, N moving 32 x 32 sprites in distinct
// priorities, groups 1 and 2 for even and odd index, the motion in the NextFrame handler, one
// Update per frame, collisions counted in the Collision handler.
//
//   workload                    every configuration: depth 8 and 32, N = 100, 500, 2000, 10000
//   workload frame DEPTH N      one configuration: one JSON line in the peers' form
//   workload frame DEPTH N --no-window-copy
//                               the same with the plug-in's copies onto the window left out
//                               (blit_timer::SkipWindowCopies): a side measurement of our own
//                               frame without the system's copy, variant "cells-no-window-copy";
//                               the collision counts are checked, the window's CRC is not
//   workload scroll DEPTH       1-pixel Scroll per frame on a field without sprites
//   workload render DEPTH N     the field without a Collision handler only (for profiling);
//                               render and movers also take depth 16, which no peer has;
//                               render also takes --no-window-copy
//   workload movers DEPTH N     k = 1, 10, 100 and N of the N sprites move, the others stay,
//                               crowded on the view and spread over 4096 x 4096: frame time
//                               against k (ours only; not a peer configuration)
//
// A configuration runs twice, in two hosts one after the other: on a field opened without a
// Collision handler (its frame minus the handler's own motion time is the render time) and on one
// opened with it, where the collision pass is timed inside the frame by the host's entry probe:
// from the plug-in's GetEventInstance after the NextFrame handler returns (the lookup of the
// Collision handler that begins the pass) to the last ZUNOUnlockObject of the pass's snapshot
// (the N-th unlock since), Collision handlers included. The second field's frame minus the
// first's is reported beside it. Both must end with the same window; the counts and the
// window's CRC-32 are checked against the peers' values. After the timed frames the first field
// runs idle frames (nothing moves), which must copy nothing to the screen.
//
// Sprite X and Y are written straight into the sprites' records at the offsets their property
// records give, as the host does for plain-field properties; everything else goes through
// properties and methods by name.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/blit_timer.h"
#include "host/zunohost.h"

#ifndef BLITFIELD_PLUGIN_PATH
#error "BLITFIELD_PLUGIN_PATH must name the plug-in library"
#endif

namespace {

using zuno::Ref;
using zuno::Rgb;

constexpr int32_t kW = 640, kH = 480, kS = 32, kT = 64;
constexpr int32_t kXMax = kW - kS, kYMax = kH - kS;
constexpr int kWarm = 30, kTimed = 300, kFrames = kWarm + kTimed;
constexpr int kCell = 128;
constexpr int kCellColumns = (kW + kCell - 1) / kCell, kCellRows = (kH + kCell - 1) / kCell;
constexpr int kCells = kCellColumns * kCellRows;
constexpr std::array<int, 4> kDiameter = {32, 28, 24, 20};
constexpr std::array<std::array<int, 3>, 4> kFill = {{{5, 1, 1}, {1, 5, 1}, {1, 1, 5}, {5, 5, 0}}};

// ---- The peers' check values ----------------------------------------------------------------

struct Expected {
  int n;
  std::array<uint32_t, 5> first5;
  uint64_t total;
  uint32_t fnv;
  uint32_t crc;
};
// N = 10000 is the peers' own output at that N (SDL2 and pygame agree).
constexpr std::array<Expected, 4> kExpected = {{
    {100, {18, 14, 15, 14, 15}, 6017, 0x09c73f16, 0x08d48a3c},
    {500, {487, 490, 495, 488, 498}, 154326, 0xd829004b, 0x758caf80},
    {2000, {7461, 7471, 7457, 7404, 7402}, 2460666, 0x5f88630b, 0x74e0797b},
    {10000, {184461, 184359, 184287, 184192, 184271}, 60983412, 0xca451e4f, 0x9bdbd06d},
}};

const Expected* ExpectedFor(int n) {
  for (const Expected& e : kExpected) {
    if (e.n == n) return &e;
  }
  return nullptr;
}

// ---- Pictures and sprites -------------------------------------------------------------------

Rgb Cube(int r, int g, int b) {
  return Rgb{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
}

Rgb TilePixel(int32_t x, int32_t y) {
  const bool c = (((x >> 3) ^ (y >> 3)) & 1) != 0;
  return Cube((x * 6) >> 6, (y * 6) >> 6, c ? 4 : 1);
}

Rgb SpritePixel(int k, int32_t x, int32_t y) {
  const int dx = 2 * x - 31, dy = 2 * y - 31, hx = 2 * x - 21, hy = 2 * y - 21;
  if (dx * dx + dy * dy > kDiameter[k] * kDiameter[k]) return Cube(5, 5, 5);
  if (hx * hx + hy * hy <= 36) return Cube(4, 4, 4);
  return Cube(kFill[k][0], kFill[k][1], kFill[k][2]);
}

struct Mover {
  int32_t x, y, vx, vy;
  Ref ref;
  int32_t* fieldX;  // the sprite's X and Y in its record
  int32_t* fieldY;
};

class Lcg {
 public:
  int32_t Next(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int32_t>((state_ >> 16) % n);
  }

 private:
  uint32_t state_ = 12345;
};

// Positions over [0, xMax] x [0, yMax].
std::vector<Mover> Positions(int n, int32_t xMax, int32_t yMax) {
  Lcg lcg;
  std::vector<Mover> sprites(static_cast<size_t>(n));
  for (Mover& s : sprites) {
    s.x = lcg.Next(static_cast<uint32_t>(xMax) + 1);
    s.y = lcg.Next(static_cast<uint32_t>(yMax) + 1);
    do {
      s.vx = lcg.Next(7) - 3;
      s.vy = lcg.Next(7) - 3;
    } while (s.vx == 0 && s.vy == 0);
  }
  return sprites;
}

std::vector<Mover> StartPositions(int n) {
  return Positions(n, kXMax, kYMax);
}

void Bounce(int32_t* p, int32_t* v, int32_t max) {
  *p += *v;
  if (*p < 0) {
    *p = -*p;
    *v = -*v;
  } else if (*p > max) {
    *p = 2 * max - *p;
    *v = -*v;
  }
}

// ---- Dirty cells as the engine must mark them -----------------------------------------------

// The cells of a rectangle: the last column and row are those of the pixel just beyond it.
void MarkRect(int32_t x, int32_t y, std::array<bool, kCells>* cells) {
  const int c1 = std::min((x + kS) / kCell, kCellColumns - 1);
  const int r1 = std::min((y + kS) / kCell, kCellRows - 1);
  for (int r = y / kCell; r <= r1; ++r) {
    for (int c = x / kCell; c <= c1; ++c)
      (*cells)[static_cast<size_t>(r * kCellColumns + c)] = true;
  }
}

// Every sprite moves, so each frame restores every old place and draws every new one.
struct CellModel {
  int cells = 0;
  int64_t pixels = 0;  // window pixels the copies carry
  int copies = 0;      // one copy when every cell is dirty
};

CellModel ModelFrame(const std::vector<std::pair<int32_t, int32_t>>& before,
                     const std::vector<Mover>& after) {
  std::array<bool, kCells> dirty{};
  for (size_t i = 0; i < after.size(); ++i) {
    MarkRect(before[i].first, before[i].second, &dirty);
    MarkRect(after[i].x, after[i].y, &dirty);
  }
  CellModel m;
  for (int i = 0; i < kCells; ++i) {
    if (!dirty[static_cast<size_t>(i)]) continue;
    ++m.cells;
    const int c = i % kCellColumns, r = i / kCellColumns;
    m.pixels += int64_t{std::min(kCell, kW - c * kCell)} * std::min(kCell, kH - r * kCell);
  }
  m.copies = m.cells == kCells ? 1 : m.cells;
  return m;
}

// ---- Figures --------------------------------------------------------------------------------

double NowUs() {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

struct Stats {
  double mean = 0, median = 0;
};

Stats StatsOf(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  for (double x : v) s.mean += x;
  s.mean /= static_cast<double>(v.size());
  const size_t h = v.size() / 2;
  s.median = v.size() % 2 != 0 ? v[h] : (v[h - 1] + v[h]) / 2;
  return s;
}

uint32_t WindowCrc(const zuno::Host& host, const zuno::Window& window) {
  const pixels::Surface s = host.WindowSurface(window);
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(kW) * kH * 3);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const Rgb c = pixels::ReadColour(s, x, y);
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  }
  return static_cast<uint32_t>(crc32(0L, rgb.data(), static_cast<uInt>(rgb.size())));
}

// ---- One field through all its frames -------------------------------------------------------

struct Run {
  std::vector<double> frame, motion;          // per timed frame, microseconds
  std::vector<double> pass;                   // the collision pass in each timed frame
  std::vector<uint32_t> counts;               // collisions per frame, frames 0..329
  std::vector<double> idle;                   // idle frames after the run
  int64_t copies = 0, cells = 0, pixels = 0;  // over the timed frames
  std::vector<double> blt;  // inside the plug-in's BitBlt calls in each timed frame
  int64_t bltCalls = 0;     // over the timed frames; none when the import could not be timed
  std::vector<double> dc;   // inside the calls that make the copies' memory DCs, each frame
  int64_t dcCalls = 0;
  std::vector<double> keys;  // inside GetKeyboardState (the frame's key map), each frame
  int64_t skipped = 0;       // window copies left out, over the timed frames
  bool copiesAsModelled = true;
  int idleCopies = 0;
  uint32_t crc = 0;
  std::string faults;
};

// The offsets of the plain-field properties X and Y, or null when the host must go through
// accessors.
const zuno::PropertyInfo* PlainProperty(const zuno::Host& host, const char* name) {
  const zuno::ClassInfo* sprite = host.Declarations("Sprite");
  if (sprite == nullptr) return nullptr;
  for (const zuno::PropertyInfo& p : sprite->properties) {
    if (p.name == name) return p.getterIsFunction || p.setterIsFunction ? nullptr : &p;
  }
  return nullptr;
}

// The collision pass's time inside one frame, from the host entries the plug-in calls: armed as
// the NextFrame handler returns, it starts at the next GetEventInstance (the pass looking up its
// handler) and stops at the members-th ZUNOUnlockObject after it (the snapshot let go). Reading
// the clock twice a frame; the probe costs the pass a call and a compare per entry.
class PassTimer {
 public:
  static void Probe(void* self, int entry) { static_cast<PassTimer*>(self)->Entry(entry); }
  void Arm(size_t members) {
    armed_ = true;
    timing_ = false;
    members_ = members;
    us_ = -1;
  }
  double Us() const { return us_; }  // negative when no pass ended since Arm

 private:
  void Entry(int entry) {
    if (entry == zuno::host_entry::GetEventInstance && armed_) {
      armed_ = false;
      timing_ = true;
      unlocks_ = 0;
      start_ = NowUs();
    } else if (entry == zuno::host_entry::ZUNOUnlockObject && timing_ && ++unlocks_ == members_) {
      us_ = NowUs() - start_;
      timing_ = false;
    }
  }

  bool armed_ = false, timing_ = false;
  size_t members_ = 0, unlocks_ = 0;
  double start_ = 0, us_ = -1;
};

class Field {
 public:
  Field(zuno::Host& host, int32_t depth, bool collisions, PassTimer* timer = nullptr)
      : host_(host), timer_(timer) {
    window_ = &host.OpenWindow(kW, kH);
    field_ = host.AddControl(*window_, "Blitfield", 0, 0, kW, kH);
    tile_ = host.MakePicture(kT, kT, 32, TilePixel);
    for (int k = 0; k < 4; ++k) {
      pictures_[static_cast<size_t>(k)] =
          host.MakePicture(kS, kS, 32, [k](int32_t x, int32_t y) { return SpritePixel(k, x, y); });
    }
    host.Set(field_, "Depth", depth);
    host.Set(field_, "Backdrop", tile_);
    if (collisions) host.OnEvent(field_, "Collision", [this](Ref, Ref, Ref) { ++count_; });
    host.OnEvent(field_, "NextFrame", [this](Ref) { Move(); });
    host.Show(*window_);
    host.DispatchPending();
  }

  void AddSprites(std::vector<Mover> sprites) {
    const zuno::PropertyInfo* px = PlainProperty(host_, "X");
    const zuno::PropertyInfo* py = PlainProperty(host_, "Y");
    for (size_t i = 0; i < sprites.size(); ++i) {
      Mover& s = sprites[i];
      s.ref = host_.Call(field_, "NewSprite", {pictures_[i % 4], s.x, s.y}).ref;
      host_.Set(s.ref, "Group", static_cast<int32_t>(i % 2 + 1));
      uint8_t* record = host_.RecordOf(s.ref);
      s.fieldX = px != nullptr ? reinterpret_cast<int32_t*>(record + px->param) : nullptr;
      s.fieldY = py != nullptr ? reinterpret_cast<int32_t*>(record + py->param) : nullptr;
    }
    sprites_ = std::move(sprites);
  }

  // The untimed first frame: everything drawn at the start positions and copied to the window.
  void FirstFrame() {
    moving_ = false;
    host_.Call(field_, "Update");
    count_ = 0;
    host_.ClearLogs();
  }

  // One Update; the frame's time in microseconds, the motion time set aside. Nothing moves
  // when `move` is false. `pass` gets the collision pass's time, negative without a timer.
  double Frame(bool move, double* motion, double* pass = nullptr) {
    moving_ = move;
    motionUs_ = 0;
    count_ = 0;
    const double t0 = NowUs();
    host_.Call(field_, "Update");
    const double t1 = NowUs();
    *motion = motionUs_;
    if (pass != nullptr) *pass = timer_ != nullptr ? timer_->Us() : -1;
    return t1 - t0 - motionUs_;
  }

  uint32_t Count() const { return count_; }
  int Copies() const { return host_.CallCount("ZUNOGraphicsDC"); }
  void ClearLogs() { host_.ClearLogs(); }
  const std::vector<Mover>& sprites() const { return sprites_; }
  uint32_t Crc() const { return WindowCrc(host_, *window_); }

  void Scroll(int32_t dx, int32_t dy) { host_.Call(field_, "Scroll", {dx, dy}); }

  // Only the sprites at these indices move, within [0, xMax] x [0, yMax].
  void SetMovers(std::vector<size_t> movers, int32_t xMax, int32_t yMax) {
    movers_ = std::move(movers);
    onlyMovers_ = true;
    xMax_ = xMax;
    yMax_ = yMax;
  }

 private:
  void Move() {
    if (moving_) {
      const double t0 = NowUs();
      if (onlyMovers_) {
        for (size_t i : movers_) Step(sprites_[i]);
      } else {
        for (Mover& s : sprites_) Step(s);
      }
      motionUs_ += NowUs() - t0;
    }
    if (timer_ != nullptr) timer_->Arm(sprites_.size());
  }

  void Step(Mover& s) {
    Bounce(&s.x, &s.vx, xMax_);
    Bounce(&s.y, &s.vy, yMax_);
    if (s.fieldX != nullptr && s.fieldY != nullptr) {
      *s.fieldX = s.x;
      *s.fieldY = s.y;
    } else {
      host_.Set(s.ref, "X", s.x);
      host_.Set(s.ref, "Y", s.y);
    }
  }

  zuno::Host& host_;
  PassTimer* timer_;
  zuno::Window* window_ = nullptr;
  Ref field_ = nullptr;
  Ref tile_ = nullptr;
  std::array<Ref, 4> pictures_{};
  std::vector<Mover> sprites_;
  std::vector<size_t> movers_;
  bool onlyMovers_ = false;
  int32_t xMax_ = kXMax, yMax_ = kYMax;
  bool moving_ = false;
  double motionUs_ = 0;
  uint32_t count_ = 0;
};

// The host keeps counting every call, but spells out no log texts: their strings would be the
// emulator's cost, not the engine's.
zuno::Options QuietHost() {
  zuno::Options options;
  options.logCalls = false;
  return options;
}

std::string FaultText(zuno::Host& host) {
  const zuno::Report& report = host.Finish();
  return report.clean() ? std::string() : report.text;
}

Run RunField(int32_t depth, int n, bool collisions) {
  Run run;
  PassTimer timer;
  zuno::Options options = QuietHost();
  if (collisions) {
    options.entryProbe = &PassTimer::Probe;
    options.entryProbeContext = &timer;
  }
  zuno::Host host(BLITFIELD_PLUGIN_PATH, options);
  if (!host.Loaded()) {
    run.faults = "load: " + host.LoadError();
    return run;
  }
  blit_timer::Install(BLITFIELD_PLUGIN_PATH);
  {
    Field field(host, depth, collisions, collisions ? &timer : nullptr);
    field.AddSprites(StartPositions(n));
    field.FirstFrame();
    std::vector<std::pair<int32_t, int32_t>> before;
    for (int f = 0; f < kFrames; ++f) {
      before.clear();
      for (const Mover& s : field.sprites()) before.emplace_back(s.x, s.y);
      blit_timer::Take();
      double motion = 0, pass = -1;
      const double t = field.Frame(true, &motion, &pass);
      run.counts.push_back(field.Count());
      const blit_timer::Totals system = blit_timer::Take();
      const CellModel model = ModelFrame(before, field.sprites());
      if (field.Copies() != model.copies) run.copiesAsModelled = false;
      if (f >= kWarm) {
        run.frame.push_back(t);
        run.motion.push_back(motion);
        if (pass >= 0) run.pass.push_back(pass);
        run.copies += field.Copies();
        run.cells += model.cells;
        run.pixels += model.pixels;
        run.blt.push_back(system.us);
        run.bltCalls += system.calls;
        run.dc.push_back(system.dcUs);
        run.dcCalls += system.dcCalls;
        run.keys.push_back(system.keyUs);
        run.skipped += system.skipped;
      }
      field.ClearLogs();
    }
    run.crc = field.Crc();
    for (int f = 0; f < kTimed; ++f) {
      double motion = 0;
      run.idle.push_back(field.Frame(false, &motion));
      run.idleCopies += field.Copies();
      field.ClearLogs();
    }
  }
  run.faults = FaultText(host);
  return run;
}

struct Check {
  std::array<uint32_t, 5> first5{};
  uint64_t total = 0;
  uint32_t fnv = 2166136261u;
};

Check CheckOf(const std::vector<uint32_t>& counts) {
  Check c;
  for (size_t f = 0; f < counts.size(); ++f) {
    if (f < 5) c.first5[f] = counts[f];
    c.total += counts[f];
    for (int b = 0; b < 4; ++b) {
      c.fnv ^= (counts[f] >> (8 * b)) & 255u;
      c.fnv *= 16777619u;
    }
  }
  return c;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(ch) >= 0x20) {
      out += ch;
    }
  }
  return out + "\"";
}

// The rest of the JSON line: the time inside the plug-in's BitBlt onto the window (the system's
// copy, not the plug-in's), the render time without it, and whether every BitBlt was a window
// copy (as many as the field's screen copies); beside them the time inside the calls that make
// the memory DC of each copy and inside GetKeyboardState, and the render without any of the
// three (the time in our own code and in the emulator).
void PrintWindowCopies(const Run& plain) {
  std::vector<double> own(plain.blt.size()), ours(plain.blt.size());
  for (size_t f = 0; f < own.size(); ++f) {
    own[f] = plain.frame[f] - plain.blt[f];
    ours[f] = own[f] - plain.dc[f] - plain.keys[f];
  }
  std::printf(
      ",\"window_blt_median_us\":%.1f,\"render_minus_blt_median_us\":%.1f,"
      "\"window_blt_calls_per_frame\":%.2f,\"window_blt_as_copies\":%s,"
      "\"copy_dc_calls_median_us\":%.1f,\"copy_dc_calls_per_frame\":%.2f,"
      "\"key_state_median_us\":%.1f,\"render_minus_system_median_us\":%.1f",
      StatsOf(plain.blt).median, StatsOf(own).median, static_cast<double>(plain.bltCalls) / kTimed,
      plain.bltCalls > 0 && plain.bltCalls == plain.copies ? "true" : "false",
      StatsOf(plain.dc).median, static_cast<double>(plain.dcCalls) / kTimed,
      StatsOf(plain.keys).median, StatsOf(ours).median);
  if (plain.skipped > 0) {
    std::printf(",\"window_copies_skipped_per_frame\":%.2f",
                static_cast<double>(plain.skipped) / kTimed);
  }
  std::printf("}\n");
}

// Without the window copies the window keeps its first picture, so its CRC is not checked:
// "crc_match" is null and says so beside it, and what is checked instead is that every window
// copy of the timed frames was left out, and no other.
bool PrintWindowCheck(const Run& plain, const Run& with) {
  const bool all = plain.skipped == plain.copies && with.skipped == with.copies;
  std::printf(
      ",\"window_crc_checked\":false,\"window_crc_note\":\"not checked: the copies onto the "
      "window were left out\",\"window_copies_all_skipped\":%s",
      all ? "true" : "false");
  return all;
}

// The peers' JSON line, with our own figures added: screen copies and modelled cells per frame,
// idle frames, and whether every check holds. `windowCopy` false: the side measurement without
// the plug-in's copies onto the window (blit_timer::SkipWindowCopies).
int FrameConfiguration(int32_t depth, int n, bool windowCopy = true) {
  blit_timer::SkipWindowCopies(!windowCopy);
  const Run plain = RunField(depth, n, false);
  const Run with = RunField(depth, n, true);
  blit_timer::SkipWindowCopies(false);
  if (plain.frame.size() != kTimed || with.frame.size() != kTimed || with.pass.size() != kTimed) {
    std::fprintf(stderr, "workload: %s%s%s\n", plain.faults.c_str(), with.faults.c_str(),
                 with.pass.size() != kTimed ? " (a frame without a timed collision pass)" : "");
    return 1;
  }
  std::vector<double> extra(kTimed);
  for (int f = 0; f < kTimed; ++f) extra[static_cast<size_t>(f)] = with.frame[f] - plain.frame[f];
  const Stats render = StatsOf(plain.frame), pass = StatsOf(with.pass), diff = StatsOf(extra);
  const Stats move = StatsOf(plain.motion), idle = StatsOf(plain.idle);
  const Check c = CheckOf(with.counts);
  const Expected* e = ExpectedFor(n);
  const bool countsOk =
      e != nullptr && c.first5 == e->first5 && c.total == e->total && c.fnv == e->fnv;
  const bool crcOk = e != nullptr && with.crc == e->crc && plain.crc == e->crc;
  const bool noneWithout = CheckOf(plain.counts).total == 0;
  const char* crcText = !windowCopy ? "null" : crcOk ? "true" : "false";
  std::printf(
      "{\"peer\":\"blitfield\",\"variant\":\"%s\",\"depth\":%d,\"n\":%d,\"copy\":\"engine\","
      "\"collide_method\":\"collision-pass\",\"render_mean_us\":%.1f,\"render_median_us\":%.1f,"
      "\"collide_mean_us\":%.1f,\"collide_median_us\":%.1f,\"collide_timing\":\"in-frame\","
      "\"frame_extra_median_us\":%.1f,\"move_mean_us\":%.2f,"
      "\"move_median_us\":%.2f,\"window_px_per_frame\":%.0f,\"cells_per_frame\":%.2f,"
      "\"copies_per_frame\":%.2f,\"copies_as_modelled\":%s,\"idle_median_us\":%.2f,"
      "\"idle_ns_per_sprite\":%.2f,\"idle_copies\":%d,\"collisions_total\":%" PRIu64
      ",\"collisions_first5\":[%u,%u,%u,%u,%u],\"collisions_fnv\":\"%08x\","
      "\"window_crc32\":\"%08x\",\"window_crc32_without_handler\":\"%08x\","
      "\"counts_match\":%s,\"crc_match\":%s,\"no_counts_without_handler\":%s,\"host_faults\":%s",
      windowCopy ? "cells" : "cells-no-window-copy", depth, n, render.mean, render.median,
      pass.mean, pass.median, diff.median, move.mean, move.median,
      static_cast<double>(plain.pixels) / kTimed, static_cast<double>(plain.cells) / kTimed,
      static_cast<double>(plain.copies) / kTimed, plain.copiesAsModelled ? "true" : "false",
      idle.median, idle.median * 1000.0 / n, plain.idleCopies, c.total, c.first5[0], c.first5[1],
      c.first5[2], c.first5[3], c.first5[4], c.fnv, with.crc, plain.crc,
      countsOk ? "true" : "false", crcText, noneWithout ? "true" : "false",
      Quoted(plain.faults + with.faults).c_str());
  const bool windowOk = windowCopy ? crcOk : PrintWindowCheck(plain, with);
  PrintWindowCopies(plain);
  std::fflush(stdout);
  return countsOk && windowOk && noneWithout && plain.faults.empty() && with.faults.empty() ? 0 : 3;
}

// ---- Scrolling ------------------------------------------------------------------------------

// The bytes a 1-pixel scroll must move: the frame buffer shifted in place by one pixel, and the
// whole view copied to the 32-bit window. Timed as memmove and memcpy of those sizes.
double MoveBytesUs(int32_t frameBytesPerPixel) {
  const size_t frame = static_cast<size_t>(kW) * kH * static_cast<size_t>(frameBytesPerPixel);
  const size_t window = static_cast<size_t>(kW) * kH * 4;
  std::vector<uint8_t> a(frame + 64, 1), b(window, 2), c(window, 3);
  std::vector<double> t;
  for (int k = 0; k < 200; ++k) {
    const double t0 = NowUs();
    std::memmove(a.data() + frameBytesPerPixel, a.data(), frame);
    std::memcpy(c.data(), b.data(), window);
    t.push_back(NowUs() - t0);
    asm volatile("" : : "r"(a.data()), "r"(c.data()) : "memory");
  }
  return StatsOf(t).median;
}

int ScrollConfiguration(int32_t depth) {
  zuno::Host host(BLITFIELD_PLUGIN_PATH, QuietHost());
  if (!host.Loaded()) return 1;
  std::vector<double> t;
  {
    Field field(host, depth, false);
    field.FirstFrame();
    for (int f = 0; f < 64 * 10; ++f) {
      const double t0 = NowUs();
      field.Scroll(1, 0);
      t.push_back(NowUs() - t0);
      field.ClearLogs();
    }
  }
  const std::string faults = FaultText(host);
  const Stats s = StatsOf(t);
  const double ref = MoveBytesUs(depth == 8 ? 1 : 3);
  std::printf(
      "{\"peer\":\"blitfield\",\"variant\":\"scroll1px\",\"depth\":%d,\"scroll_median_us\":%.1f,"
      "\"scroll_mean_us\":%.1f,\"move_bytes_us\":%.1f,\"ratio_to_bytes\":%.2f,"
      "\"host_faults\":%s}\n",
      depth, s.median, s.mean, ref, s.median / ref, Quoted(faults).c_str());
  std::fflush(stdout);
  return faults.empty() ? 0 : 3;
}

// Only the field without a Collision handler: for profiling the composition alone.
int RenderConfiguration(int32_t depth, int n, bool windowCopy = true) {
  blit_timer::SkipWindowCopies(!windowCopy);
  const Run plain = RunField(depth, n, false);
  blit_timer::SkipWindowCopies(false);
  if (plain.frame.size() != kTimed) return 1;
  const Stats render = StatsOf(plain.frame), idle = StatsOf(plain.idle);
  std::printf(
      "{\"peer\":\"blitfield\",\"variant\":\"%s\",\"depth\":%d,\"n\":%d,"
      "\"render_median_us\":%.1f,\"idle_median_us\":%.2f,\"window_crc32\":\"%08x\"}\n",
      windowCopy ? "render-only" : "render-only-no-window-copy", depth, n, render.median,
      idle.median, plain.crc);
  return 0;
}

// ---- k movers among N ------------------------------------------------------------------------

constexpr int32_t kSpread = 4096 - kS;  // the spread layout's positions: [0, kSpread]^2

// Median frame time (render only) when k of the n sprites move, spaced evenly through the list.
double MoversMedian(int32_t depth, int n, int k, bool spread, std::string* faults) {
  zuno::Host host(BLITFIELD_PLUGIN_PATH, QuietHost());
  if (!host.Loaded()) {
    *faults += "load: " + host.LoadError();
    return 0;
  }
  std::vector<double> t;
  {
    Field field(host, depth, false);
    const int32_t xMax = spread ? kSpread : kXMax, yMax = spread ? kSpread : kYMax;
    field.AddSprites(Positions(n, xMax, yMax));
    std::vector<size_t> movers;
    for (int j = 0; j < k; ++j) movers.push_back(static_cast<size_t>(j) * n / k);
    field.SetMovers(std::move(movers), xMax, yMax);
    field.FirstFrame();
    for (int f = 0; f < kFrames; ++f) {
      double motion = 0;
      const double us = field.Frame(true, &motion);
      if (f >= kWarm) t.push_back(us);
      field.ClearLogs();
    }
  }
  *faults += FaultText(host);
  return StatsOf(t).median;
}

// One line per layout and k: the median frame, and its ratio to the frame where all move.
int MoversConfiguration(int32_t depth, int n) {
  std::string faults;
  for (bool spread : {false, true}) {
    const double all = MoversMedian(depth, n, n, spread, &faults);
    for (int k : {1, 10, 100, n}) {
      if (k > n) continue;
      const double us = k == n ? all : MoversMedian(depth, n, k, spread, &faults);
      std::printf(
          "{\"peer\":\"blitfield\",\"variant\":\"movers\",\"layout\":\"%s\",\"depth\":%d,"
          "\"n\":%d,\"k\":%d,\"render_median_us\":%.1f,\"ratio_to_all_moving\":%.3f}\n",
          spread ? "spread" : "crowded", depth, n, k, us, all > 0 ? us / all : 0.0);
      std::fflush(stdout);
    }
  }
  if (!faults.empty()) std::fprintf(stderr, "workload: %s\n", faults.c_str());
  return faults.empty() ? 0 : 3;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: workload [frame 8|32 N [--no-window-copy] | render 8|16|32 N [--no-window-copy] | "
      "movers 8|16|32 N | scroll 8|32]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    int rc = 0;
    for (int n : {100, 500, 2000, 10000}) {
      for (int32_t depth : {8, 32}) rc = std::max(rc, FrameConfiguration(depth, n));
    }
    for (int32_t depth : {8, 32}) rc = std::max(rc, ScrollConfiguration(depth));
    return rc;
  }
  const std::string mode = argv[1];
  // A last --no-window-copy: frame and render without the plug-in's copies onto the window.
  const bool noCopy = argc == 5 && std::strcmp(argv[4], "--no-window-copy") == 0;
  if (noCopy) argc = 4;
  const int32_t depth = argc > 2 ? std::atoi(argv[2]) : 0;
  // Depth 16 is ours alone: no peer values to check, so only the modes that check none take it.
  const bool ours = mode == "render" || mode == "movers";
  if (depth != 8 && depth != 32 && !(ours && depth == 16)) return Usage();
  if (mode == "frame" && argc == 4) {
    const int n = std::atoi(argv[3]);
    return n >= 2 ? FrameConfiguration(depth, n, !noCopy) : Usage();
  }
  if (mode == "render" && argc == 4) {
    const int n = std::atoi(argv[3]);
    return n >= 2 ? RenderConfiguration(depth, n, !noCopy) : Usage();
  }
  if (noCopy) return Usage();
  if (mode == "movers" && argc == 4) {
    const int n = std::atoi(argv[3]);
    return n >= 2 ? MoversConfiguration(depth, n) : Usage();
  }
  if (mode == "scroll" && argc == 3) return ScrollConfiguration(depth);
  return Usage();
}
