// The event queue's list, posting with coalescing, flushing, and delivery by type.
#include "engine/app/event_queue.h"

#include <new>
#include <string>
#include <utility>

#include "engine/app/globals.h"
#include "engine/app/input.h"
#include "engine/app/linked_queue.h"
#include "engine/app/message.h"
#include "engine/app/screen.h"

// One record serves every event type, so a field means something only for the types that set it,
// and the rest keep their defaults. The queue owns a linked event, and Destroy is how it goes
// away.
struct QdEvent {
  QdEvent *next = nullptr;
  QdEventType type = kQdEventCustom;
  QdEventCallback callback = nullptr;
  void *user_data = nullptr;
  // Set for log events only. Once the event is linked, the queue owns the entry and Destroy hands
  // it to its own `dispose`.
  QdEventLogEntry *log = nullptr;
  // The object or stack the event is for.
  QdObjectHandle object;
  QdAutoRef<QdStringRef> pick;
  float scale = 0;
  uint32_t time = 0, modifiers = 0;
  bool flag = false;  // mouse focus: inside; key focus: owner; composition: enabled
  // A press's state and button, a wheel's two deltas, or a position's x and y.
  int32_t first = 0, second = 0;
  uint32_t key_code = 0, character = 0, caret = 0;
  std::u16string chars;
};

namespace {

// The queue; its head is the oldest event.
QdLinkedQueue<QdEvent> gEventQueue;

// The range test relies on the order of the enumerators: a type placed between these two becomes a
// mouse event for coalescing and for QdEventQueueFlushMouseClicks.
bool IsMouseEvent(QdEventType type) {
  return type >= kQdEventMouseFocus && type <= kQdEventMousePosition;
}

// Also bound to the enumerators' order. Types outside this range survive
// QdEventQueueFlushForStack.
bool IsStackEvent(QdEventType type) {
  return type >= kQdEventWindowReshape && type <= kQdEventImeCompose;
}

// Returns null when memory runs out. The caller fills in the rest and then passes the event to
// Link.
QdEvent *NewEvent(QdEventType type, QdObject *object = nullptr) {
  QdEvent *event = new (std::nothrow) QdEvent;
  if (event == nullptr) return nullptr;
  event->type = type;
  event->object = object;
  return event;
}

// The meaning of `first` and `second` depends on the type. A position is kept in window
// coordinates and converted only when it is delivered or used for a click.
QdEvent *NewPointerEvent(QdEventType type, QdObject *stack, uint32_t time, uint32_t modifiers,
                         int32_t first, int32_t second) {
  QdEvent *event = NewEvent(type, stack);
  if (event == nullptr) return nullptr;
  event->time = time;
  event->modifiers = modifiers;
  event->first = first;
  event->second = second;
  return event;
}

// A log entry is disposed of whether or not it was performed, so flushing and draining release it
// too. A custom event's callback is not run from here.
void Destroy(QdEvent *event) {
  if (event->type == kQdEventLog) event->log->dispose(event->log);
  delete event;
}

// Links the event and wakes the wait loop.
bool Link(QdEvent *event, bool first = false) {
  // Accepting null lets a poster pass on the result of NewPointerEvent unchecked.
  if (event == nullptr) return false;
  if (first) {
    // The event becomes the next one delivered, so two events posted this way in a row come out in
    // reverse order.
    gEventQueue.prepend(event);
  } else {
    gEventQueue.append(event);
  }
  // Without a screen there is no wait loop to wake; the event simply stays queued until the next
  // dispatch.
  if (gScreen != nullptr) gScreen->pingWait();
  return true;
}

// For events that carry no object. On false nothing was queued, and `log` and `user_data` are
// still the caller's.
bool Post(QdEventType type, QdEventCallback callback, void *user_data, QdEventLogEntry *log,
          bool first = false) {
  QdEvent *event = NewEvent(type);
  if (event == nullptr) return false;
  event->callback = callback;
  event->user_data = user_data;
  event->log = log;
  return Link(event, first);
}

// The last queued event of the stack that `matches` accepts, or null.
template <typename Matches>
QdEvent *FindLast(QdObject *stack, Matches matches) {
  QdEvent *found = nullptr;
  // The walk runs to the end and overwrites `found`, so the newest match wins.
  for (QdEvent *event = gEventQueue.head; event != nullptr; event = event->next)
    if (event->object.refersTo(stack) && matches(event)) found = event;
  return found;
}

// Matches by address, so an equal event elsewhere in the queue stays. `doomed` is destroyed and
// must not be used afterwards.
void Remove(QdEvent *doomed) {
  gEventQueue.removeIf([doomed](QdEvent *event) { return event == doomed; }, Destroy);
}

// A key's text: one UTF-16 unit, a surrogate pair above 0xFFFF, empty for none.
QdAutoRef<QdStringRef> KeyText(uint32_t character) {
  char16_t units[2];
  uint32_t count = 0;
  if (character > 0xFFFF && character <= 0x10FFFF) {
    // For 0x1F600, subtracting 0x10000 leaves 0xF600, whose upper bits give 0x3D and the unit
    // 0xD83D. The low ten bits are 0x200, giving 0xDE00; they need no subtraction because 0x10000
    // has none of them set.
    units[0] = static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (character & 0x3FF));
    count = 2;
  } else if (character != 0 && character <= 0xFFFF) {
    units[0] = static_cast<char16_t>(character);
    count = 1;
  }
  // `count` is still 0 for character 0 and for values above 0x10FFFF, which gives an empty text.
  // If the string cannot be made, the empty constant stands in, so the key is still delivered.
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithChars(units, count, &text))
    text = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  return text;
}

void DeliverShutdownRequest() {
  QdExecStatus status = QdEngineSendToDefaultCard(gNameShutDownRequest);
  // A handler that does not pass the request cancels the shutdown.
  if (status != kQdExecStatusPass && status != kQdExecStatusNotHandled) return;
  // The status is ignored: only the request before it can cancel, and by now the shutdown is
  // decided.
  QdEngineSendToDefaultCard(gNameShutDown);
  // LoopFiber and QdEngineRun both test this after a step, which leads on to QdEngineFinalize.
  gQuitRequested = 1;
  gEngineSettings.abortPending = true;
}

void DeliverMouseFocus(const QdEvent &event, QdObject *stack) {
  if (event.flag) {
    if (stack == nullptr) return;
    // The enter call is made only when the mouse stack changes; a repeated focus event for the
    // same stack is just a move to the last known position.
    if (!gMouseStack.refersTo(stack)) {
      gMouseStack = stack;
      QdInputMouseEnterWindow(stack);
    }
    // A focus event carries no position, so the last delivered one is used.
    QdInputMouseMove(stack, gMouseX, gMouseY);
  } else if (stack != nullptr && gMouseStack.refersTo(stack)) {
    // Only the current mouse stack can give up the focus. If entering B is delivered before
    // leaving A, the mouse stack is already B and A's late leave changes nothing.
    stack->releaseMouseFocus();
    gMouseStack.reset();
  }
}

// A press carries no position: it happens at gMouseX and gMouseY, so the position event before it
// must have been delivered first. Presses for a stack other than the mouse stack are dropped.
void DeliverMousePress(const QdEvent &event, QdObject *stack) {
  if (stack == nullptr || !gMouseStack.refersTo(stack)) return;
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such a button
  // gets an empty mask and leaves gMouseButtons as it was.
  const uint32_t bit = event.second >= 0 && event.second < 32 ? 1u << event.second : 0;
  if (event.first == kQdMousePressed) {
    gMouseButtons |= bit;
    // The interval runs from the last release or cancel to this press, not from press to press.
    const bool soon = event.time - gLastReleaseTime < gDoubleClickInterval;
    const bool near = static_cast<uint32_t>(abs(gClickX - gMouseX)) < gDoubleClickDelta &&
                      static_cast<uint32_t>(abs(gClickY - gMouseY)) < gDoubleClickDelta;
    // Quick presses in one place count 0, 1, 2, 3: plain, double, triple, then plain again. A slow
    // or distant press starts over at 0.
    gClickCount = soon && near ? gClickCount + 1 : 0;
    gClickX = gMouseX;
    gClickY = gMouseY;
  } else {
    gMouseButtons &= ~bit;
    gLastReleaseTime = event.time;
  }
  gEventTime = event.time;
  gEventModifiers = event.modifiers;
  gClickStack = gMouseStack;
  QdObject *target = gClickStack.get();
  if (target == nullptr) return;
  // Events number buttons from 0, messages from 1.
  const auto button = static_cast<uint16_t>(event.second + 1);
  if (event.first == kQdMousePressed) {
    // The third press still goes out as an ordinary mouse down, with this flag set to tell it
    // apart.
    gTripleClick = gClickCount == 2;
    if (gClickCount == 1) {
      target->doubleDown(button);
    } else {
      QdInputMouseDown(target, button);
    }
  } else if (event.first == kQdMouseReleased) {
    // A release leaves the count alone, so it takes the same branch as its press and doubleDown is
    // paired with doubleUp.
    if (gClickCount == 1) {
      target->doubleUp(button);
    } else {
      QdInputMouseUp(target, button, false);
    }
  } else {
    // A cancelled press: the control lets go without its "mouseUp" message.
    gTripleClick = false;
    gClickCount = 0;
    // The old value is put back rather than cleared, because messages may already have been
    // locked. gNameMouseRelease is sent after that, outside this temporary lock.
    const bool locked = gEngineSettings.lockMessages;
    gEngineSettings.lockMessages = true;
    QdInputMouseUp(target, button, true);
    gEngineSettings.lockMessages = locked;
    QdAutoRef<QdNumberRef> number;
    if (QdNumberCreateWithInteger(button, &number))
      QdEngineSendMessage(target, gNameMouseRelease, number);
  }
}

// The wheel is delivered as key downs with an empty text. Only the sign of a delta counts, so 3
// and 1 each make one key down; when both deltas are set there are two, the second delta's first.
void DeliverMouseWheel(const QdEvent &event, QdObject *stack) {
  if (stack == nullptr || !gMouseStack.refersTo(stack)) return;
  gEventTime = event.time;
  gEventModifiers = event.modifiers;
  if (event.second != 0)
    QdInputKeyDown(QdInputGetWheelTarget(stack), kQdEmptyString,
                            event.second >= 0 ? 0xFF1D : 0xFF1C);
  if (event.first != 0)
    QdInputKeyDown(QdInputGetWheelTarget(stack), kQdEmptyString,
                            event.first >= 0 ? 0xFF1F : 0xFF1E);
}

void DeliverMousePosition(const QdEvent &event, QdObject *stack) {
  if (stack == nullptr || !gMouseStack.refersTo(stack)) return;
  gEventTime = event.time;
  gEventModifiers = event.modifiers;
  int32_t x = event.first, y = event.second;
  // Converts in place from window to stack coordinates. The globals are set before the move call,
  // so code run by it already sees the new position.
  QdInputWindowToStack(stack, &x, &y);
  gMouseX = x;
  gMouseY = y;
  QdInputMouseMove(stack, x, y);
}

// One event stands for the whole keystroke: the down and the up are delivered back to back with
// the same text.
void DeliverKeyPress(const QdEvent &event, QdObject *stack) {
  if (stack == nullptr) return;
  gEventModifiers = event.modifiers;
  QdAutoRef<QdStringRef> text = KeyText(event.character);
  QdInputKeyDown(stack, text, event.key_code);
  QdInputKeyUp(stack, text, event.key_code);
}

void Deliver(QdEvent *event) {
  // The handle is resolved at delivery, not when posting, and may yield null by then, so the cases
  // that need an object test for it.
  QdObject *object = event->object.get();
  switch (event->type) {
    case kQdEventCustom:
      // True means delivered; QdEventQueueFinalize passes false instead.
      event->callback(event->user_data, true);
      break;
    case kQdEventShutdownRequest:
      DeliverShutdownRequest();
      break;
    case kQdEventSuspend:
      QdEngineSendToDefaultCard(gNameSuspend);
      break;
    case kQdEventResume:
      QdEngineSendToDefaultCard(gNameResume);
      break;
    case kQdEventMouseDownMessage:
      if (object != nullptr) QdEngineSendMessage(object, gNameMouseDown, kQdEmptyString);
      break;
    case kQdEventMenuPick:
      if (object != nullptr) QdEngineSendMessage(object, gNameMenuPick, event->pick);
      break;
    case kQdEventWindowReshape:
      if (object != nullptr) QdInputSetScaleFactor(object, event->scale);
      break;
    case kQdEventMouseFocus:
      DeliverMouseFocus(*event, object);
      break;
    case kQdEventMousePress:
      DeliverMousePress(*event, object);
      break;
    case kQdEventMouseWheel:
      DeliverMouseWheel(*event, object);
      break;
    case kQdEventMousePosition:
      DeliverMousePosition(*event, object);
      break;
    case kQdEventKeyFocus:
      if (object == nullptr) break;
      if (event->flag) {
        object->takeKeyFocus();
      } else {
        object->releaseKeyFocus();
      }
      break;
    case kQdEventKeyPress:
      DeliverKeyPress(*event, object);
      break;
    case kQdEventImeCompose: {
      // A composition goes to the active field; a disabled one ends it.
      QdAutoRef<QdStringRef> text;
      if (gImeComposeHandler != nullptr &&
          QdStringCreateWithChars(event->chars.data(), uint32_t(event->chars.size()), &text))
        gImeComposeHandler(object, !event->flag, text, event->caret);
      break;
    }
    case kQdEventLog:
      // Only performs the entry; QdEventQueueDispatch disposes of it through Destroy afterwards.
      event->log->perform(event->log);
      break;
  }
}

}  // namespace

// Belongs before the first post: it replaces the list and does not run queued events through
// Destroy.
void QdEventQueueInitialize() {
  gEventQueue = QdLinkedQueue<QdEvent>();
}

bool QdEventQueuePostCustom(QdEventCallback callback, void *user_data) {
  return Post(kQdEventCustom, callback, user_data, nullptr);
}
bool QdEventQueuePostShutdownRequest() {
  return Post(kQdEventShutdownRequest, nullptr, nullptr, nullptr);
}
bool QdEventQueuePostSuspend() {
  return Post(kQdEventSuspend, nullptr, nullptr, nullptr);
}
bool QdEventQueuePostResume() {
  return Post(kQdEventResume, nullptr, nullptr, nullptr);
}
// On true the queue owns the entry and will dispose of it; on false it remains the caller's.
bool QdEventQueuePostLog(QdEventLogEntry *entry) {
  return Post(kQdEventLog, nullptr, nullptr, entry);
}
bool QdEventQueuePostLogFirst(QdEventLogEntry *entry) {
  return Post(kQdEventLog, nullptr, nullptr, entry, true);
}

bool QdEventQueuePostMouseDownMessage(QdObjectHandle object) {
  QdEvent *event = NewEvent(kQdEventMouseDownMessage);
  if (event == nullptr) return false;
  event->object = std::move(object);
  return Link(event);
}

bool QdEventQueuePostMenuPick(QdObjectHandle object, QdStringRef pick) {
  QdEvent *event = NewEvent(kQdEventMenuPick);
  if (event == nullptr) return false;
  event->object = std::move(object);
  if (!QdStringCopy(pick, &event->pick)) {
    // The event was never linked and holds no log entry, so a plain delete is enough.
    delete event;
    return false;
  }
  return Link(event);
}

bool QdEventQueuePostWindowReshape(QdObject *stack, float scale) {
  QdEvent *event = NewEvent(kQdEventWindowReshape, stack);
  if (event == nullptr) return false;
  event->scale = scale;
  // Only the latest scale matters, so an older reshape goes even when other events lie between. It
  // is looked up before linking, so the new event cannot find itself, and after the allocation, so
  // a failure keeps the old one.
  if (QdEvent *queued =
          FindLast(stack, [](QdEvent *e) { return e->type == kQdEventWindowReshape; }))
    Remove(queued);
  return Link(event);
}

// Never coalesced, because the order of enters and leaves decides which stack has the mouse.
bool QdEventQueuePostMouseFocus(QdObject *stack, uint32_t time, bool inside) {
  QdEvent *event = NewEvent(kQdEventMouseFocus, stack);
  if (event == nullptr) return false;
  event->time = time;
  event->flag = inside;
  return Link(event);
}

bool QdEventQueuePostMousePress(QdObject *stack, uint32_t time, uint32_t modifiers, int32_t state,
                                int32_t button) {
  return Link(NewPointerEvent(kQdEventMousePress, stack, time, modifiers & 0xFFFF, state, button));
}

bool QdEventQueuePostMouseWheel(QdObject *stack, uint32_t time, uint32_t modifiers,
                                int32_t first_delta, int32_t second_delta) {
  return Link(
      NewPointerEvent(kQdEventMouseWheel, stack, time, modifiers, first_delta, second_delta));
}

bool QdEventQueuePostMousePosition(QdObject *stack, uint32_t time, uint32_t modifiers, int32_t x,
                                   int32_t y) {
  QdEvent *event = NewPointerEvent(kQdEventMousePosition, stack, time, modifiers, x, y);
  if (event == nullptr) return false;
  // A position is replaced only if no other mouse event of the stack follows it. With (10,10), a
  // press and (12,12) queued, posting (15,15) removes (12,12) but keeps (10,10), where the press
  // has to land.
  QdEvent *last = FindLast(stack, [](QdEvent *e) { return IsMouseEvent(e->type); });
  if (last != nullptr && last->type == kQdEventMousePosition) Remove(last);
  return Link(event);
}

bool QdEventQueuePostKeyFocus(QdObject *stack, bool owner) {
  QdEvent *event = NewEvent(kQdEventKeyFocus, stack);
  if (event == nullptr) return false;
  event->flag = owner;
  return Link(event);
}

bool QdEventQueuePostKeyPress(QdObject *stack, uint32_t modifiers, uint32_t character,
                              uint32_t key_code) {
  QdEvent *event = NewEvent(kQdEventKeyPress, stack);
  if (event == nullptr) return false;
  event->modifiers = modifiers & 0xFFFF;
  event->character = character;
  event->key_code = key_code;
  return Link(event);
}

bool QdEventQueuePostImeCompose(QdObject *stack, bool enabled, uint32_t caret,
                                const char16_t *chars, uint32_t length) {
  QdEvent *event = NewEvent(kQdEventImeCompose, stack);
  if (event == nullptr) return false;
  event->flag = enabled;
  event->caret = caret;
  // The text is copied, so the caller's buffer may go after the call. A null or empty one gives an
  // empty composition.
  if (length > 0 && chars != nullptr) event->chars.assign(chars, length);
  return Link(event);
}

bool QdEventQueueIsEmpty() {
  return gEventQueue.empty();
}

// Walks the whole list; QdEventQueueIsEmpty is the cheaper test for pending events.
uint32_t QdEventQueueGetCount() {
  uint32_t count = 0;
  for (QdEvent *event = gEventQueue.head; event != nullptr; event = event->next) ++count;
  return count;
}

// QdEvent is defined only in this source file, so a `keep` function given to QdEventQueueDrain
// reads the type through here.
QdEventType QdEventGetType(const QdEvent *event) {
  return event->type;
}

bool QdEventQueueDispatch() {
  // Taken off the queue before delivery, so a handler that posts, flushes or dispatches again
  // cannot reach the event being delivered.
  QdEvent *event = gEventQueue.popFront();
  if (event == nullptr) return false;
  Deliver(event);
  Destroy(event);
  return true;
}

void QdEventQueueFlushForStack(QdObject *stack) {
  gEventQueue.removeIf(
      [stack](QdEvent *event) {
        // The type test comes first because custom and log events carry no object and would
        // otherwise be removed as invalid. Stack events whose object is gone are removed for any
        // `stack`.
        return IsStackEvent(event->type) &&
               (!event->object.isValid() || event->object.refersTo(stack));
      },
      Destroy);
}

// Swallows the first complete click in the queue without delivering it and records where it
// happened. `button` counts from 1, and 0 accepts any button, even a release of a different one
// than was pressed.
bool QdEventQueueFlushMouseClicks(int32_t button) {
  auto is_button = [button](const QdEvent *event) {
    return button == 0 || event->second + 1 == button;
  };
  QdEvent *press = nullptr, *position = nullptr, *release = nullptr;
  for (QdEvent *event = gEventQueue.head; event != nullptr; event = event->next) {
    if (press == nullptr) {
      // Positions are followed only until the press is found, so the click is placed where the
      // button went down, not where it came up.
      if (event->type == kQdEventMousePosition) position = event;
      if (event->type == kQdEventMousePress && event->first == kQdMousePressed && is_button(event))
        press = event;
    } else if (event->type == kQdEventMousePress && event->first == kQdMouseReleased &&
               is_button(event)) {
      release = event;
      break;
    }
  }
  // A press without its release is no click yet; the queue and the click globals are left
  // untouched.
  if (release == nullptr) return false;
  gEventModifiers = release->modifiers;
  gClickStack = gMouseStack;
  // This position was never delivered, so it is still in window coordinates. Without one, the last
  // delivered position applies.
  if (position != nullptr && gMouseStack.isValid()) {
    int32_t x = position->first, y = position->second;
    QdInputWindowToStack(gMouseStack.get(), &x, &y);
    gClickX = x;
    gClickY = y;
  } else {
    gClickX = gMouseX;
    gClickY = gMouseY;
  }
  // Every mouse event from the head through the release goes; other events stay.
  bool through = false;
  gEventQueue.removeIf(
      [&through, release](QdEvent *event) {
        if (through) return false;
        // Set while the release itself is still being judged, so the release goes too and the
        // events after it are kept.
        if (event == release) through = true;
        return IsMouseEvent(event->type);
      },
      Destroy);
  return true;
}

// Events for which `keep` returns false are destroyed undelivered; for a custom event that means
// its callback is not called at all.
void QdEventQueueDrain(bool (*keep)(const QdEvent *event, void *user_data), void *user_data) {
  gEventQueue.removeIf([keep, user_data](QdEvent *event) { return !keep(event, user_data); },
                       Destroy);
}

void QdEventQueueFinalize() {
  // Popping one at a time until the queue is empty also covers events that a callback posts during
  // the shutdown. The false tells a custom callback that its event will not be delivered, its last
  // chance to deal with `user_data`.
  while (QdEvent *event = gEventQueue.popFront()) {
    if (event->type == kQdEventCustom) event->callback(event->user_data, false);
    Destroy(event);
  }
}
