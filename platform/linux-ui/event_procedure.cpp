// The rules of the event procedure: buttons and clicks, pointer moves and drags, the wheel,
// keys and characters, focus, and the held-back queue with its polling operations.
#include "platform/linux-ui/event_procedure.h"

#include <stdlib.h>

#include <algorithm>

#include "platform/linux-ui/key_codes.h"

namespace {

bool IsPress(QdUiEventKind kind) {
  return kind == kQdUiEventButtonPress || kind == kQdUiEventButtonDouble;
}

std::u16string Utf16(uint32_t code_point) {
  std::u16string text;
  // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top
  // bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
  if (code_point > 0xFFFF) {
    code_point -= 0x10000;
    text.push_back(char16_t(0xD800 + (code_point >> 10)));
    text.push_back(char16_t(0xDC00 + (code_point & 0x3FF)));
  } else {
    text.push_back(char16_t(code_point));
  }
  return text;
}

bool IsControlCharacter(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// An unlisted kind matches nothing, so flushing with it leaves the queue as it was.
bool MatchesFlush(uint32_t kind, QdUiEventKind event) {
  switch (kind) {
    case kQdUiFlushAll:
      return true;
    case kQdUiFlushMouseDown:
      return IsPress(event);
    case kQdUiFlushMouseUp:
      return event == kQdUiEventButtonRelease;
    case kQdUiFlushKeyDown:
      return event == kQdUiEventKeyPress;
    case kQdUiFlushKeyUp:
      return event == kQdUiEventKeyRelease;
    case kQdUiFlushActivate:
      return event == kQdUiEventFocusIn;
    default:
      return false;
  }
}

}  // namespace

uint32_t QdUiEventProcedure::ButtonBit(uint32_t button) {
  // Button 3 gives 4. Button 0 and those above 3 give no bit, so the button masks do not change
  // for them.
  return button >= 1 && button <= 3 ? 1u << (button - 1) : 0;
}

// Double clicks and held keys are worked out on arrival, before anything can be queued. replayOne
// goes straight to process, so a held-back event keeps the kind it was given here and is not
// counted twice.
QdUiEventProcedure::Result QdUiEventProcedure::handle(QdUiEvent event, bool dispatching) {
  if (event.kind == kQdUiEventButtonPress) {
    // The second press of a click, soon and near enough, is a double click.
    const bool second = last_press_single_ && last_press_released_ &&
                        last_press_button_ == event.button &&
                        event.time - last_press_time_ < settings.double_click_interval &&
                        abs(event.x - last_press_x_) < settings.double_click_delta &&
                        abs(event.y - last_press_y_) < settings.double_click_delta;
    // Both limits are strict: with the defaults, 249 ms and 3 pixels make a double click, 250 ms
    // or 4 pixels do not. The unsigned time difference stays right when the millisecond clock
    // wraps.
    if (second) event.kind = kQdUiEventButtonDouble;
    // A double is not remembered as a single press, so three quick clicks arrive as single,
    // double, single.
    last_press_single_ = !second;
    last_press_released_ = false;
    last_press_button_ = event.button;
    last_press_time_ = event.time;
    last_press_x_ = event.x;
    last_press_y_ = event.y;
  } else if (event.kind == kQdUiEventButtonRelease && event.button == last_press_button_) {
    last_press_released_ = true;
  }
  noteKeys(event);
  return process(event, true, dispatching);
}

bool QdUiEventProcedure::replayOne(Result *r_result) {
  if (held_.empty()) return false;
  // The event leaves the queue before it is processed, because a repeated character appends its
  // remaining presses to the same queue.
  QdUiEvent event = std::move(held_.front());
  held_.pop_front();
  *r_result = process(event, false, true);
  return true;
}

void QdUiEventProcedure::hold(const QdUiEvent &event) {
  // At the limit the newest event is lost and the older ones keep their places.
  if (held_.size() >= kQdUiHeldBackLimit) return;
  held_.push_back(event);
}

void QdUiEventProcedure::noteKeys(const QdUiEvent &event) {
  const uint32_t code = QdUiKeyCodeFromKeyval(event.keyval);
  if (event.kind == kQdUiEventKeyPress && code != 0) {
    // An auto-repeated press finds its code already listed, so each key appears once, at the place
    // of its first press.
    if (std::find(keys_down_.begin(), keys_down_.end(), code) == keys_down_.end())
      keys_down_.push_back(code);
  } else if (event.kind == kQdUiEventKeyRelease) {
    keys_down_.erase(std::remove(keys_down_.begin(), keys_down_.end(), code), keys_down_.end());
  } else if (event.kind == kQdUiEventFocusOut) {
    // Keys released while another window has the keyboard are never reported.
    keys_down_.clear();
  }
}

std::vector<uint32_t> QdUiEventProcedure::getKeysDown() const {
  return keys_down_;
}

QdUiEventProcedure::Result QdUiEventProcedure::process(const QdUiEvent &event, bool live,
                                                       bool dispatching) {
  Result result;
  // During a replay these take the values stored with the event, so getModifiers and getEventTime
  // describe the moment of the input and not that of the replay.
  modifiers_ = event.modifiers;
  time_ = event.time;
  const uint32_t window = event.window;
  switch (event.kind) {
    case kQdUiEventButtonPress:
    case kQdUiEventButtonDouble:
    case kQdUiEventButtonRelease:
      return button(event, live, dispatching);
    case kQdUiEventMotion:
      return motion(event, dispatching);
    case kQdUiEventKeyPress:
      if (QdUiKeyvalIsDead(event.keyval)) {
        // The accent waits for its letter; the input method composes the two.
        dead_key_pending_ = true;
        return result;
      }
      // A key that types something goes to character, whatever else it is; keyPress gets the rest.
      if (event.character != 0) return character(event, live, dispatching);
      return keyPress(event, dispatching);
    case kQdUiEventKeyRelease:
      return keyRelease(event, dispatching);
    case kQdUiEventWheel: {
      // Never held back, and neither delivered nor handled: one key event per notch.
      static const uint32_t kCodes[] = {kQdUiKeyWheelUp, kQdUiKeyWheelDown, kQdUiKeyWheelLeft,
                                        kQdUiKeyWheelRight};
      // The table follows the order of QdUiWheelDirection, so the two must change together. The
      // mask keeps the index within its four entries.
      sink_->wheel(window, kCodes[event.wheel & 3]);
      return result;
    }
    case kQdUiEventEnter:
      sink_->mouseEnter(window);
      result.handled = true;
      return result;
    case kQdUiEventLeave:
      // A captured or grabbed pointer leaves nothing.
      if (capture_window_ == 0 && !grab_active_) {
        sink_->mouseLeave(window);
        // Forgetting the point lets the first move after coming back through, even at the same
        // coordinates.
        mouse_known_ = false;
      }
      result.handled = true;
      return result;
    case kQdUiEventFocusIn:
    case kQdUiEventFocusOut:
      if (!dispatching) {
        hold(event);
        return result;
      }
      result.handled = true;
      if (sink_->isDebuggedWindow(window)) return result;
      if (event.kind == kQdUiEventFocusIn)
        sink_->focusIn(window);
      else
        sink_->focusOut(window);
      return result;
    // From here on events reach the sink at once even while not dispatching, so they can overtake
    // input still in the queue.
    case kQdUiEventConfigure:
      sink_->configure(window);
      result.handled = true;
      return result;
    case kQdUiEventCloseRequest:
      sink_->closeRequest(window);
      result.handled = true;
      return result;
    case kQdUiEventPreedit:
    case kQdUiEventCommit:
      sink_->compose(window, event.kind == kQdUiEventCommit, event.text, event.cursor);
      result.handled = true;
      return result;
    case kQdUiEventGrabBroken:
      if (live && grab_active_) {
        // The sink needs the captured button to release it, so the call comes before the grab
        // state is cleared.
        sink_->cancelGrab(window, capture_button_);
        grab_active_ = false;
        mouse_known_ = false;
        result.handled = true;
      }
      capture_window_ = 0;
      return result;
  }
  return result;
}

QdUiEventProcedure::Result QdUiEventProcedure::button(const QdUiEvent &event, bool live,
                                                      bool dispatching) {
  Result result;
  const uint32_t bit = ButtonBit(event.button);
  const bool press = IsPress(event.kind);
  if (press) {
    // Capture follows the real pointer, so a replay must not touch it: the button of a replayed
    // press may have been up for long. Under a grab it stays as it was too.
    if (live && !grab_active_) {
      capture_window_ = event.window;
      capture_button_ = event.button;
    }
    // The mask changes on arrival and again on replay. A press and release held back together
    // leave it clear, then the replayed press sets the bit again so that the handlers see the
    // button down.
    buttons_ |= bit;
    if (event.kind == kQdUiEventButtonDouble) double_seen_ = true;
  } else {
    if (live && !grab_active_) capture_window_ = 0;
    buttons_ &= ~bit;
    capture_button_ = 0;
  }
  if (!dispatching) {
    hold(event);
    return result;
  }
  result.delivered = result.handled = true;
  // A swallowed press returns before its bit enters delivered_presses_, so it does not make a
  // release due.
  if (sink_->isDebuggedWindow(event.window)) return result;
  if (press) {
    delivered_presses_ |= bit;
    if (double_seen_) {
      sink_->doubleDown(event.window, event.button);
      return result;
    }
    // This marks a single press that closely follows a double click. With the defaults, a double
    // released at 1000 and a press at 1200 within 3 pixels of the last click point set the flag; a
    // press at 1250 does not.
    double_click_flag_ = click_follows_double_ &&
                         event.time - last_double_release_ < settings.double_click_interval &&
                         abs(event.x - click_x_) < settings.double_click_delta &&
                         abs(event.y - click_y_) < settings.double_click_delta;
    click_follows_double_ = false;
    // The click point is stored before the sink is called, so getClickLocation is right inside the
    // handlers. It is also the origin for measuring a drag.
    click_x_ = event.x;
    click_y_ = event.y;
    drag_started_ = false;
    // mouseDown takes no coordinates, so the move has to come first to tell the engine where the
    // press is.
    sink_->mouseMove(event.window, event.x, event.y);
    sink_->mouseDown(event.window, event.button);
    return result;
  }
  // A release whose press never reached the engine, for instance one flushed from the queue, is
  // not passed on.
  const bool owed = (delivered_presses_ & bit) != 0;
  delivered_presses_ &= ~bit;
  if (double_seen_) {
    last_double_release_ = event.time;
    double_seen_ = false;
    click_follows_double_ = true;
    if (owed) sink_->doubleUp(event.window, event.button);
  } else if (owed) {
    sink_->mouseUp(event.window, event.button);
  }
  return result;
}

QdUiEventProcedure::Result QdUiEventProcedure::motion(const QdUiEvent &event, bool dispatching) {
  Result result;
  // A point the engine already knows sends nothing.
  if (mouse_known_ && mouse_window_ == event.window && mouse_x_ == event.x && mouse_y_ == event.y)
    return result;
  mouse_known_ = true;
  mouse_window_ = event.window;
  mouse_x_ = event.x;
  mouse_y_ = event.y;
  if (!dispatching) {
    hold(event);
    return result;
  }
  if (sink_->isDebuggedWindow(event.window)) return result;
  sink_->mouseMove(event.window, event.x, event.y);
  // One drag starts per press, once either axis has moved far enough. With the default of 4 and a
  // click at (100, 100), (103, 103) starts nothing and (104, 100) does.
  if (capture_window_ != 0 && buttons_ != 0 && !drag_started_ &&
      (abs(event.x - click_x_) >= settings.drag_delta ||
       abs(event.y - click_y_) >= settings.drag_delta)) {
    // Set before the call, so a motion processed inside dragStart cannot start a second drag.
    drag_started_ = true;
    sink_->dragStart(event.window);
  }
  result.handled = true;
  return result;
}

QdUiEventProcedure::Result QdUiEventProcedure::keyPress(const QdUiEvent &event, bool dispatching) {
  Result result;
  // The control key alone sends nothing.
  if (event.keyval == kQdUiKeyControlL || event.keyval == kQdUiKeyControlR) return result;
  const uint32_t code = QdUiKeyCodeFromKeyval(event.keyval);
  dead_key_pending_ = false;
  last_key_code_ = code;
  last_character_ = 0;
  // Checked before the event is held back, so a running script can be aborted without waiting for
  // the replay. The press is queued as well, and a replay checks it again unless takeAbortKeys has
  // removed it.
  result.abort_requested = checkAbort(event);
  if (!dispatching) {
    hold(event);
    return result;
  }
  if (sink_->isDebuggedWindow(event.window) || alt_alone_) return result;
  // A fresh press with repeat 3 sends down, up, down, up, down and leaves the last up to
  // keyRelease. With repeated set, the last up is sent here too. A repeat of 0 sends nothing.
  for (uint16_t i = 0; i < event.repeat; ++i) {
    sink_->keyDown(event.window, std::u16string(), code);
    // Auto-repeated presses come as press and release pairs; a fresh press waits for its
    // release.
    const bool last = i + 1 == event.repeat;
    if (!(last && !event.repeated && !dead_key_pending_))
      sink_->keyUp(event.window, std::u16string(), code);
  }
  result.delivered = result.handled = true;
  return result;
}

bool QdUiEventProcedure::checkAbort(const QdUiEvent &event) {
  const uint32_t code = QdUiKeyCodeFromKeyval(event.keyval);
  // Other modifiers do not matter, so Ctrl+Shift with the same key counts. The event's own
  // modifiers are read because character may clear modifiers_.
  if ((event.modifiers & kQdUiModifierControl) == 0 ||
      (code != kQdUiKeyBreak && code != kQdUiKeyFullStop))
    return false;
  if (sink_->allowsInterrupts()) return true;
  sink_->requestInterrupt();
  return false;
}

QdUiEventProcedure::Result QdUiEventProcedure::character(const QdUiEvent &event, bool live,
                                                         bool dispatching) {
  Result result;
  result.abort_requested = checkAbort(event);
  if (!dispatching) {
    hold(event);
    return result;
  }
  if (event.repeat > 1) {
    // The other presses follow one by one through the queue.
    QdUiEvent rest = event;
    rest.repeat = uint16_t(event.repeat - 1);
    // A repeat of 3 sends one press now and queues a copy with 2, whose replay sends one and
    // queues a copy with 1. Each copy joins the back, behind events already waiting, and is lost
    // if the queue is full.
    hold(rest);
  }
  uint32_t code = QdUiKeyCodeFromKeyval(event.keyval);
  if (code == 0) code = event.character;
  last_key_code_ = code;
  // Ctrl and Alt together with a typed character count as plain text entry, so getModifiers
  // reports none during keyDown, not even Shift.
  if ((modifiers_ & (kQdUiModifierControl | kQdUiModifierAlt)) ==
      (kQdUiModifierControl | kQdUiModifierAlt))
    modifiers_ = 0;
  const std::u16string text = Utf16(event.character);
  // A control character still goes out with keyDown, but it is not remembered, so its release
  // carries no text.
  last_character_ = IsControlCharacter(event.character) ? 0 : event.character;
  const uint32_t event_code = QdUiCharacterKeyCode(event.character, code);
  if (sink_->isDebuggedWindow(event.window)) {
    alt_alone_ = false;
    return result;
  }
  // The comparison is exact: Alt with Shift still reaches keyDown.
  alt_alone_ = modifiers_ == kQdUiModifierAlt;
  if (alt_alone_) {
    // Alt with a letter is the window system's (menu access keys).
    alt_alone_ = false;
    return result;
  }
  sink_->keyDown(event.window, text, event_code);
  // While a dead key is pending, keyRelease drops releases of known keys, so the matching up is
  // sent here.
  if (dead_key_pending_) sink_->keyUp(event.window, text, event_code);
  result.delivered = result.handled = true;
  alt_alone_ = false;
  return result;
}

QdUiEventProcedure::Result QdUiEventProcedure::keyRelease(const QdUiEvent &event,
                                                          bool dispatching) {
  Result result;
  if (QdUiKeyvalIsDead(event.keyval)) return result;
  const uint32_t code = QdUiKeyCodeFromKeyval(event.keyval);
  if (code != 0 && dead_key_pending_) return result;
  std::u16string text;
  // The release repeats the typed text if no other key came between. Press a, press b, release a:
  // the codes differ, so the text is empty and the memory is reset, and the release of b has no
  // text either.
  if (code == last_key_code_ && last_character_ != 0) {
    text = Utf16(last_character_);
  } else {
    last_key_code_ = code;
    last_character_ = 0;
  }
  if (!dispatching) {
    hold(event);
    return result;
  }
  if (sink_->isDebuggedWindow(event.window)) return result;
  alt_alone_ = event.modifiers == kQdUiModifierAlt;
  // A release under Alt alone sends no keyUp but still counts as delivered. The flag stays set and
  // makes keyPress swallow presses until a character or a release with other modifiers clears it.
  if (!alt_alone_) sink_->keyUp(event.window, text, code);
  result.delivered = result.handled = true;
  return result;
}

void QdUiEventProcedure::flush(uint32_t kind) {
  // The events that remain keep their order. Flushing key presses leaves their releases queued,
  // and neither the button mask nor the list of held keys changes.
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [kind](const QdUiEvent &e) { return MatchesFlush(kind, e.kind); }),
              held_.end());
}

bool QdUiEventProcedure::takeAbortKeys() {
  const size_t before = held_.size();
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [](const QdUiEvent &e) {
                               // Releases of the abort keys stay in the queue.
                               if (e.kind != kQdUiEventKeyPress) return false;
                               const uint32_t code = QdUiKeyCodeFromKeyval(e.keyval);
                               return (e.modifiers & kQdUiModifierControl) != 0 &&
                                      (code == kQdUiKeyBreak || code == kQdUiKeyFullStop);
                             }),
              held_.end());
  return held_.size() != before;
}

bool QdUiEventProcedure::takeClick(uint32_t button, int32_t *r_x, int32_t *r_y) {
  auto press = std::find_if(held_.begin(), held_.end(), [button](const QdUiEvent &e) {
    return IsPress(e.kind) && (button == 0 || e.button == button);
  });
  if (press == held_.end()) return false;
  // Marked even if no release is found, so a script polling the button state sees the button down.
  buttons_ |= ButtonBit(press->button);
  const uint32_t pressed = press->button;
  auto release = std::find_if(press + 1, held_.end(), [button, pressed](const QdUiEvent &e) {
    // With button 0 the first release after the press matches, even that of a different button.
    return e.kind == kQdUiEventButtonRelease && (button == 0 || e.button == pressed);
  });
  if (release == held_.end()) return false;
  buttons_ &= ~ButtonBit(release->button);
  *r_x = release->x;
  *r_y = release->y;
  // Erasing invalidates the deque's iterators, so the press goes by its index.
  const auto press_index = press - held_.begin();
  // The release sits behind the press, so removing it first keeps the press's index valid: with
  // the press at 2 and the release at 5, erasing 5 does not shift 2.
  held_.erase(release);
  held_.erase(held_.begin() + press_index);
  return true;
}
