// The scroll bar's value model and input: moving the thumb with its messages, the keys, a press
// on the arrows, the track or the thumb, the auto-repeat of a held press on the control's own
// timer, dragging the thumb and the release. Geometry is in scrollbar_geometry.cpp.
#include "engine/controls/scrollbar.h"

#include <math.h>

#include <algorithm>

#include "engine/app/app.h"

// A press on button 1 sets the mode from hitPart, stepHeld acts on it at each timer message, and
// mouseUp sets it back to none, which lets the repeat die out. It stays none while the thumb is
// dragged and when keys move the thumb.
uint8_t gScrollMode = kQdScrollModeNone;

namespace {

// X key symbols of the keys a scroll bar takes beside the arrows.
enum : uint32_t {
  kKeyHome = 0xFF50,
  kKeyPageUp = 0xFF55,
  kKeyPageDown = 0xFF56,
  kKeyEnd = 0xFF57,
};

constexpr uint32_t kLookMacintosh = 4;

// The thumb position at the start of a drag, engine-wide like the scroll mode.
double gDragValue = 0;

bool IsLineStep(uint8_t mode) {
  return mode == kQdScrollModeLineDec || mode == kQdScrollModeLineInc;
}

}  // namespace

QdScrollbar::QdScrollbar() {
  rect = {0, 0, 20, 20};
  // The 1 is the horizontal bit of the orientation; draw works it out again from the rectangle.
  flags |= kQdObjectFlagTraversalOn | 1u;
}

// Members missing from this list take their defaults, so a copy made during a drag or a pending
// redraw starts without either.
QdScrollbar::QdScrollbar(const QdScrollbar &source)
    : QdControl(source),
      thumbPosition(source.thumbPosition),
      thumbSize(source.thumbSize),
      lineIncrement(source.lineIncrement),
      pageIncrement(source.pageIncrement),
      barThickness(source.barThickness),
      formatWidth(source.formatWidth),
      formatTrailing(source.formatTrailing),
      formatForced(source.formatForced),
      startValueText(source.startValueText),
      endValueText(source.endValueText),
      startValue(source.startValue),
      endValue(source.endValue) {}

QdScrollbar::~QdScrollbar() {
  // The owner is told first, so that it does not keep a pointer to a deleted bar.
  if (embedded && owner != nullptr) owner->forgetScrollbar(this);
}

bool QdScrollbar::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onScrollbar(this);
}

QdControl *QdScrollbar::clone(bool place, uint32_t placement, bool offset) {
  auto *copy = new QdScrollbar(*this);
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

uint32_t QdScrollbar::open() {
  const bool first = getOpenCount() == 0;
  // A request left over from an earlier opening would otherwise make redraw skip the first one of
  // this opening.
  if (first) redrawAsked = false;
  const uint32_t count = QdControl::open();
  if (first && !isScale() && !isProgress()) {
    borderWidth = 2;
    QdRectangle grown = rect;
    // A bar 16 pixels thick grows to 20, which leaves room for the border of 2 on both sides. The
    // base class's setRectangle is called, as the value area is laid out once below anyway.
    if (grown.height == 16) grown.height = 20;
    if (grown.width == 16) grown.width = 20;
    if (grown.width != rect.width || grown.height != rect.height) QdControl::setRectangle(grown);
  }
  if (first) layoutValueArea();
  return count;
}

void QdScrollbar::setRectangle(const QdRectangle &rectangle) {
  QdControl::setRectangle(rectangle);
  // The drag track is measured in pixels of the old rectangle, so the next move of a drag must
  // measure it again.
  dragTrackKnown = false;
  layoutValueArea();
}

bool QdScrollbar::inBrowseTool() {
  if (gEngineSettings.lockMessages || (state & kQdObjectStateNoMessages) != 0) return true;
  return getEffectiveTool() == kQdToolNumberBrowse;
}

bool QdScrollbar::createPositionText(QdStringRef *r_text) const {
  return QdFormatNumber(thumbPosition, formatWidth, formatTrailing, formatForced, r_text);
}

// The thumb is clamped so that its far edge stays inside the range. From 0 to 65535 with a thumb
// of 8192 the last position is 57343; from 100 down to 0 with a thumb of 10 it is 10. After a
// false result the bar no longer exists and the caller must not touch any member.
bool QdScrollbar::moveThumbAndNotify(double value, QdNameRef message) {
  const double range = fabs(endValue - startValue);
  // This shrinks the stored thumb size itself, not just a local copy, and so keeps the limit below
  // from passing the start.
  if (thumbSize > range) thumbSize = range;
  const double size = isScale() || isProgress() ? 0 : thumbSize;
  double position;
  if (startValue < endValue)
    position =
        value < startValue ? startValue : std::max(startValue, std::min(value, endValue - size));
  else
    position =
        value > startValue ? startValue : std::min(startValue, std::max(value, endValue + size));
  // NaN lands on the start.
  if (position != position) position = startValue;
  if (position != thumbPosition) {
    thumbPosition = position;
    markPropertyChanged(kQdPropertyIdThumbposition);
  } else if (!IsLineStep(gScrollMode)) {
    // A thumb that did not move sends nothing, except under a held arrow, whose line messages go
    // on at the end of the range. A line key pressed there is silent, since keys leave the mode at
    // none.
    return true;
  }
  // A closed or hidden bar keeps its new position but runs no script.
  if (getOpenCount() == 0 || (!isVisible(false) && !showsInvisibleObjects())) return true;
  redraw();
  QdAutoRef<QdStringRef> text;
  if (!createPositionText(&text)) return true;
  // The handler may delete this bar, so the handle is checked after each message before a member
  // is used again.
  QdObjectHandle self(this);
  const QdExecStatus status = QdObjectSendMessageWithString(this, message, text);
  if (!self.isValid()) return false;
  if (QdMessageStatusGoesOn(status) && message != gNameScrollbarDrag) {
    QdObjectSendMessageWithString(this, gNameScrollbarDrag, text);
    if (!self.isValid()) return false;
  }
  // An embedded bar's owner takes up the new position only after the scripts have run.
  if (embedded && owner != nullptr) owner->readScrollbars();
  return self.isValid();
}

// The value is stored as given, with no clamping to the range and no property change marked,
// unlike in moveThumbAndNotify.
void QdScrollbar::setThumbPosition(double value) {
  thumbPosition = value;
  redraw();
}

void QdScrollbar::configure(double position, double size, double line, double end) {
  thumbPosition = position;
  thumbSize = size;
  pageIncrement = size;
  lineIncrement = line;
  endValue = end;
  startValue = 0;
}

void QdScrollbar::setBorderWidth(uint8_t width) {
  // Going from 0 to 2 on a horizontal bar at y 10 and 16 high gives y 8 and height 20, so the
  // inside keeps its place.
  const int32_t change = int32_t(width) - int32_t(borderWidth);
  borderWidth = width;
  if (change == 0) return;
  QdRectangle moved = rect;
  if (isHorizontal()) {
    moved.y = int16_t(moved.y - change);
    // The height is unsigned, so a shrink past nothing is held at 0 rather than wrapping to a huge
    // size.
    moved.height = uint16_t(std::max(0, int32_t(moved.height) + 2 * change));
  } else {
    moved.x = int16_t(moved.x - change);
    moved.width = uint16_t(std::max(0, int32_t(moved.width) + 2 * change));
  }
  setRectangle(moved);
}

void QdScrollbar::resetRange() {
  changeFlag(false, kQdScrollbarFlagRangeSet);
  startValue = 0;
  endValue = 65535;
  startValueText = QdAutoRef<QdStringRef>();
  endValueText = QdAutoRef<QdStringRef>();
}

void QdScrollbar::redraw() {
  if (getOpenCount() == 0) return;
  // The area is already marked and draw will read the newest thumb position, so asking again would
  // add nothing. A changed rectangle is asked for again, and draw clears the flag.
  if (redrawAsked && QdRectangleIsEqual(redrawAskedRect, rect)) return;
  redrawAsked = true;
  redrawAskedRect = rect;
  if (embedded && owner != nullptr)
    owner->layerRedrawRect(rect);
  else
    layerRedrawAll();
}

bool QdScrollbar::keyDown(QdStringRef text, uint32_t key) {
  const bool blocked = gEngineSettings.lockMessages || (state & kQdObjectStateNoMessages) != 0;
  // The script sees the key first, and the thumb moves only if the call does not report it as
  // taken. With messages blocked the key goes straight to the thumb.
  if (!blocked && QdObject::keyDown(text, key)) return true;
  QdObjectHandle self(this);
  bool alive;
  switch (key) {
    case kKeyHome:
      // The beginning of a reversed range is its start value too.
      alive = moveThumbAndNotify(startValue, gNameScrollbarBeginning);
      break;
    case kQdKeyLeft:
    case kQdKeyUp:
      alive = moveThumbAndNotify(thumbPosition - lineIncrement, gNameScrollbarLineDec);
      break;
    case kQdKeyRight:
    case kQdKeyDown:
      alive = moveThumbAndNotify(thumbPosition + lineIncrement, gNameScrollbarLineInc);
      break;
    case kKeyPageUp:
      // A page key moves by the whole page increment, while a held press on the track of a plain
      // bar moves by the page less a line.
      alive = moveThumbAndNotify(thumbPosition - pageIncrement, gNameScrollbarPageDec);
      break;
    case kKeyPageDown:
      alive = moveThumbAndNotify(thumbPosition + pageIncrement, gNameScrollbarPageInc);
      break;
    case kKeyEnd:
      alive = moveThumbAndNotify(endValue, gNameScrollbarEnd);
      break;
    default:
      return false;
  }
  // The key ends with the same message as a click, so handlers that act on the release also run
  // for the keyboard. It is skipped when the bar went away.
  if (alive) QdObjectSendMessageWithCString(this, gNameMouseUp, "1");
  return true;
}

double QdScrollbar::valueAtMouse(int32_t along) const {
  const QdRectangle bar = getBarRect();
  const int32_t length = isHorizontal() ? bar.width : bar.height;
  const int32_t thickness = isHorizontal() ? bar.height : bar.width;
  int32_t arrow = thickness;
  if (isScale())
    arrow = 15;
  else if (!gProportionalThumbs)
    arrow = 8;
  const int32_t track = length - 2 * arrow;
  const double range = endValue - startValue;
  // On a proportional bar 200 long and 20 thick the track is 160. A press at 100 with the default
  // range gives 80 / 160 * 65535 = 32767.5, and half the thumb less is 28671.5. Presses on the
  // arrows give values outside the range, which moveThumbAndNotify clamps.
  double value = startValue + (track > 0 ? double(along - arrow) * range / track : 0);
  if (!isScale() && gProportionalThumbs)
    value += startValue < endValue ? -thumbSize / 2 : thumbSize / 2;
  return value;
}

uint8_t QdScrollbar::hitPart(int32_t along) const {
  const QdRectangle bar = getBarRect();
  const int32_t length = isHorizontal() ? bar.width : bar.height;
  const int32_t thickness = isHorizontal() ? bar.height : bar.width;
  // On a bar 200 long and 20 thick the arrows take 0 to 18 and 181 to 199. A scale has no arrows,
  // so its whole length is track and thumb.
  const int32_t arrow = isScale() ? 0 : thickness - 1;
  if (along < arrow) return kQdScrollModeLineDec;
  if (along >= length - arrow) return kQdScrollModeLineInc;
  const QdRectangle thumb = getThumbRect(thumbPosition);
  const int32_t start = isHorizontal() ? thumb.x - bar.x : thumb.y - bar.y;
  const int32_t extent = isHorizontal() ? thumb.width : thumb.height;
  if (along < start) return kQdScrollModePageDec;
  if (along >= start + extent) return kQdScrollModePageInc;
  return kQdScrollModeNone;
}

bool QdScrollbar::mouseDown(uint16_t button) {
  // One press at a time: a second button is refused until mouseUp clears the bit.
  if ((state & kQdObjectStatePressed) != 0) return false;
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseDown(button);
  state |= kQdObjectStatePressed;
  const QdRectangle bar = getBarRect();
  const int32_t along = isHorizontal() ? lastMouseX - bar.x : lastMouseY - bar.y;
  QdObjectHandle self(this);
  if (button == 1) {
    const uint32_t tool = inBrowseTool() ? uint32_t(kQdToolNumberBrowse) : getEffectiveTool();
    if (tool == kQdToolNumberBrowse) {
      // The script hears of the press before the thumb moves, and its result does not stop the
      // move. With button 2 below, the move happens only if the message was passed on.
      QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
      if (!self.isValid() || isProgress()) return true;
      const bool shift = (gModifierState & kQdModifierShift) != 0;
      uint8_t part = hitPart(along);
      // Shift turns the arrows into jumps to the two ends, which are done once and do not repeat.
      if (part == kQdScrollModeLineDec && shift) part = kQdScrollModeBeginning;
      if (part == kQdScrollModeLineInc && shift) part = kQdScrollModeEnd;
      gScrollMode = part;
      if (part == kQdScrollModeBeginning) {
        moveThumbAndNotify(startValue, gNameScrollbarBeginning);
      } else if (part == kQdScrollModeEnd) {
        moveThumbAndNotify(endValue, gNameScrollbarEnd);
      } else if (part != kQdScrollModeNone) {
        QdAutoRef<QdProperListRef> none;
        // The timer message is taken at once as if it had arrived: it queues the repeat and makes
        // the first step. The mode must already be set, as takeTimerMessage does nothing without
        // one.
        takeTimerMessage(gNameInternal, none);
      } else {
        state |= kQdScrollbarStateDragging;
        gDragValue = thumbPosition;
        dragStartAlong = along;
        dragTrackKnown = false;
        if (gLookAndFeel == kLookMacintosh) redraw();
      }
    } else if (tool == kQdToolNumberPointer || tool == kQdToolNumberScrollbar) {
      startEditDrag(true);
    } else if (tool != kQdToolNumberHelp) {
      // The press is given back, so the matching mouseUp is refused as well.
      state &= ~kQdObjectStatePressed;
      return false;
    }
    return true;
  }
  if (button == 2) {
    const QdExecStatus status = QdObjectSendMessageWithCString(this, gNameMouseDown, "2");
    if (!self.isValid() || !QdMessageStatusGoesOn(status) || isProgress()) return true;
    if (!moveThumbAndNotify(valueAtMouse(along), gNameScrollbarDrag)) return true;
    state |= kQdScrollbarStateDragging;
    // The drag starts from where the thumb landed, not from where it was before the press.
    gDragValue = thumbPosition;
    dragStartAlong = along;
    dragTrackKnown = false;
    return true;
  }
  QdObjectSendMessageWithCString(this, gNameMouseDown, "3");
  return true;
}

bool QdScrollbar::stepHeld() {
  const QdRectangle bar = getBarRect();
  const int32_t mouse = isHorizontal() ? lastMouseX - bar.x : lastMouseY - bar.y;
  // By default a page step is 8192 - 512 = 7680, so one line of the previous page stays in view. A
  // scale moves by the full page.
  const double page = isScale() ? pageIncrement : pageIncrement - lineIncrement;
  bool alive = true;
  switch (gScrollMode) {
    case kQdScrollModeLineDec:
      alive = moveThumbAndNotify(thumbPosition - lineIncrement, gNameScrollbarLineDec);
      break;
    case kQdScrollModeLineInc:
      alive = moveThumbAndNotify(thumbPosition + lineIncrement, gNameScrollbarLineInc);
      break;
    case kQdScrollModePageDec:
    case kQdScrollModePageInc: {
      const bool back = gScrollMode == kQdScrollModePageDec;
      alive = moveThumbAndNotify(thumbPosition + (back ? -page : page),
                                 back ? gNameScrollbarPageDec : gNameScrollbarPageInc);
      if (!alive) break;
      // The page steps stop once the thumb has gone past the mouse.
      const QdRectangle thumb = getThumbRect(thumbPosition);
      const int32_t start = isHorizontal() ? thumb.x - bar.x : thumb.y - bar.y;
      const int32_t end = start + (isHorizontal() ? thumb.width : thumb.height);
      // The message already queued for the next step then finds no mode and ends the repeat.
      if (back ? end < mouse : start > mouse) gScrollMode = kQdScrollModeNone;
      break;
    }
    default:
      break;
  }
  return alive;
}

// The first message, gNameInternal, queues the next with the longer-lived role of gRepeatDelay,
// and every gNameInternal2 after it uses gRepeatRate. A false result means the message is not the
// bar's own.
bool QdScrollbar::takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) {
  if (message == gNameInternal3) return true;
  if (message != gNameInternal && message != gNameInternal2) return false;
  // The button is up but no release reached the bar, so the press is ended here; otherwise the
  // repeat would go on.
  if ((state & kQdObjectStatePressed) != 0 && gMouseButtons == 0) {
    mouseUp(1, false);
    return true;
  }
  if (gScrollMode == kQdScrollModeNone) return true;
  // The next message is queued before the step, because the step may run a script that deletes
  // this bar.
  if (gScreen != nullptr)
    gScreen->addPendingMessage(this, gNameInternal2,
                               message == gNameInternal ? gRepeatDelay : gRepeatRate);
  QdObjectHandle self(this);
  if (!stepHeld() || !self.isValid()) return true;
  if (QdControl *group = parent.get() != nullptr ? parent->asControl() : nullptr)
    group->readScrollbars();
  return true;
}

bool QdScrollbar::mouseMove(int32_t x, int32_t y) {
  if (isQuietMiss(x, y)) {
    recordMove(x, y);
    return false;
  }
  if (!isVisible(false) && !showsInvisibleObjects()) return false;
  // The tool is looked up only for a bar that would ignore the browse tool's moves.
  if ((getFlag(kQdObjectFlagDisabled) || thumbCoversRange()) && inBrowseTool()) {
    recordMove(x, y);
    return false;
  }
  if ((state & kQdScrollbarStateDragging) != 0) {
    recordMove(x, y);
    // An empty range has no travel, but the move still belongs to the drag.
    if (startValue == endValue) return true;
    const QdRectangle bar = getBarRect();
    const bool horizontal = isHorizontal();
    const int32_t along = horizontal ? x - bar.x : y - bar.y;
    const double size = isScale() || isProgress() ? 0 : thumbSize;
    const bool reversed = endValue < startValue;
    if (!dragTrackKnown) {
      // Where the thumb's leading edge lies at the start, at the end limit and at the drag
      // value; they hold until the drag ends or the bar changes size.
      const double limit = reversed ? endValue + size : endValue - size;
      auto lead = [&](double value) {
        const QdRectangle thumb = getThumbRect(value);
        return horizontal ? thumb.x : thumb.y;
      };
      dragTrack[0] = lead(startValue);
      dragTrack[1] = lead(limit);
      dragTrack[2] = lead(gDragValue);
      dragTrackKnown = true;
    }
    const int32_t low = dragTrack[0], high = dragTrack[1];
    // The place is counted from the start of the drag, not from the last move, so rounding does
    // not build up and a mouse that comes back brings the thumb back. The track's ends are sorted
    // first because clamp needs them in order.
    const int32_t place = std::clamp(dragTrack[2] + (along - dragStartAlong), std::min(low, high),
                                     std::max(low, high));
    const double fraction = high != low ? double(place - low) / double(high - low) : 0;
    // With a track from 20 to 160 and the thumb at 55 the fraction is 35 / 140 = 0.25. The default
    // range less the thumb is 57343, so the value is 14335.75.
    const double travel = (fabs(endValue - startValue) - size) * fraction;
    moveThumbAndNotify(reversed ? startValue - travel : startValue + travel, gNameScrollbarDrag);
    return true;
  }
  return QdControl::mouseMove(x, y);
}

void QdScrollbar::releaseMouseFocus() {
  if (hoverPart != 0) {
    hoverPart = 0;
    redraw();
  }
  QdControl::releaseMouseFocus();
}

bool QdScrollbar::mouseUp(uint16_t button, bool release) {
  if ((state & kQdObjectStatePressed) == 0) return false;
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseUp(button, release);
  // The state is cleared before any message goes out, since the handler may delete the bar or
  // press it again.
  state &= ~kQdObjectStatePressed;
  // Releasing away from the bar sends mouseRelease instead of mouseUp.
  const bool outside = release || !isInRectangle(QdRectangle{lastMouseX, lastMouseY, 1, 1});
  QdNameRef ending = outside ? gNameMouseRelease : gNameMouseUp;
  if (button != 1) {
    if (button == 2) state &= ~kQdScrollbarStateDragging;
    QdObjectSendMessageWithCString(this, ending, button == 2 ? "2" : "3");
    return true;
  }
  const uint32_t tool = inBrowseTool() ? uint32_t(kQdToolNumberBrowse) : getEffectiveTool();
  if (tool == kQdToolNumberBrowse) {
    if ((state & kQdScrollbarStateDragging) != 0) {
      state &= ~kQdScrollbarStateDragging;
      redraw();
    } else {
      // The mode is kept aside because clearing it is what stops the repeat, while the redraw is
      // needed only if an arrow was drawn pressed.
      const uint8_t mode = gScrollMode;
      gScrollMode = kQdScrollModeNone;
      if (IsLineStep(mode)) redraw();
    }
    QdObjectSendMessageWithCString(this, ending, "1");
  } else if (tool == kQdToolNumberHelp) {
    QdObjectSendMessage(this, gNameHelp);
  } else if (tool == kQdToolNumberPointer || tool == kQdToolNumberScrollbar) {
    finishEditDrag(true, release);
  }
  return true;
}

bool QdScrollbar::doubleDown(uint16_t button) {
  // The second click of a double click counts as a press of its own, so quick clicks on an arrow
  // each make a step. doubleUp has to pair with it, or the pressed bit would stay set and block
  // the next press.
  if (button == 1 && inBrowseTool()) return mouseDown(button);
  return QdControl::doubleDown(button);
}

bool QdScrollbar::doubleUp(uint16_t button) {
  if (button == 1 && inBrowseTool()) return mouseUp(button, false);
  return QdControl::doubleUp(button);
}
