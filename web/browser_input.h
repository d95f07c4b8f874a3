// The browser's keys and mouse for the emulated host: the page queues them (page.js) as Windows
// virtual keys and the left button, and each frame hands the queue to the Win32 stand-in, as the
// SDL window does.
#pragma once

#include <vector>

#include "host/zunohost.h"

namespace web {

class BrowserInput {
 public:
  // Takes what the page queued since the last call. The host looks at the keys and the button
  // once per frame, so one that went down and up since then (a click, a tap) is let up only at
  // the next call: it is seen down once.
  void Pump(zuno::Host& host);
  // Lets up whatever is down, when the game ends.
  void Release(zuno::Host& host);

 private:
  void Press(zuno::Host& host, std::vector<int>& downs, int vk, bool down);

  std::vector<int> pendingUps_;  // 0 stands for the left button
  std::vector<int> held_;
};

}  // namespace web
