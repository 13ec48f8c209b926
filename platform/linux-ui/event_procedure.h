// The window event procedure: turns the display's input events into the engine's input calls
// (a sink the engine fills), with the click, double-click and drag rules, the key press,
// release and character rules, and the held-back queue. While the engine does not dispatch,
// input is held back in arrival order and replayed by the next dispatching wait; the polling
// operations (abort key, clicks, flushing) look into that queue. The procedure is the same for
// every display device, so headless tests drive it with synthetic events.
#pragma once

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

enum QdUiEventKind : uint8_t {
  kQdUiEventButtonPress,
  // A press the procedure recognised as the second of a double click.
  kQdUiEventButtonDouble,
  kQdUiEventButtonRelease,
  kQdUiEventMotion,
  kQdUiEventKeyPress,
  kQdUiEventKeyRelease,
  kQdUiEventWheel,
  kQdUiEventEnter,
  kQdUiEventLeave,
  kQdUiEventFocusIn,
  kQdUiEventFocusOut,
  kQdUiEventConfigure,
  kQdUiEventCloseRequest,
  // Input-method composition text, and its result.
  kQdUiEventPreedit,
  kQdUiEventCommit,
  // The pointer grab was taken away (another window or the window system).
  kQdUiEventGrabBroken,
};

enum QdUiWheelDirection : uint8_t {
  kQdUiWheelUp,
  kQdUiWheelDown,
  kQdUiWheelLeft,
  kQdUiWheelRight,
};

struct QdUiEvent {
  QdUiEventKind kind = kQdUiEventMotion;
  uint32_t window = 0;
  // Logical pixels, for pointer events.
  int32_t x = 0, y = 0;
  uint32_t button = 0;  // 1 left, 2 middle, 3 right
  uint32_t keyval = 0;
  // The code point the key types, 0 for none.
  uint32_t character = 0;
  // Presses of the key this event stands for (at least 1 to send anything).
  uint16_t repeat = 1;
  // The key was already down: an auto-repeated press.
  bool repeated = false;
  uint16_t modifiers = 0;
  uint32_t time = 0;  // milliseconds
  QdUiWheelDirection wheel = kQdUiWheelUp;
  std::u16string text;
  uint32_t cursor = 0;
};

// What the procedure calls; each window is the display's id of a stack window.
class QdUiInputSink {
 public:
  virtual ~QdUiInputSink() = default;
  // True when the key was handled.
  virtual bool keyDown(uint32_t window, const std::u16string &text, uint32_t key_code) {
    return true;
  }
  virtual void keyUp(uint32_t window, const std::u16string &text, uint32_t key_code) {}
  virtual void mouseMove(uint32_t window, int32_t x, int32_t y) {}
  virtual void mouseDown(uint32_t window, uint32_t button) {}
  virtual void mouseUp(uint32_t window, uint32_t button) {}
  virtual void doubleDown(uint32_t window, uint32_t button) {}
  virtual void doubleUp(uint32_t window, uint32_t button) {}
  virtual void dragStart(uint32_t window) {}
  // The wheel as a key code for the control under the mouse.
  virtual void wheel(uint32_t window, uint32_t key_code) {}
  virtual void mouseEnter(uint32_t window) {}
  virtual void mouseLeave(uint32_t window) {}
  virtual void focusIn(uint32_t window) {}
  virtual void focusOut(uint32_t window) {}
  virtual void configure(uint32_t window) {}
  virtual void closeRequest(uint32_t window) {}
  // Composition text for the active field; the cursor is in UTF-16 units of the text.
  virtual void compose(uint32_t window, bool result, const std::u16string &text, uint32_t cursor) {}
  // The grab ended under the engine: the pressed button (0 none) is released and Escape sent.
  virtual void cancelGrab(uint32_t window, uint32_t button) {}
  // Input to the window of a stack halted in the debugger is swallowed.
  virtual bool isDebuggedWindow(uint32_t window) { return false; }
  // Whether Ctrl+. may abort the running script now (else an interrupt is only requested).
  virtual bool allowsInterrupts() { return true; }
  virtual void requestInterrupt() {}
};

struct QdUiInputSettings {
  uint32_t double_click_interval = 250;  // milliseconds
  int32_t double_click_delta = 4;
  int32_t drag_delta = 4;
};

// The flush kinds of the event kinds held back.
enum : uint32_t {
  kQdUiFlushAll = 0,
  kQdUiFlushMouseDown = 1,
  kQdUiFlushMouseUp = 2,
  kQdUiFlushKeyDown = 3,
  kQdUiFlushKeyUp = 4,
  kQdUiFlushActivate = 7,
};

// The most events held back; more are dropped, so a long script cannot grow memory without
// bound.
constexpr size_t kQdUiHeldBackLimit = 1024;

class QdUiEventProcedure {
 public:
  struct Result {
    bool handled = false;
    bool delivered = false;
    bool abort_requested = false;
  };

  explicit QdUiEventProcedure(QdUiInputSink *sink) : sink_(sink) {}

  // A live event from the display: a press may become the second of a double click; while
  // not dispatching, input is held back (the wheel never is).
  Result handle(QdUiEvent event, bool dispatching);
  // Replays the oldest held-back event; false when there is none.
  bool replayOne(Result *r_result);
  size_t getHeldBackCount() const { return held_.size(); }
  const std::deque<QdUiEvent> &getHeldBack() const { return held_; }
  void flush(uint32_t kind);
  // Takes the held-back presses of Ctrl+. and Ctrl+Break out; true when there was one.
  bool takeAbortKeys();
  // A held-back press of the button (0 any) and a later release: both go, the release's
  // point is given and the answer is true. A press alone stays, its button marked down.
  bool takeClick(uint32_t button, int32_t *r_x, int32_t *r_y);

  bool isDoubleClick() const { return double_click_flag_; }
  // Bit 0 left, 1 middle, 2 right.
  uint32_t getButtonState() const { return buttons_; }
  uint16_t getModifiers() const { return modifiers_; }
  // The display's time of the event being processed, in milliseconds.
  uint32_t getEventTime() const { return time_; }
  // The key codes of the keys held, in the order they went down.
  std::vector<uint32_t> getKeysDown() const;
  // The pointer grab the engine holds (set while a script grabs the pointer).
  void setGrabActive(bool active) { grab_active_ = active; }
  bool isGrabActive() const { return grab_active_; }
  uint32_t getCaptureWindow() const { return capture_window_; }
  void getClickLocation(int32_t *r_x, int32_t *r_y) const {
    *r_x = click_x_;
    *r_y = click_y_;
  }
  // Forgets the pointer position, so the next move is sent whatever its point.
  void forgetMousePosition() { mouse_known_ = false; }

  QdUiInputSettings settings;

 private:
  Result process(const QdUiEvent &event, bool live, bool dispatching);
  Result button(const QdUiEvent &event, bool live, bool dispatching);
  Result motion(const QdUiEvent &event, bool dispatching);
  Result keyPress(const QdUiEvent &event, bool dispatching);
  Result character(const QdUiEvent &event, bool live, bool dispatching);
  Result keyRelease(const QdUiEvent &event, bool dispatching);
  void hold(const QdUiEvent &event);
  // Ctrl+. or Ctrl+Break: true when it may abort, else an interrupt is requested.
  bool checkAbort(const QdUiEvent &event);
  void noteKeys(const QdUiEvent &event);
  static uint32_t ButtonBit(uint32_t button);

  QdUiInputSink *sink_;
  std::deque<QdUiEvent> held_;
  uint16_t modifiers_ = 0;
  uint32_t time_ = 0;
  uint32_t buttons_ = 0;
  // Buttons whose press reached the engine, so each gets at most one release.
  uint32_t delivered_presses_ = 0;
  bool grab_active_ = false;
  uint32_t capture_window_ = 0;
  uint32_t capture_button_ = 0;
  bool double_seen_ = false;
  bool click_follows_double_ = false;
  uint32_t last_double_release_ = 0;
  bool drag_started_ = false;
  bool double_click_flag_ = false;
  int32_t click_x_ = 0, click_y_ = 0;
  // The previous single press, for recognising the second press of a double click.
  bool last_press_single_ = false;
  bool last_press_released_ = false;
  uint32_t last_press_button_ = 0, last_press_time_ = 0;
  int32_t last_press_x_ = 0, last_press_y_ = 0;
  bool mouse_known_ = false;
  uint32_t mouse_window_ = 0;
  int32_t mouse_x_ = 0, mouse_y_ = 0;
  // Keyboard state.
  bool dead_key_pending_ = false;
  bool alt_alone_ = false;
  uint32_t last_key_code_ = 0;
  uint32_t last_character_ = 0;
  std::vector<uint32_t> keys_down_;
};
