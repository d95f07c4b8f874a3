/*
 * Plays the game under scripted keys and measures it through two hooks: afterFrame arms a probe
 * and starts a stopwatch, and the next beforeFrame stops it, collects the copied cells and takes
 * pictures. A frame is thus finished only when the next one begins, and the last one after Run
 * returns. The counts gather in one HeadlessResult, which FiguresLine turns into text.
 * HeadlessHostOptions steps the virtual clock by the same FrameInterval that sets the GIF delays.
 */
#include "headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cell_probe.h"
#include "gif_writer.h"
#include "picture.h"

namespace demo {
namespace {

constexpr int VK_LEFT_ = 0x25, VK_RIGHT_ = 0x27, VK_DOWN_ = 0x28;

using Clock = std::chrono::steady_clock;

// An empty directory leaves the bare name, and a trailing slash is not doubled: "out" and "out/"
// both give "out/demo.gif".
std::string Join(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Six pictures at half size, three to a row, on dark grey; saved through an emulator picture.
bool SaveSheet(zuno::Host& host, const std::vector<Picture>& shots, const std::string& path) {
  if (shots.empty()) return false;
  const int32_t w = shots[0].width / 2, h = shots[0].height / 2, gap = 4;
  // Rounds up, so four pictures take (4 + 2) / 3 = 2 rows.
  const int32_t columns = 3, rows = (static_cast<int32_t>(shots.size()) + columns - 1) / columns;
  const int32_t sheetW = columns * w + (columns + 1) * gap, sheetH = rows * h + (rows + 1) * gap;
  const zuno::Ref sheet = host.MakePicture(sheetW, sheetH, 32, [&](int32_t x, int32_t y) {
    // With w = 256 a column repeats every 260 pixels: x = 264 gives col 1 and sx 0, the left edge
    // of the second picture.
    const int32_t col = (x - gap) / (w + gap), row = (y - gap) / (h + gap);
    const int32_t sx = (x - gap) % (w + gap), sy = (y - gap) % (h + gap);
    const size_t i = static_cast<size_t>(row * columns + col);
    // Margins, the gaps between pictures and the unused places of the last row are grey. This test
    // has to come before the read of shots[i].
    if (x < gap || y < gap || sx >= w || sy >= h || i >= shots.size()) return zuno::Rgb{34, 34, 34};
    const uint32_t c = shots[i].At(2 * sx, 2 * sy);
    return zuno::Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                     static_cast<uint8_t>(c)};
  });
  if (sheet == nullptr) return false;
  const bool saved = host.SavePng(sheet, path);
  host.Release(sheet);
  return saved;
}

// Adds one frame's count. A field without cells never scores a full copy, though 0 == 0.
void Count(FieldCells& f, int n) {
  f.copied += n;
  f.most = std::max(f.most, n);
  if (n == f.cells && n > 0) ++f.fullCopies;
}

}  // namespace

// Right and left are held equally long, 3667 ms each, with a pause of 567 ms between them; down
// follows for 1517 ms.
std::vector<KeyEvent> DefaultScript() {
  return {
      {300, VK_RIGHT_, true},  {3967, VK_RIGHT_, false}, {4534, VK_LEFT_, true},
      {8201, VK_LEFT_, false}, {8268, VK_DOWN_, true},   {9785, VK_DOWN_, false},
  };
}

// A frameSpeed of 2 gives 200000 / 6000 = 33 ms. The 64-bit product cannot overflow, and the lower
// bound of 1 keeps the clock moving when frameSpeed is 0 or negative.
int32_t FrameInterval(int32_t frameSpeed) {
  const int64_t ms = int64_t{frameSpeed} * 100000 / 6000;
  return static_cast<int32_t>(std::clamp<int64_t>(ms, 1, 60000));
}

zuno::Options HeadlessHostOptions(const GameOptions& game) {
  zuno::Options o;
  o.virtualClock = true;
  o.autoAdvanceMs = static_cast<DWORD>(FrameInterval(game.frameSpeed));
  // Without a frame limit, 100000 frames are assumed for the time limit.
  const int64_t frames = game.frames > 0 ? game.frames : 100000;
  // Twice the expected time plus a minute: 300 frames at 33 ms give 79800 ms. The cap keeps the
  // value within a DWORD.
  o.runLimitMs =
      static_cast<DWORD>(std::min<int64_t>(frames * o.autoAdvanceMs * 2 + 60000, 1000000000));
  return o;
}

HeadlessResult RunHeadless(zuno::Host& host, Game& game, const HeadlessOptions& options,
                           const std::vector<KeyEvent>& script) {
  HeadlessResult result;
  const DWORD start = host.Now();
  for (const KeyEvent& e : script) {
    // Each event is copied into its callback, which fires later, while Run is going. Times count
    // from the clock reading above.
    host.At(start + e.ms, [&host, e] { e.down ? host.KeyDown(e.vk) : host.KeyUp(e.vk); });
  }
  // The order of this list sets the field numbers used below: 0 is the view, 1 the inventory.
  CellProbe probe(host, game.window(), {game.field(), game.inventory()});
  result.field.cells = probe.CellCount(0);
  result.inventory.cells = probe.CellCount(1);

  const int32_t interval = FrameInterval(game.options().frameSpeed);
  const int last = game.options().frames;
  // Rounds up, so 300 frames give every third one and 301 every fourth; the floor of 1 keeps the
  // modulo below valid when there is no limit.
  const int every = options.gifEvery > 0 ? options.gifEvery : std::max(1, (last + 99) / 100);
  GifWriter movie, cells;
  const std::string moviePath = Join(options.outDir, "demo.gif");
  const std::string cellsPath = Join(options.outDir, "demo_cells.gif");
  if (!options.outDir.empty()) {
    std::string error;
    const int32_t w = game.window().width(), h = game.window().height();
    // Failing to open a GIF is only reported; the run and its measurements go on.
    if (!movie.Open(moviePath, w, h, &error) || !cells.Open(cellsPath, w, h, &error)) {
      std::fprintf(stderr, "demo: no GIF output (%s)\n", error.c_str());
    }
  }

  std::vector<Picture> sheet;
  Clock::time_point armedAt;
  double seconds = 0;
  int measured = 0;
  // Frame `frame` has been composed and copied: measure it, find its copied cells, picture it.
  auto finish = [&](int frame) {
    // Before the first frame nothing has been armed, so there is nothing to measure.
    if (!probe.armed()) return;
    // The clock is read before Collect and the picture work, which keeps their cost out of the
    // frame time.
    seconds += std::chrono::duration<double>(Clock::now() - armedAt).count();
    ++measured;
    const std::vector<CopiedCell> copied = probe.Collect();
    const auto inField = std::count_if(copied.begin(), copied.end(),
                                       [](const CopiedCell& c) { return c.field == 0; });
    Count(result.field, static_cast<int>(inField));
    Count(result.inventory, static_cast<int>(copied.size()) - static_cast<int>(inField));
    if (options.outDir.empty()) return;
    const bool toGif = frame % every == 0 || frame == last;
    // Testing last >= 6 first avoids a modulo by zero. For 300 frames this picks 50, 100 and so on
    // to 300; for 11 the step is 1 and the size test stops after six.
    const bool toSheet = last >= 6 && frame % (last / 6) == 0 && sheet.size() < 6;
    if (!toGif && !toSheet) return;
    Picture shot = FromSurface(host.WindowSurface(game.window()));
    // Milliseconds to hundredths: every third frame at 33 ms gives 99 / 10 = 9. Very short delays
    // are raised to 2.
    const int delay = std::max(2, every * interval / 10);
    // The plain picture must be added before the outlines are drawn into the same shot.
    if (toGif) movie.Add(shot, delay);
    for (const CopiedCell& c : copied) {
      shot.Outline(c.rect, 3, c.field == 0 ? 0xFF0000u : 0xFFFF00u);
    }
    if (toGif) cells.Add(shot, delay);
    if (toSheet) sheet.push_back(std::move(shot));
  };
  game.beforeFrame = [&](int frame) {
    finish(frame - 1);
    if (!options.onFrame) return;
    result.meanFrameMicros = measured > 0 ? seconds * 1e6 / measured : 0;
    options.onFrame(frame - 1, result);
  };
  game.afterFrame = [&](int) {
    probe.Arm();
    // Started after Arm, so that arming is not timed.
    armedAt = Clock::now();
  };
  game.Run();
  // No further beforeFrame comes to finish the last frame, so it is done here.
  finish(game.figures().frames);
  // Both hooks refer to locals of this function and must not outlive it.
  game.beforeFrame = nullptr;
  game.afterFrame = nullptr;

  result.frames = game.figures().frames;
  result.meanFrameMicros = measured > 0 ? seconds * 1e6 / measured : 0;
  if (!options.outDir.empty()) {
    const std::string png = Join(options.outDir, "demo.png");
    if (host.SavePng(game.window(), png)) result.files.push_back(png);
    // A path is listed only when its file was closed successfully.
    if (movie.Close()) result.files.push_back(moviePath);
    if (cells.Close()) result.files.push_back(cellsPath);
    const std::string sheetPath = Join(options.outDir, "demo_cells.png");
    if (SaveSheet(host, sheet, sheetPath)) result.files.push_back(sheetPath);
  }
  return result;
}

std::string FiguresLine(const Game& game, const HeadlessResult& r) {
  // A run without frames divides by 1 and prints averages of zero rather than NaN.
  const double frames = r.frames > 0 ? r.frames : 1;
  const Figures& f = game.figures();
  char line[768];
  std::snprintf(line, sizeof line,
                "%d frames, %d collisions; cells copied per frame: view %.2f of %d (%d full "
                "copies), inventory %.2f of %d; mean frame time after NextFrame (collision pass, "
                "composition, screen copy; wall clock) %.1f us; game: %d coins, %d gems, %d "
                "enemies burnt, %d hits taken, %d tiles painted, %d repainted",
                r.frames, f.collisions, static_cast<double>(r.field.copied) / frames, r.field.cells,
                r.field.fullCopies, static_cast<double>(r.inventory.copied) / frames,
                r.inventory.cells, r.meanFrameMicros, f.coins, f.gems, f.defeated, f.hits,
                f.tilesPainted, f.tilesRepainted);
  return line;
}

}  // namespace demo
