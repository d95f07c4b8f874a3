// OutputDebugStringA: each text goes to the sink when one is set; otherwise it is dropped,
// unless the environment variable BLITFIELD_DEBUG_OUTPUT is set, which echoes it to stderr.
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>

#include "platform/standin.h"

namespace standin {
namespace {

struct DebugSink {
  StandinDebugSink sink = nullptr;
  void* context = nullptr;
};

constinit DebugSink debugSink;

}  // namespace

void ResetDebugOutput() noexcept {
  debugSink = DebugSink{};
}

}  // namespace standin

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  const standin::DebugSink s = standin::debugSink;
  if (s.sink != nullptr) {
    s.sink(text, s.context);
  } else if (std::getenv("BLITFIELD_DEBUG_OUTPUT") != nullptr) {
    std::fputs(text, stderr);
  }
}

void StandinSetDebugSink(StandinDebugSink sink, void* context) {
  standin::debugSink = standin::DebugSink{sink, sink != nullptr ? context : nullptr};
}
