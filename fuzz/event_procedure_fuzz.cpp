// Feeds the window event procedure arbitrary sequences of synthetic events, with dispatching
// switched on and off and the polling operations in between. Nothing may crash, each mouse
// press reaching the engine gets at most one release, and the held-back queue stays bounded.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/linux-ui/linux_ui.h"

namespace {

// Each six bytes of input become one event for the procedure, and the top bits of the first byte
// choose dispatching and a follow-up call. The sink counts open presses per button and aborts on a
// release that has none. It is declared before the procedure, which is given its address, so it
// outlives it.
class CheckingSink : public QdUiInputSink {
 public:
  void press(uint32_t button) {
    if (button >= 1 && button <= 3) ++open_[button - 1];
  }
  void release(uint32_t button) {
    if (button < 1 || button > 3) return;
    // A count and not a flag: two presses in a row permit two releases, and a third aborts.
    if (open_[button - 1] == 0) abort();
    --open_[button - 1];
  }
  void mouseDown(uint32_t, uint32_t button) override { press(button); }
  void doubleDown(uint32_t, uint32_t button) override { press(button); }
  void mouseUp(uint32_t, uint32_t button) override { release(button); }
  void doubleUp(uint32_t, uint32_t button) override { release(button); }

 private:
  uint32_t open_[3] = {0, 0, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CheckingSink sink;
  QdUiEventProcedure procedure(&sink);
  uint32_t time = 0;
  for (size_t i = 0; i + 6 <= size; i += 6) {
    const uint8_t *b = data + i;
    QdUiEvent event;
    event.kind = QdUiEventKind(b[0] % 16);
    event.window = 1 + (b[1] & 1);
    // Gives 0 to 7, so buttons the sink does not count also go through the procedure.
    event.button = b[1] >> 5;
    event.x = int8_t(b[2]);
    event.y = int8_t(b[3]);
    event.keyval = b[4] < 0x80 ? b[4] : 0xFF00u + b[4];
    event.character = (b[5] & 1) != 0 ? b[4] : 0;
    event.modifiers = uint16_t((b[5] >> 1) & 0x87);
    event.repeat = uint16_t(b[5] >> 6);
    event.repeated = (b[5] & 0x20) != 0;
    event.wheel = QdUiWheelDirection(b[2] & 3);
    time += b[3];
    event.time = time;
    const bool dispatching = (b[0] & 0x80) != 0;
    procedure.handle(event, dispatching);
    // A first byte of 0x95 means kind 5, dispatching on and one replay; 0x00, 0x60 and 0x70 add no
    // call.
    switch (b[0] & 0x70) {
      case 0x10: {
        QdUiEventProcedure::Result result;
        procedure.replayOne(&result);
        break;
      }
      case 0x20:
        procedure.flush(b[5] % 10);
        break;
      case 0x30:
        procedure.takeAbortKeys();
        break;
      case 0x40: {
        int32_t x, y;
        procedure.takeClick(b[1] & 3, &x, &y);
        break;
      }
      case 0x50:
        procedure.setGrabActive((b[5] & 2) != 0);
        break;
      default:
        break;
    }
    if (procedure.getHeldBackCount() > kQdUiHeldBackLimit) abort();
  }
  QdUiEventProcedure::Result result;
  // Events still held when the input ends are replayed too, so their releases also meet the sink's
  // check.
  while (procedure.replayOne(&result)) {
    if (procedure.getHeldBackCount() > kQdUiHeldBackLimit) abort();
  }
  return 0;
}
