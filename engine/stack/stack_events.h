// What the event handling of stacks, cards and groups reads of the event loop above it: the
// idle rate and the selection settings, the stack under the mouse, the pointer position and
// the buttons held. The event loop installs its own at start-up; until then the defaults keep
// what the dispatcher's entry points deliver, so a headless engine tracks its own input.
#pragma once

#include <cstdint>

#include "engine/object/object.h"

class QdStack;

enum : uint32_t {
  kQdSelectionModeSurround = 0,
  kQdSelectionModeIntersect = 1,
};

class QdStackEventServices {
 public:
  virtual ~QdStackEventServices() = default;
  // Milliseconds between "idle" messages.
  virtual uint32_t getIdleRate() { return 200; }
  // Milliseconds between the steps of a menu's slow and fast auto-scroll.
  virtual uint32_t getRepeatRate() { return 50; }
  virtual uint32_t getSyncRate() { return 20; }
  // Milliseconds a held scroll-bar arrow or track waits before it repeats.
  virtual uint32_t getRepeatDelay() { return 250; }
  // Milliseconds before a tooltip shows (0: never) and while it stays.
  virtual uint32_t getTooltipDelay() { return 500; }
  virtual uint32_t getTooltipDisplayTime() { return 5000; }
  // The face (UTF-8) and pixel size of tooltips where the desktop names no font of its own.
  virtual const char *getTooltipTextFont() { return "Helvetica"; }
  virtual uint16_t getTooltipTextSize() { return 12; }
  virtual uint32_t getSelectionMode() { return kQdSelectionModeIntersect; }
  // Whether the arrow keys move between cards.
  virtual bool getNavigationArrows() { return true; }
  virtual QdStack *getMouseStack();
  virtual void setMouseStack(QdStack *stack);
  // The last pointer position, in the coordinates of the mouse stack's card.
  virtual void getMousePosition(int32_t *r_x, int32_t *r_y) {
    *r_x = mouseX_;
    *r_y = mouseY_;
  }
  virtual void setMousePosition(int32_t x, int32_t y) {
    mouseX_ = x;
    mouseY_ = y;
  }
  // The dropper's pick: the screen pixel at (x, y) of the stack's window becomes the paint
  // tools' colour.
  virtual void pickScreenColor(QdStack *stack, int32_t x, int32_t y) {}
  // Bit n-1 is set while button n is down.
  virtual uint32_t getMouseButtons() { return buttons_; }
  virtual void setMouseButton(uint16_t button, bool down) {
    if (button < 1 || button > 32) return;
    const uint32_t bit = 1u << (button - 1);
    buttons_ = down ? buttons_ | bit : buttons_ & ~bit;
  }

 private:
  QdObjectHandle mouseStack_;
  int32_t mouseX_ = 0, mouseY_ = 0;
  uint32_t buttons_ = 0;
};

// Never null.
extern QdStackEventServices *gStackEventServices;
// The default services, which the event loop's own may lean on.
QdStackEventServices *QdStackEventServicesGetDefault();

// "selectgroupedcontrols": a click or marquee of the pointer tool reaches the controls inside a
// group rather than the group.
extern bool gSelectGroupedControls;
// The point the pointer tool's marquee (gMarqueeRect) started from.
extern QdPoint gMarqueeAnchor;
// The stack whose window holds the keyboard focus.
extern QdObjectHandle gFocusedStack;

// Whether button n (1-3) is still held.
inline bool QdStackEventButtonIsDown(uint16_t button) {
  return button >= 1 && button <= 32 &&
         (gStackEventServices->getMouseButtons() & (1u << (button - 1))) != 0;
}
