// The BitBlt observer: one function and its context, called after every copy BitBlt accepted.
// Unset it costs BitBlt one test of a pointer.
#include "platform/blit_observer.h"

#include "platform/standin.h"

namespace standin {
namespace {

struct BlitObserver {
  StandinBlitObserver observer = nullptr;
  void* context = nullptr;
};

constinit BlitObserver blitObserver;

}  // namespace

void ObserveBlit(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1,
                 DWORD rop) noexcept {
  const BlitObserver o = blitObserver;
  if (o.observer != nullptr) o.observer(dest, x, y, cx, cy, src, x1, y1, rop, o.context);
}

void ResetBlitObserver() noexcept {
  blitObserver = BlitObserver{};
}

}  // namespace standin

void StandinSetBlitObserver(StandinBlitObserver observer, void* context) {
  standin::blitObserver = standin::BlitObserver{observer, observer != nullptr ? context : nullptr};
}
