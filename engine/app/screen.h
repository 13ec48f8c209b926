// The display services: the engine's interface to the display and the home of its event
// loop (runloop actions, pending messages, moving objects and the wait). Without a user
// interface the engine uses this base class itself, whose display operations do nothing or
// answer neutral values; a platform's display services derive from it and keep the loop.
#pragma once

#include <stdint.h>

#include "engine/app/color.h"
#include "foundation/foundation.h"

typedef void (*QdRunloopCallback)(void *user_data);

struct QdRunloopAction {
  QdRunloopCallback callback;
  void *user_data;
  uint32_t use_count;
  QdRunloopAction *next;
};

class QdScreen {
 public:
  QdScreen();
  virtual ~QdScreen();
  QdScreen(const QdScreen &) = delete;
  QdScreen &operator=(const QdScreen &) = delete;

  // "internal" or "system", compared caselessly; anything else is refused.
  virtual bool setBeepSound(QdStringRef name);
  // A new reference to the current name, "system" until one is set.
  virtual bool copyBeepSound(QdStringRef *r_name);
  virtual bool hasFeature(uint32_t feature) { return false; }
  virtual bool open() { return true; }
  virtual bool close(bool force) { return true; }
  virtual bool copyDisplayName(QdStringRef *r_name);
  virtual void resetCursors() {}
  virtual uint32_t getWidthMm() { return 1; }
  virtual uint32_t getHeightMm() { return 1; }
  virtual uint32_t getMaxPoints() { return 1; }
  virtual uint32_t getVisualClass() { return 1; }
  virtual uint32_t getDepth() { return 0; }
  virtual uint32_t getWidth() { return 1; }
  virtual uint32_t getHeight() { return 1; }
  virtual void queryMouse(int16_t *r_x, int16_t *r_y) { *r_x = *r_y = 0; }
  virtual void setMouse(int16_t x, int16_t y) {}
  virtual void beep() {}
  virtual bool copyVendorName(QdStringRef *r_name);
  virtual uint32_t getConstant32() { return 32; }
  virtual void pumpMessages() {}
  virtual void flushEvents(uint32_t event) {}
  virtual bool getMouseButtonState(uint32_t button) { return false; }
  virtual bool copyPrinterNames(QdStringRef *r_names);

  // The event loop (wait.cpp).
  // Waits up to `duration` seconds, serving everything the loop serves; with any_event it
  // returns as soon as something was done. True when quit was requested.
  virtual bool wait(double duration, bool dispatch, bool any_event);
  // Wakes a waiting engine thread; any thread may call it.
  virtual void pingWait();

  // Delivers at most one due pending message and tells the wait how long it may sleep
  // (pending_message.cpp).
  bool handlePendingMessages(double *io_now, double *io_next_due, bool dispatch);

  bool addRunloopAction(QdRunloopCallback callback, void *user_data,
                        QdRunloopAction **r_action);
  void removeRunloopAction(QdRunloopAction *action);
  void runRunloopActions();

  // Colours, by the rules of color.h.
  bool parseColor(QdStringRef text, QdColor *r_color, QdStringRef *r_name) {
    return QdColorParse(text, r_color, r_name);
  }
  bool listColorNames(QdStringRef *r_names) { return QdColorListNames(r_names); }
  bool lookupNamedColor(const char *text, QdColor *r_color) {
    return QdColorLookupNamed(text, r_color);
  }
  void getPaletteColor(uint32_t index, QdColor *r_color) {
    *r_color = QdColorGetPaletteEntry(index);
  }
  // The colour of a screen pixel; black when no snapshot of the screen can be had, as
  // without a display.
  void getPixelColorAt(int32_t x, int32_t y, QdColor *r_color) { *r_color = black; }

  QdColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  QdColor black = {0, 0, 0};
  QdColor gray = {0x8080, 0x8080, 0x8080};
  QdColor light_gray = {0xC0C0, 0xC0C0, 0xC0C0};

 private:
  bool beep_internal_ = false;
  QdRunloopAction *runloop_actions_ = nullptr;
};

extern QdScreen *gScreen;

bool QdScreenParseColor(QdScreen *screen, QdStringRef text, QdColor *r_color);
void QdDeliverPendingSignals(QdScreen *screen);
