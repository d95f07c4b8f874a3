// The demo without a screen: the game runs on the emulator's virtual clock with scripted key
// presses, and its frames are watched from outside: which cells each frame copied (CellProbe),
// how long the engine's part of each frame took, and pictures of the run: demo.png (the window
// after the last frame), demo.gif (every k-th frame), demo_cells.gif (the same frames with the
// cells each one copied outlined: red in the view, yellow in the inventory) and demo_cells.png
// (six of those, at half size).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "host/zunohost.h"

namespace demo {

// A key pressed or released `ms` virtual milliseconds after Run starts; `vk` a Windows
// virtual-key code.
struct KeyEvent {
  uint32_t ms = 0;
  int vk = 0;
  bool down = false;
};

// Walks right along the road to the gem, stands while the fireballs fly, walks back left to the
// crossing, then down the other road.
std::vector<KeyEvent> DefaultScript();

// The milliseconds between frames that Run derives from FrameSpeed.
int32_t FrameInterval(int32_t frameSpeed);

// Host options for a headless run: the virtual clock moves one frame interval at every read, so
// that Run performs a frame on every pass of its loop and no time is spent spinning.
zuno::Options HeadlessHostOptions(const GameOptions& game);

struct HeadlessResult;

struct HeadlessOptions {
  std::string outDir;  // empty: no files
  int gifEvery = 0;    // every k-th frame into the GIFs; 0: about 100 frames in all
  // Called when a frame has been composed, copied and measured (frame 0: before the first),
  // with the figures so far; the window then holds that frame's picture.
  std::function<void(int frame, const HeadlessResult& sofar)> onFrame;
};

struct FieldCells {
  int cells = 0;       // cells of the field
  int64_t copied = 0;  // cells copied over all frames
  int fullCopies = 0;  // frames that copied every cell
  int most = 0;        // most cells in one frame
};

struct HeadlessResult {
  int frames = 0;
  FieldCells field;
  FieldCells inventory;
  double meanFrameMicros = 0;  // collision pass + composition + screen copy, per frame
  std::vector<std::string> files;
};

HeadlessResult RunHeadless(zuno::Host& host, Game& game, const HeadlessOptions& options,
                           const std::vector<KeyEvent>& script);

// One line: frames, collisions, cells copied per frame, mean frame time.
std::string FiguresLine(const Game& game, const HeadlessResult& result);

}  // namespace demo
