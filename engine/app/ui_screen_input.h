// The event procedure's sink inside the display services: it finds the stack of a window
// and hands it the input.
#pragma once

#include <string>

#include "engine/app/ui_screen.h"

// Takes input that arrives tagged with a device window id and routes it to the stack behind that
// window, while the two interrupt calls concern no particular window. The screen's constructor
// creates the sink and hands its raw pointer to the event procedure, so both must go on existing
// while events are delivered.
class QdUiScreen::Input : public QdUiInputSink {
 public:
  explicit Input(QdUiScreen *screen);
  bool keyDown(uint32_t window, const std::u16string &text, uint32_t key_code) override;
  void keyUp(uint32_t window, const std::u16string &text, uint32_t key_code) override;
  void mouseMove(uint32_t window, int32_t x, int32_t y) override;
  void mouseDown(uint32_t window, uint32_t button) override;
  void mouseUp(uint32_t window, uint32_t button) override;
  void doubleDown(uint32_t window, uint32_t button) override;
  void doubleUp(uint32_t window, uint32_t button) override;
  void wheel(uint32_t window, uint32_t key_code) override;
  void mouseEnter(uint32_t window) override;
  void mouseLeave(uint32_t window) override;
  void focusIn(uint32_t window) override;
  void focusOut(uint32_t window) override;
  void configure(uint32_t window) override;
  void closeRequest(uint32_t window) override;
  void compose(uint32_t window, bool result, const std::u16string &text, uint32_t cursor) override;
  void cancelGrab(uint32_t window, uint32_t button) override;
  void dragStart(uint32_t window) override;
  bool allowsInterrupts() override;
  void requestInterrupt() override;

 private:
  QdStack *stack(uint32_t window) const;
  void noteEventTime();
  void notePointerEvent();
  static QdAutoRef<QdStringRef> text(const std::u16string &chars);

  // Not owned: the screen passes itself in when it makes the sink, and has to outlive it.
  QdUiScreen *screen_;
};
