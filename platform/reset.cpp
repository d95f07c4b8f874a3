// StandinReset: the per-test state back to its start. Windows and GDI objects stay.
#include "platform/blit_observer.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/keyboard_state.h"
#include "platform/message_queue.h"
#include "platform/standin.h"

void StandinReset(void) {
  standin::ClearMessageQueue();
  standin::ClearKeyboardState();
  standin::ResetClock();
  standin::ResetDebugOutput();
  standin::ResetBlitObserver();
}
