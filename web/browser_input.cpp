#include "browser_input.h"

#include <emscripten.h>

#include <algorithm>

// The next queued event as vk | down << 16 (vk 0: the left button), or -1 when none is left.
// clang-format off
EM_JS(int, TakeQueuedInput, (), {
  const queue = Module.blitfieldInput;
  if (!queue || queue.length === 0) return -1;
  const e = queue.shift();
  return (e[0] & 0xFFFF) | (e[1] ? 0x10000 : 0);
});
// clang-format on

namespace web {
namespace {

void Apply(zuno::Host& host, int vk, bool down) {
  if (vk == 0) {
    host.MouseButton(down);
  } else if (down) {
    host.KeyDown(vk);
  } else {
    host.KeyUp(vk);
  }
}

}  // namespace

void BrowserInput::Pump(zuno::Host& host) {
  for (const int vk : pendingUps_) Apply(host, vk, false);
  pendingUps_.clear();
  std::vector<int> downs;
  for (int e = TakeQueuedInput(); e >= 0; e = TakeQueuedInput()) {
    Press(host, downs, e & 0xFFFF, (e & 0x10000) != 0);
  }
}

void BrowserInput::Release(zuno::Host& host) {
  for (const int vk : held_) Apply(host, vk, false);
  held_.clear();
  pendingUps_.clear();
}

void BrowserInput::Press(zuno::Host& host, std::vector<int>& downs, int vk, bool down) {
  const auto held = std::find(held_.begin(), held_.end(), vk);
  if (down) {
    if (held != held_.end()) return;  // already down: the browser's repeat
    held_.push_back(vk);
    downs.push_back(vk);
    const auto pending = std::find(pendingUps_.begin(), pendingUps_.end(), vk);
    if (pending != pendingUps_.end()) {
      pendingUps_.erase(pending);  // still down from the last frame: it stays so
    } else {
      Apply(host, vk, true);
    }
    return;
  }
  if (held == held_.end()) return;  // never seen down (pressed before the page had focus)
  held_.erase(held);
  if (std::find(downs.begin(), downs.end(), vk) != downs.end()) {
    pendingUps_.push_back(vk);
  } else {
    Apply(host, vk, false);
  }
}

}  // namespace web
