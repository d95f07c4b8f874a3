// Windows made by StandinCreateWindow. Destroying one drops its queued messages; a procedure
// that destroys its own window while it runs returns normally, and later messages for that
// window are refused or ignored.
#include "platform/window_table.h"

#include "platform/handle_table.h"
#include "platform/message_queue.h"
#include "platform/standin.h"

namespace standin {
namespace {

struct Window {
  WNDPROC proc = nullptr;
};

using WindowTable = HandleTable<Window, HandleKind::kWindow>;

WindowTable& Windows() noexcept {
  return Immortal<WindowTable>();
}

}  // namespace

WNDPROC WindowProcOf(HWND hwnd) noexcept {
  const Window* window = Windows().Find(reinterpret_cast<uintptr_t>(hwnd));
  return window != nullptr ? window->proc : nullptr;
}

}  // namespace standin

HWND StandinCreateWindow(WNDPROC proc) {
  if (proc == nullptr) return nullptr;
  return reinterpret_cast<HWND>(standin::Windows().Add(standin::Window{proc}));
}

BOOL StandinDestroyWindow(HWND hwnd) {
  if (!standin::Windows().Remove(reinterpret_cast<uintptr_t>(hwnd))) return FALSE;
  standin::DropMessagesFor(hwnd);
  return TRUE;
}
