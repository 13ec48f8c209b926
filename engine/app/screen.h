// The display services: the engine's interface to the display and the home of its event
// loop (runloop actions, pending messages, moving objects and the wait). Without a user
// interface the engine uses this base class itself, whose display operations do nothing or
// answer neutral values; a platform's display services derive from it and keep the loop.
#pragma once

#include <stdint.h>

#include <list>
#include <memory>
#include <vector>

#include "engine/app/moving_object.h"
#include "engine/app/pending_message.h"
#include "engine/script/script.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

typedef void (*QdRunloopCallback)(void *user_data);
typedef void (*QdBreakHookCallback)(void *user_data);

// One display: the primary display first; rectangles in logical units.
struct QdDisplayInfo {
  uint32_t index;
  QdRectangle viewport;
  QdRectangle working_area;
  float pixel_scale;
};

struct QdRunloopAction {
  QdRunloopCallback callback;
  void *user_data;
  uint32_t use_count;
  QdRunloopAction *next;
};

class QdPrinter;
class QdPattern;
class QdStack;

// Where a colour picked off the screen goes: the paint settings, which the global properties
// keep; each pick drops the pattern of the tool whose colour it sets.
class QdPaintColorServices {
 public:
  virtual ~QdPaintColorServices() = default;
  virtual void setBrushColor(const QdColor &color) {}
  virtual void setPenColor(const QdColor &color) {}
};
// Never null.
extern QdPaintColorServices *gPaintColorServices;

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
  // Builds the standard cursors again, after the stacks forgot those they showed.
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
  virtual bool getMouseClick(uint32_t button, int16_t *r_x, int16_t *r_y) { return false; }
  virtual uint32_t queryModifiers() { return 0; }
  virtual bool getAbortKey() { return false; }
  virtual bool isDoubleClick() { return false; }
  // Text input for the field with the key focus in the stack's window: the input method
  // follows the window's keyboard focus while it is on, places its candidates by the cursor
  // area (the stack's coordinates), and drops an unfinished composition when cancelled.
  // Nothing happens without a display.
  virtual void setTextInput(QdObject *stack, bool on) {}
  virtual void setTextInputCursorArea(QdObject *stack, const QdRectangle &area) {}
  virtual void cancelImeComposition(QdObject *stack) {}
  virtual bool platformHandlesFullscreen() { return false; }
  virtual void *getNativeDisplay() { return nullptr; }
  // Windows are the platform's handles; without a display there is one pretend window, 1.
  virtual void *getRootWindow() { return reinterpret_cast<void *>(1); }
  virtual uint32_t windowToId(void *window) { return 1; }
  virtual bool idToWindow(uint32_t id, void **r_window) {
    *r_window = reinterpret_cast<void *>(1);
    return true;
  }
  virtual int32_t getBeepProperty(int32_t property) { return 0; }
  virtual void setBeepProperty(int32_t property, int32_t value) {}
  virtual uint32_t getFontCharset() { return 0; }
  // The keys held down, as a list of key codes; none without a keyboard.
  virtual bool copyKeysDown(QdStringRef *r_keys) { return copyDisplayName(r_keys); }
  virtual bool copyPrinterNames(QdStringRef *r_names);
  // The platform's printer, new and not yet initialised: the system's printers through CUPS.
  virtual QdPrinter *createPrinter();
  // The platform's displays (the working areas without task bars when effective); a new array
  // the cache owns. None without a display.
  virtual bool listDisplays(bool effective, std::vector<QdDisplayInfo> *r_displays) {
    return false;
  }
  virtual bool canCacheDisplays() { return false; }

  // Desktop services; without a display there is no screen to take and no backdrop, taskbar or
  // status icon. A snapshot of the screen: the rectangle (logical; x -32768 for none, which
  // lets the user drag one out), or a window's content (window id nonzero: the rectangle, when
  // it has a size, inside it), or with a zero-sized rectangle the window under that point; the
  // rectangle becomes what was taken. Stretched to the size when one is given. A new opaque
  // image, or null when nothing was taken.
  virtual QdGImageRef snapshot(QdRectangle &io_rect, uint32_t window, QdStringRef display,
                               const QdPoint *size) {
    return nullptr;
  }
  // The backdrop behind the stacks: the ordinary one or the presentation one (which also shows
  // the image), each switched on and off; both paint the colour, or the pattern when there is
  // one. The pattern is retained while it is configured.
  virtual void enableBackdrop(bool presentation) {}
  virtual void disableBackdrop(bool presentation) {}
  virtual void configureBackdrop(const QdColor &color, QdPattern *pattern, QdGImageRef image) {}
  virtual bool isBackdropOn() const { return false; }
  // The pointer's settings changed (the cursor scripts set, the default cursor, the busy flag
  // or the tool): the display shows the cursor they choose over its windows.
  virtual void updateCursors() {}
  // False when the desktop's taskbar cannot be hidden or shown.
  virtual bool hideTaskBar() { return false; }
  virtual bool showTaskBar() { return false; }
  // The icon in the notification area: the image with the id (none, or no such image, removes
  // it), the menu text and the tooltip.
  virtual void configureStatusIcon(uint32_t icon_id, QdStringRef menu, QdStringRef tooltip) {}
  virtual QdRectangle getDisplayViewport(const QdDisplayInfo &display) { return display.viewport; }

  // The event loop (wait.cpp).
  // Schedules a message with the next id. Other threads may call it: the entry is then added
  // on the engine thread while the caller waits, so the list is only touched there.
  virtual void addMessage(QdObject *object, QdNameRef message, double due,
                          QdProperListRef parameters);
  // Schedules a message due now with up to two parameter values.
  virtual void delayMessage(QdObject *object, QdNameRef message, QdValueRef first,
                            QdValueRef second);
  // Waits up to `duration` seconds, serving everything the loop serves; with any_event it
  // returns as soon as something was done. True when quit was requested.
  virtual bool wait(double duration, bool dispatch, bool any_event);
  // Wakes a waiting engine thread; any thread may call it.
  virtual void pingWait();

  // Pending messages (pending_message.cpp). Engine timers replace the object's earlier
  // entries of the same message.
  void addPendingMessage(QdObject *object, QdNameRef message, uint32_t milliseconds);
  void addPendingMessageWithParameter(QdObject *object, QdValueRef parameter, QdNameRef message,
                                      uint32_t milliseconds);
  // Removes the entries of dead objects, and the object's entries of that message (any when
  // null) whose first parameter is that very value (any when null).
  void cancelPendingMessage(QdObject *object, QdNameRef message, QdValueRef parameter);
  void cancelPendingMessageById(uint32_t id);
  // Fails with 65,535 or more entries pending; sets "the result" to the new id.
  bool sendInTime(QdObject *object, QdNameRef message, double due, QdProperListRef parameters);
  // "id,due,message,long id" per script entry of a living object, joined by line feeds; the
  // due time in the context's number format.
  bool listPendingMessages(const QdExecContext &ctx, QdStringRef *r_list);
  // Delivers at most one due pending message, steps the moving objects and lowers the next
  // due time to when something will be due.
  bool handlePendingMessages(double *io_now, double *io_next_due, bool dispatch);
  const QdPendingMessageList &getPendingMessages() const { return pending_; }
  uint64_t getPendingMessageCount() const { return pending_.count(); }
  // Whether anything pending can still run a script: the engine's own display timers (a
  // blinking cursor, an animation's next frame, a held press repeating) cannot.
  bool hasPendingScriptWork() const;
  uint32_t getLastMessageId() const { return last_message_id_; }

  // Moving objects (moving_object.cpp). A duration of 0 moves at the movespeed and gives the
  // time the move takes back.
  void addMove(QdObject *object, std::vector<QdPoint> points, double *io_duration, bool no_message);
  // Ends the object's move, with finish at the path's end; sends nothing.
  void stopMove(QdObject *object, bool finish);
  bool listMovingObjects(QdStringRef *r_list);
  bool getLockMoves() const { return lock_moves_; }
  // Unlocking resumes every move from where it stood.
  void setLockMoves(bool locked);
  void stepMovingObjects(double now, double *io_next_due);

  bool addRunloopAction(QdRunloopCallback callback, void *user_data, QdRunloopAction **r_action);
  void removeRunloopAction(QdRunloopAction *action);
  void runRunloopActions();

  // The pointer and the last click, stored in the stack's coordinates and given in the
  // window's (input.cpp). The stack is null when there is none or it is gone.
  void setMouseLoc(QdObject *stack, int32_t x, int32_t y);
  QdObject *getMouseLoc(int32_t *r_x, int32_t *r_y);
  void setClickLoc(QdObject *stack, int32_t x, int32_t y);
  QdObject *getClickLoc(int32_t *r_x, int32_t *r_y);

  // The display cache (display.cpp).
  const std::vector<QdDisplayInfo> &getDisplays(bool effective);
  // Asks the platform again; `r_changed` tells whether anything differs.
  uint32_t refreshDisplays(bool *r_changed);
  float getMaxPixelScale();
  // The display sharing most of its working area with the rectangle, else the one whose
  // working area's centre is nearest; null when there are no displays.
  const QdDisplayInfo *getDisplayForRect(const QdRectangle &rectangle);

  // Hooks the debugger's break and error handling runs, newest first.
  bool addBreakHook(QdBreakHookCallback callback, void *user_data);
  void runBreakHooks();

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
  // The colour of a screen pixel (logical), from a one-pixel snapshot; black when no snapshot
  // of the screen can be had, as without a display.
  void getPixelColorAt(int32_t x, int32_t y, QdColor *r_color);
  // The same at (x, y) of the stack's window (relative to its top-left); with no colour to
  // fill, the colour is picked as the paint tools' colour: the brush colour while Control is
  // held, else the pen colour.
  void getPixelColorAt(QdStack *window, int32_t x, int32_t y, QdColor *r_color);

  QdColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  QdColor black = {0, 0, 0};
  QdColor gray = {0x8080, 0x8080, 0x8080};
  QdColor light_gray = {0xC0C0, 0xC0C0, 0xC0C0};

 private:
  void insertMessage(QdObject *object, QdNameRef message, double due, QdProperListRef parameters,
                     uint32_t id);

  QdPendingMessageList pending_;
  std::list<std::unique_ptr<QdMovingObject>> moving_;
  bool lock_moves_ = false;
  double lock_time_ = 0;
  uint32_t last_message_id_ = 0;
  struct BreakHook {
    QdBreakHookCallback callback;
    void *user_data;
    bool triggered;
  };
  std::vector<BreakHook> break_hooks_;
  std::vector<QdDisplayInfo> displays_;
  bool displays_cached_ = false;
  bool displays_effective_ = false;
  bool beep_internal_ = false;
  QdRunloopAction *runloop_actions_ = nullptr;
};

extern QdScreen *gScreen;

bool QdScreenParseColor(QdScreen *screen, QdStringRef text, QdColor *r_color);
// The operations of gScreen by the names callers outside the screen use.
uint32_t QdScreenGetWidth();
uint32_t QdScreenGetHeight();
void QdScreenQueryMouse(int16_t *r_x, int16_t *r_y);
void QdScreenSetMouse(int16_t x, int16_t y);
void QdDeliverPendingSignals(QdScreen *screen);

// Runs the deferred work of the mask's bits that is pending.
void QdEngineRunDeferredActions(uint32_t mask);
