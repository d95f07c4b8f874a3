/*
 * Answers for live play without SDL2: unavailable, and RunLive fails.
 */
#include "live.h"

namespace demo {

bool LiveAvailable() {
  return false;
}

int RunLive(zuno::Host&, Game&, const std::string&) {
  return 1;
}

}  // namespace demo
