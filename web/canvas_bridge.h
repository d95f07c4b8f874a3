// Between the emulated window and the page: the window's pixels drawn into the page's canvas
// as ImageData, the figures line under it, what the page may read of the game (frame, player
// position, the end), and the browser's turn.
#pragma once

#include <string>

#include "pixels/pixels.h"

namespace web {

// Draws a 32-bit top-down surface (blue, green, red, unused per pixel) into the canvas, which
// takes its size.
void ShowOnCanvas(const pixels::Surface& surface);

struct PageStatus {
  int frame = 0;
  int playerX = 0;
  int playerY = 0;
  bool done = false;
  std::string line;  // the figures line
};
void Publish(const PageStatus& status);

// Gives the browser its turn (events, painting) for at least `ms` milliseconds; the plug-in's
// loop is suspended meanwhile and resumes where it was.
void Yield(int ms);

// Milliseconds on the browser's clock.
double BrowserNow();

}  // namespace web
