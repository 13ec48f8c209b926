// The engine's one tooltip window: a stack that cards tell where the pointer rests and
// controls which text to show. It opens next to the pointer once the tooltip delay has
// passed, and closes after the display time, on a key or a press, or when the text goes.
// Its timers are the pending messages "internal" (show) and "internal2" (hide).
#pragma once

#include <cstdint>
#include <string>

#include "engine/stack/stack_object.h"

// The face the tip is measured and drawn in: the desktop's tooltip font, else the engine's
// tooltip face and size. Ascent and descent are whole pixels.
struct QdTooltipFont {
  std::string family;  // UTF-8
  uint16_t size = 0;
  int32_t ascent = 0, descent = 0;
};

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
  // The theme's tooltip type unless the stack has a type of its own.
  uint32_t getThemeControlType() const override { return themeClass != 0 ? themeClass : 20; }
  // The tip's face with the text colour and lines over the back colour, framed by the theme's
  // tooltip background or else a one-pixel border.
  void render(QdDrawContext *context, const QdRectangle &dirty) override;

  bool isShown() const { return shown_; }
  bool isWindowOpen() const { return openCount != 0; }
  QdStringRef getTip() const { return text_.get(); }
  // The window's size for the text in the tip's font: the widest line plus 8 by three pixels
  // more than a line height (ascent and descent) per line.
  void measureTip(uint16_t *r_width, uint16_t *r_height);
  // The font, chosen when the tip opens (or is measured) and dropped when it closes.
  const QdTooltipFont &getFont();

 private:
  void showTip();
  void cancelTimers();
  void reopenWithText();
  void drawLines(QdDrawContext *context);

  QdAutoRef<QdStringRef> text_;
  int32_t x_ = 0, y_ = 0;
  // Not counted: the card clears it when it closes.
  QdCard *card_ = nullptr;
  // Set when the tip was shown; a tip that timed out is not shown again until its text is
  // set anew.
  bool shown_ = false;
  QdTooltipFont font_;
  bool hasFont_ = false;
};

// Made with the dispatcher and registered with it as a panel stack; null before.
extern QdTooltipStack *gTooltipStack;
void QdTooltipStackCreate();
void QdTooltipStackDestroy();
// True when the object is the tooltip stack and took the timer message.
bool QdTooltipStackTakeTimer(QdObject *object, QdNameRef message);
