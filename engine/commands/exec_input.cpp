// Synthetic input, focus and movement (see exec_input.h). Mouse messages go to the topmost
// control under the point on the default stack's current card, else to the card, carrying the
// button number; key messages go to the focused control, else to the card.
#include "engine/commands/exec_input.h"

#include <cmath>
#include <vector>

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"

namespace {

// A new unit needs both a code here and a branch in Seconds, which reads an unknown value as plain
// seconds.
constexpr QdFunctionId kUnitMilliseconds = 129;
constexpr QdFunctionId kUnitTicks = 237;

// Set by the focus routines below and read first by InputRoute::key. It is a handle because the
// object may be deleted while it is remembered, so readers test isValid before using it.
QdObjectHandle gFocusedObject;

// True when the engine began quitting during the wait.
bool Pause(double seconds) {
  // Without a screen there is no wait and the answer is false, so callers carry on at once.
  return gScreen != nullptr && gScreen->wait(seconds, false, false);
}

void SendWithNumber(QdObject *object, const char *message, double number) {
  QdParameter parameter;
  parameter.setNumber(number);
  object->message(QdNAME(message), &parameter);
}

void SendWithPoint(QdObject *object, const char *message, QdPoint point) {
  QdParameter x, y;
  x.setNumber(point.x);
  y.setNumber(point.y);
  x.next = &y;
  object->message(QdNAME(message), &x);
  // y is destroyed before x, so the link is cut first and x never points at a dead parameter.
  x.next = nullptr;
}

void SendWithKey(QdObject *object, const char *message, QdStringRef key) {
  QdParameter parameter;
  parameter.setValue(key);
  object->message(QdNAME(message), &parameter);
}

// Also null when the stack has no current card, so callers test the result before sending.
QdObject *ObjectAt(QdStack *stack, QdPoint point) {
  QdCard *card = stack->currentCard;
  return card != nullptr ? card->findControlAtPoint(point.x, point.y) : nullptr;
}

// Modifier keys, buttons and the pointer as the running command sets them, restored after.
class SimulatedInput {
 public:
  // Captures the globals before the command changes them. The destructor writes them back on every
  // way out of the scope, so the object must be made before the first change.
  SimulatedInput()
      : modifiers_(gEventModifiers),
        buttons_(gMouseButtons),
        x_(gMouseX),
        y_(gMouseY),
        stack_(gMouseStack) {}
  ~SimulatedInput() {
    gEventModifiers = modifiers_;
    gMouseButtons = buttons_;
    gMouseX = x_;
    gMouseY = y_;
    gMouseStack = stack_;
  }
  // A copy would restore the same globals a second time, perhaps over a newer value, so copying is
  // ruled out.
  SimulatedInput(const SimulatedInput &) = delete;
  SimulatedInput &operator=(const SimulatedInput &) = delete;

 private:
  uint32_t modifiers_, buttons_;
  int32_t x_, y_;
  QdObjectHandle stack_;
};

// Synthetic pointer and key input for a stack. It goes in through the dispatcher's input entry
// points, as the display's input does. When they do not take it (stacks that route no input of
// their own), the message goes straight to the control under the pointer, else the card: the
// one pressed keeps the pointer until it is released.
class InputRoute {
 public:
  // Holds a handle and not the bare pointer, since a handler run by one event may delete the stack
  // before the next.
  explicit InputRoute(QdStack *stack) : stack_(stack) {}

  void move(QdPoint at) {
    if (QdInputMouseMove(stack_.get(), at.x, at.y)) return;
    // While a control is pressed it gets the moves even when the point has left it, so a drag
    // stays with the control it began on.
    QdObject *target = pressed_.isValid() ? pressed_.get() : ObjectAt(stack(), at);
    if (target != nullptr) SendWithPoint(target, "mouseMove", at);
  }
  void down(uint32_t button, QdPoint at) {
    if (QdInputMouseDown(stack_.get(), uint16_t(button))) return;
    // The target is stored before mouseDown is sent, so that up can reach the same control
    // wherever the pointer is by then. If the handler deletes the control, the handle turns
    // invalid and up sends no message.
    pressed_ = ObjectAt(stack(), at);
    if (pressed_.isValid()) SendWithNumber(pressed_.get(), "mouseDown", button);
  }
  void up(uint32_t button) {
    if (QdInputMouseUp(stack_.get(), uint16_t(button), false)) return;
    // The press is cleared before mouseUp goes out, and the copy still names the target, so the
    // route holds no press whatever the handler does.
    QdObjectHandle pressed = pressed_;
    pressed_.reset();
    if (pressed.isValid()) SendWithNumber(pressed.get(), "mouseUp", button);
  }
  void key(bool down, QdStringRef key, uint32_t code) {
    if (down ? QdInputKeyDown(stack_.get(), key, code) : QdInputKeyUp(stack_.get(), key, code))
      return;
    // An object given the focus by command comes first, even one that is not on this stack. Only
    // without one does the current card get the key.
    QdObject *focused = gFocusedObject.isValid() ? gFocusedObject.get()
                                                 : static_cast<QdObject *>(stack()->currentCard);
    if (focused != nullptr) SendWithKey(focused, down ? "keyDown" : "keyUp", key);
  }
  // Handlers can close or delete the stack, so the commands ask this between events. The validity
  // test must come first, because stack() is read through without a check, here as in down and
  // key.
  bool isAlive() const { return stack_.isValid() && stack()->currentCard != nullptr; }

 private:
  QdStack *stack() const { return static_cast<QdStack *>(stack_.get()); }

  QdObjectHandle stack_;
  QdObjectHandle pressed_;
};

// Changes only the globals and sends nothing. Callers set them before route.move, so that a
// mouseMove handler already reads the new position.
void PointerTo(QdStack *stack, QdPoint point) {
  gMouseStack = stack;
  gMouseX = point.x;
  gMouseY = point.y;
}

// A stack counts only when it is open and has a current card. On null, click raises an error,
// while drag and type simply do nothing.
QdStack *OpenDefaultStack() {
  QdStack *stack = QdStackGetDefault();
  return stack != nullptr && stack->getOpenCount() != 0 && stack->currentCard != nullptr ? stack
                                                                                         : nullptr;
}

// The open card a control is on, else null.
QdCard *ShownCardOf(QdObject *object) {
  auto *card = dynamic_cast<QdCard *>(object->getCard(0));
  return object->asControl() != nullptr && card != nullptr && card->getOpenCount() != 0 ? card
                                                                                        : nullptr;
}

// For example, 500 milliseconds give 0.5 and 90 ticks give 1.5.
double Seconds(double duration, uint32_t unit) {
  if (unit == kUnitMilliseconds) return duration / 1000;
  if (unit == kUnitTicks) return duration / 60;
  return duration;
}

// Hands the path to the screen, which carries out the move, and waits for it only when asked. A
// path of fewer than two points has nowhere to go and is ignored, as is any move without a screen.
void MoveAlong(QdExecContext &ctx, QdObject *object, std::vector<QdPoint> path, double duration,
               uint32_t unit, bool waiting, bool messages) {
  if (path.size() < 2 || gScreen == nullptr) return;
  double seconds = Seconds(duration, unit);
  // The duration goes in by address, and the wait below uses whatever value it holds after the
  // call.
  gScreen->addMove(object, std::move(path), &seconds, false);
  if (!waiting) return;
  // The object may be deleted during the wait, so it is held by handle and stopMove is skipped
  // once it is gone.
  QdObjectHandle held(object);
  if (gScreen->wait(seconds, messages, false)) {
    ctx.throwError(kQdExecErrorMoveQuit);
    return;
  }
  if (held.isValid()) gScreen->stopMove(object, true);
}

}  // namespace

uint32_t gDragSpeed = 0;

QdCard *QdExecInterfaceGetFocusedCard() {
  auto *stack = dynamic_cast<QdStack *>(gFocusedStack.get());
  // The default stack steps in only when no stack has the focus. A focused stack that is not open
  // gives null, not the default stack's card.
  if (stack == nullptr) stack = dynamic_cast<QdStack *>(gDefaultStack.get());
  return stack != nullptr && stack->getOpenCount() != 0 ? stack->currentCard : nullptr;
}

// Asks the card for its own focus and does not look at gFocusedObject, so an object focused away
// from a shown card is not reported here.
QdObject *QdExecInterfaceGetFocusedObject() {
  QdCard *card = QdExecInterfaceGetFocusedCard();
  if (card == nullptr) return nullptr;
  QdControl *focused = card->getInnermostFocusedControl();
  return focused != nullptr ? static_cast<QdObject *>(focused) : card;
}

uint32_t QdExecInterfaceKeyCodeOf(uint32_t codepoint) {
  // Must come before the control range, which would turn a line feed into 0xFF0A. A tab, 9, does
  // go that way and becomes 0xFF09.
  if (codepoint == 10) return 0xFF0D;
  if (codepoint < 32 || codepoint == 255) return 0xFF00 | codepoint;
  if ((codepoint >= 32 && codepoint <= 127) || (codepoint >= 160 && codepoint <= 254))
    return codepoint;
  char native = 0;
  // The cast to an unsigned byte matters: where char is signed, a native code such as 0x80 would
  // otherwise widen to 0xFFFFFF80.
  if (QdUnicodeMapToNative(codepoint, &native)) return static_cast<uint8_t>(native);
  // For example, 0x1F600 becomes 0x101F600.
  return 0x1000000 | codepoint;
}

void QdExecInterfaceBeep(QdExecContext &ctx, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (gScreen != nullptr) gScreen->beep();
    // The pause falls between beeps and not after the last: three beeps wait twice, about one
    // second in all.
    if (i + 1 < count && Pause(0.5)) {
      ctx.throwError(kQdExecErrorBeepQuit);
      return;
    }
  }
}

void QdExecInterfaceClick(QdExecContext &ctx, uint32_t button, QdPoint point, uint32_t modifiers) {
  QdStack *stack = OpenDefaultStack();
  if (stack == nullptr) {
    ctx.throwError(kQdExecErrorClickNoStack);
    return;
  }
  // Button 1 gives 1 and button 3 gives 4. A number outside 1 to 32 gives no bit, as shifting by
  // that much is undefined; its messages are still sent.
  const uint32_t bit = button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
  InputRoute route(stack);
  bool quitting = false;
  // Taken before PointerTo overwrites the globals, for the move back at the end. The handle
  // notices if the click deletes that stack.
  QdObjectHandle old_stack = gMouseStack;
  const QdPoint old_point = {static_cast<int16_t>(gMouseX), static_cast<int16_t>(gMouseY)};
  {
    // The inner block ends this object's life before the pointer moves back, so that last move
    // already runs with the old modifiers and buttons.
    SimulatedInput saved;
    PointerTo(stack, point);
    gEventModifiers = modifiers;
    gMouseButtons |= bit;
    route.move(point);
    // Set afresh before each event, because handlers run in between and may have changed the
    // modifiers.
    gEventModifiers = modifiers;
    if (route.isAlive()) route.down(button, point);
    // Quitting is only noted here. The release still goes out, so a pressed control is not left
    // waiting, and the error is raised last.
    quitting = Pause(0.2);
    gClickStack = stack;
    gClickX = point.x;
    gClickY = point.y;
    gEventModifiers = modifiers;
    // Cleared before the release, so a mouseUp handler sees this button as up. Other buttons that
    // were down keep their bits.
    gMouseButtons &= ~bit;
    if (route.isAlive()) route.up(button);
  }
  // The pointer goes back where it was, and that stack hears that it is there again.
  QdStack *back = dynamic_cast<QdStack *>(old_stack.get());
  if (back != nullptr && back->getOpenCount() != 0 && back->currentCard != nullptr)
    InputRoute(back).move(old_point);
  if (quitting) ctx.throwError(kQdExecErrorClickQuit);
}

void QdExecInterfaceDrag(QdExecContext &ctx, uint32_t button, QdPoint start, QdPoint end,
                         uint32_t modifiers) {
  QdStack *stack = OpenDefaultStack();
  if (stack == nullptr) return;
  const uint32_t bit = button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
  bool quitting = false;
  // Lives until the routine returns, so the globals are restored on each path, quitting included.
  SimulatedInput saved;
  gEventModifiers = modifiers;
  gMouseButtons = bit;
  gPaintScriptDragging = true;
  PointerTo(stack, start);
  InputRoute route(stack);
  route.move(start);
  if (route.isAlive()) route.down(button, start);
  if (gDragSpeed != 0) {
    // The pointer travels at the drag speed, one step each sync interval.
    const double dx = end.x - start.x, dy = end.y - start.y;
    // From 0,0 to 300,400 is 500 pixels; at speed 250 that takes 2 seconds, and after half a
    // second the pointer is at 75,100.
    const double duration = std::sqrt(dx * dx + dy * dy) / gDragSpeed;
    const double began = QdOsGetCurrentTime();
    QdPoint at = start;
    // The position comes from the time elapsed and not from a count of steps, so late waits make
    // larger steps but not a slower drag. When start equals end the loop does not run, so the
    // duration is above zero wherever it divides.
    while ((at.x != end.x || at.y != end.y) && route.isAlive()) {
      if (Pause(gSyncRate / 1000.0)) {
        quitting = true;
        break;
      }
      const double elapsed = QdOsGetCurrentTime() - began;
      QdPoint next = end;
      if (elapsed < duration) {
        next.x = static_cast<int16_t>(start.x + dx * elapsed / duration);
        next.y = static_cast<int16_t>(start.y + dy * elapsed / duration);
      }
      // A short interval can round to the same pixel, and then no second mouseMove is sent for it.
      if (next.x != at.x || next.y != at.y) {
        at = next;
        PointerTo(stack, at);
        route.move(at);
      }
    }
  } else if (route.isAlive()) {
    // Without a speed the pointer jumps, and the control hears one move to the end point before
    // the release.
    PointerTo(stack, end);
    route.move(end);
  }
  gMouseButtons = 0;
  // Reached after quitting too, so the press is released before the error is raised.
  if (route.isAlive()) route.up(button);
  gPaintScriptDragging = false;
  if (quitting) ctx.throwError(kQdExecErrorDragQuit);
}

void QdExecInterfaceType(QdExecContext &ctx, QdStringRef text, uint32_t modifiers) {
  QdStack *stack = OpenDefaultStack();
  if (stack == nullptr) return;
  // Typing leaves the pointer and buttons alone, so only the modifiers are kept. Errors in the
  // loop use break, not return, to reach the line that restores them.
  const uint32_t saved_modifiers = gEventModifiers;
  gEventModifiers = modifiers;
  stack->takeKeyFocus();
  InputRoute route(stack);
  const uint32_t length = QdStringGetLength(text);
  for (uint32_t i = 0; i < length && route.isAlive(); ++i) {
    uint32_t codepoint = QdStringGetCharAtIndex(text, i);
    uint32_t units = 1;
    if (codepoint >= 0xD800 && codepoint < 0xDC00 && i + 1 < length) {
      const char16_t low = QdStringGetCharAtIndex(text, i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins two surrogates into one character: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
        // 0x200, which is 0x1F600. A surrogate without its partner is typed as a single unit.
        codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
        units = 2;
      }
    }
    QdAutoRef<QdStringRef> key;
    // Control characters carry no text of their own, so for these keys the handler can tell them
    // apart only by the key code.
    const bool control = codepoint < 32 || codepoint == 255;
    if (!(control ? QdStringCopy(kQdEmptyString, &key)
                  : QdStringCopySubstring(text, QdRange{i, units}, &key))) {
      ctx.setStatus(kQdExecStatusError);
      break;
    }
    // The loop adds one itself, so this skips only the second half of a pair.
    i += units - 1;
    const uint32_t code = QdExecInterfaceKeyCodeOf(codepoint);
    // The next key waits out the rate from this key's own start, however late that came.
    const double due = QdOsGetCurrentTime() + gTypingRate / 1000.0;
    route.key(true, key, code);
    if (route.isAlive()) route.key(false, key, code);
    const double now = QdOsGetCurrentTime();
    // With a rate of 50, a key whose handlers took 30 milliseconds is followed by a wait of 20,
    // and one that took 70 by none. The last key waits as well.
    if (due > now && Pause(due - now)) {
      ctx.throwError(kQdExecErrorTypeQuit);
      break;
    }
  }
  gEventModifiers = saved_modifiers;
}

void QdExecInterfaceFocusOnNothing(QdExecContext &) {
  // The global is cleared before closeField is sent, so a focus set by that handler is not wiped
  // out afterwards.
  QdObjectHandle focused = gFocusedObject;
  gFocusedObject.reset();
  // An object focused away from a shown card heard only "focusIn"; on a shown card the card
  // gives up the focus, and its control sends its own closing messages.
  if (focused.isValid() && ShownCardOf(focused.get()) == nullptr) {
    focused->message(QdNAME("closeField"), nullptr);
    return;
  }
  // Runs even when no object was remembered, so focus gained by a click or Tab is given up too.
  if (QdCard *card = QdExecInterfaceGetFocusedCard()) card->releaseKeyFocus();
}

void QdExecInterfaceFocusOnObject(QdExecContext &ctx, QdObject *object) {
  if (!object->getFlag(kQdObjectFlagTraversalOn)) {
    ctx.throwError(kQdExecErrorFocusTraversal);
    return;
  }
  // A control on a shown card takes the card's key focus, and sends its own focus messages
  // as a click or Tab would; the one that holds it already hears nothing.
  if (QdCard *card = ShownCardOf(object)) {
    // Remembered even when the card already has this control focused, since typed keys look here
    // first.
    gFocusedObject = object;
    if (card->getInnermostFocusedControl() != object) card->focusControl(object);
    return;
  }
  if (gFocusedObject.refersTo(object)) return;
  // Stored before focusIn goes out, so a handler that moves the focus elsewhere has the last word.
  gFocusedObject = object;
  object->message(QdNAME("focusIn"), nullptr);
}

void QdExecInterfaceMoveObjectAlongPoints(QdExecContext &ctx, QdObject *object,
                                          const QdPoint *points, uint32_t count, bool relative,
                                          double duration, uint32_t unit, bool waiting,
                                          bool messages) {
  std::vector<QdPoint> path;
  // A rectangle at x 10 and 100 wide has its centre at 60; a point with x 20 then ends at 80 when
  // relative, else at 20. With no points the path stays empty and MoveAlong ignores it.
  if (count == 1) {
    const QdRectangle &rect = object->rect;
    QdPoint centre{static_cast<int16_t>(rect.x + rect.width / 2),
                   static_cast<int16_t>(rect.y + rect.height / 2)};
    QdPoint to = points[0];
    if (relative) {
      to.x = static_cast<int16_t>(centre.x + to.x);
      to.y = static_cast<int16_t>(centre.y + to.y);
    }
    path = {centre, to};
  } else {
    path.assign(points, points + count);
  }
  MoveAlong(ctx, object, std::move(path), duration, unit, waiting, messages);
}

void QdExecInterfaceMoveObjectToPoints(QdExecContext &ctx, QdObject *object, QdPoint start,
                                       QdPoint end, double duration, uint32_t unit, bool waiting,
                                       bool messages) {
  MoveAlong(ctx, object, {start, end}, duration, unit, waiting, messages);
}

void QdExecInterfaceStopMovingObject(QdExecContext &, QdObject *object) {
  // Without a screen no move can be running, since MoveAlong adds none.
  if (gScreen != nullptr) gScreen->stopMove(object, false);
}
