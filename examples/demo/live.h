// The demo live in a window (SDL2): the emulator runs on the real clock, SDL's keyboard and
// mouse are fed to the Win32 stand-in as Windows virtual keys and the left button, and the
// emulated window's surface is shown at every frame. Built only where SDL2 is found.
#pragma once

#include <string>

#include "game.h"
#include "host/zunohost.h"

namespace demo {

bool LiveAvailable();

// Runs the game until it stops (Escape, a click, closing the window, or its frame limit); then
// writes the last picture to outDir/live.png and prints where the player went. 0 on success.
int RunLive(zuno::Host& host, Game& game, const std::string& outDir);

}  // namespace demo
