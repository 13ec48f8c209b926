// The engine's one tooltip window: a stack that cards tell where the pointer rests and
// controls which text to show. It opens next to the pointer once the tooltip delay has
// passed, and closes after the display time, on a key or a press, or when the text goes.
// Its timers are the pending messages "internal" (show) and "internal2" (hide).
#pragma once

#include <cstdint>

#include "engine/stack/stack_object.h"

class QdTooltipStack : public QdStack {
 public:
  QdTooltipStack();

  // The pointer moved to (x, y) over the card: the pending timers start again.
  void openTip(int32_t x, int32_t y, QdCard *card);
  // A new text: the delay starts again, or an open tip shows the new text at once; the same
  // text changes nothing and an empty one clears the tip.
  void setTip(QdStringRef text);
  void clearTip();
  // Closes the window and drops the timers; the text stays.
  void closeTooltip();
  void forgetCard(QdObject *card);
  // "internal" shows the tip; any other timer message closes the window.
  void timer(QdNameRef message);

  bool isShown() const { return shown_; }
  bool isWindowOpen() const { return openCount != 0; }
  QdStringRef getTip() const { return text_.get(); }
  // The window's size for the text: the widest line plus 8 by three pixels more than a line
  // height per line.
  void measureTip(uint16_t *r_width, uint16_t *r_height) const;

 private:
  void showTip();
  void cancelTimers();
  void reopenWithText();

  QdAutoRef<QdStringRef> text_;
  int32_t x_ = 0, y_ = 0;
  // Not counted: the card clears it when it closes.
  QdCard *card_ = nullptr;
  // Set when the tip was shown; a tip that timed out is not shown again until its text is
  // set anew.
  bool shown_ = false;
};

// Made with the dispatcher and registered with it as a panel stack; null before.
extern QdTooltipStack *gTooltipStack;
void QdTooltipStackCreate();
void QdTooltipStackDestroy();
// True when the object is the tooltip stack and took the timer message.
bool QdTooltipStackTakeTimer(QdObject *object, QdNameRef message);
