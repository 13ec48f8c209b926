// What a stack's window asks of the display, and the placement rules of the window modes.
// The display layer above the stacks fills the services at start-up; until then they answer
// as an engine without windows, so stacks open headless. Placement and menu fitting are pure,
// so they are tested without a display.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdStack;
class QdStackSurface;

// What the cursor rule of stack windows reads of the pointer's settings: the engine's busy
// state, the cursor scripts set and the default cursor (the browse tool's own), each only
// when set.
struct QdStackCursorSettings {
  bool busy = false;
  bool cursorSet = false;
  uint32_t cursor = 0;
  bool defaultCursorSet = false;
  uint32_t defaultCursor = 0;
};

class QdStackWindowServices {
 public:
  virtual ~QdStackWindowServices() = default;
  // Makes the stack's window, hidden, for its mode, decorations, rectangle and limits; the
  // window's id, 0 when none is made (no display).
  virtual uint32_t realizeWindow(QdStack *stack) { return 0; }
  virtual void destroyWindow(QdStack *stack) {}
  virtual void showWindow(QdStack *stack, bool noActivate) {}
  virtual void hideWindow(QdStack *stack) {}
  virtual void raiseWindow(QdStack *stack) {}
  virtual void focusWindow(QdStack *stack) {}
  virtual void iconifyWindow(QdStack *stack, bool iconify) {}
  // Applies the stack's title, rectangle, size limits and opacity to its window.
  virtual void syncWindow(QdStack *stack) {}
  // Shows the title in the title bar of the stack's window.
  virtual void setWindowTitle(QdStack *stack, QdStringRef title) {}
  // Applies the style that changes in place (pointer events passing through).
  virtual void updateWindowStyle(QdStack *stack) {}
  // Draws the whole window now.
  virtual void redrawWindow(QdStack *stack) {}
  // Draws the area (window pixels) of the window now by handing its surface to the callback,
  // and shows it; false when the stack has no window on a display.
  virtual bool redrawWindowWithCallback(QdStack *stack, const QdGIntegerRectangle &area,
                                        void (*callback)(QdStackSurface *surface, void *context),
                                        void *context) {
    return false;
  }
  // Sets the window's alpha (0-255) while a visual effect fades the stack's opacity.
  virtual void setWindowAlpha(QdStack *stack, uint8_t alpha) {}
  // The working area of the display holding the point; false without displays.
  virtual bool getWorkArea(int32_t x, int32_t y, QdRectangle *r_area) { return false; }
  // Keeps the rectangle on the screen: inside the working area, below a title bar.
  virtual void boundRect(QdRectangle *io_rect, bool title, uint32_t mode) {}
  virtual bool queryPointer(int32_t *r_x, int32_t *r_y) { return false; }
  // 1 + the index of the display holding most of the rectangle; 0 without displays.
  virtual int32_t getScreenNumber(const QdRectangle &rect) { return 0; }
  // The viewport of the display holding most of the rectangle (screen coordinates), which a
  // full-screen stack fills or is fitted into; false without displays.
  virtual bool getDisplayViewport(const QdRectangle &rect, QdRectangle *r_viewport) {
    return false;
  }
  // The platform itself shows stacks full screen.
  virtual bool platformHandlesFullscreen() { return false; }
  // The full rectangle of the display holding most of the rectangle; false without displays.
  virtual bool getDisplayRect(const QdRectangle &rect, QdRectangle *r_display) { return false; }
  // The size of the whole screen; false without one.
  virtual bool getScreenSize(uint32_t *r_width, uint32_t *r_height) { return false; }
  // The content rectangle the stack's window has now, in screen coordinates; false when the
  // stack has no window.
  virtual bool getWindowRectangle(QdStack *stack, QdRectangle *r_window) { return false; }
  // One pass of a modal loop (a wait of up to 10 seconds); false when it was aborted.
  virtual bool runModalPass() { return true; }
  // The display's wait for that many seconds (0: only what is pending, such as the screen
  // update and native views settling), dispatching messages or not.
  virtual void waitForScreen(double seconds, bool dispatch) {}
  virtual bool isQuitting() { return false; }
  // The new stack shows in the old one's window: what followed the old one follows it.
  virtual void windowTakenOver(QdStack *oldStack, QdStack *newStack) {}
  virtual QdStackCursorSettings getCursorSettings() { return {}; }
  // The focused stack proposed gStackMenuBar (none: no menu bar of its own): the display
  // shows that group's menus at the top of the stack's window.
  virtual void updateMenuBar(QdStack *stack) {}
  // Gives the stack's window the stack's window shape (none: the whole window shows).
  virtual void applyWindowShape(QdStack *stack) {}
  // Shows the cursor (a standard cursor 0-28, or an image's id) over the stack's window.
  virtual void setCursor(QdStack *stack, uint32_t cursor) {}
  // Keeps the pointer's events for the stack's window while a menu is open, or lets them go.
  virtual void grabPointer(QdStack *stack, bool grab) {}
};

// Never null: the windowless default until the display installs its own.
extern QdStackWindowServices *gStackWindowServices;

// A stale title of an open, named stack with a window is built again from its name, mode, card
// and edited background, and shown when it changed.
void QdStackUpdateTitle(QdStack *stack);

// The platform's paint request for a stack that renders through a tile cache: the region of
// the last frame is composited into the surface, each control through the pixel combiner of
// its ink. False when the stack has no tile cache, no frame yet or the cache cannot composite;
// the caller then draws the card itself.
bool QdStackCompositeWindow(QdStack *stack, QdStackSurface *surface, QdGRegionRef region);

// The stack's cursor changed: the display shows it over the stack's window.
void QdModeStackSetCursor(QdStack *stack, uint32_t cursor);
// Whether a stack's window shows only its label, else its name, as it does in installer mode:
// an installer's pages are no stack being edited, so neither a card number nor the mark of an
// editable stack belongs in its title.
bool QdModeStackTitleIsPlain();

// Plays the sound an effect names, as it starts; the engine's start-up installs the player.
// Null plays nothing.
extern void (*gVisualEffectPlaySound)(QdStringRef sound);

// What playing visual effects needs of the engine: its rates and its clock. The engine's
// start-up installs its own (the "effectrate" and "syncrate" and the wait loop); tests install
// a clock they step.
class QdVisualEffectClock {
 public:
  virtual ~QdVisualEffectClock() = default;
  virtual uint32_t getEffectRate() { return 2000; }
  virtual uint32_t getSyncRate() { return 20; }
  // Seconds on a monotonic clock.
  virtual double now();
  // Waits until the time; false when the user aborted. With anyEvent the wait ends early at
  // any event.
  virtual bool waitUntil(double time, bool anyEvent);
};

// Never null.
extern QdVisualEffectClock *gVisualEffectClock;
void QdVisualEffectClockReset();

// Where a stack of the mode goes, for the caller's reference rectangle (screen coordinates)
// and position; the pointer is asked for popups and the work area for menus below or above.
QdRectangle QdStackPlaceForMode(const QdRectangle &stack, const QdRectangle &reference,
                                uint32_t mode, uint32_t position, bool hasParent);
// Keeps a menu inside the work area, 8 pixels from its edges, cutting one taller than the
// area; it goes below or above the reference when it overflowed.
QdRectangle QdStackFitMenu(const QdRectangle &menu, const QdRectangle &reference,
                           const QdRectangle &workArea, uint32_t mode);
