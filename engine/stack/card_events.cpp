// A card's pointer events: presses, releases and double clicks go to the control under the
// pointer or, with none, become the card's own messages and the tools' actions (the pointer
// tool's marquee among them); moves track which control is under the pointer; the idle tick
// sends "mouseStillDown" while a button is held over no control.
#include <utility>
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/card.h"
#include "engine/stack/card_render.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/group.h"
#include "engine/stack/made_images.h"
#include "engine/stack/record_class.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_events.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/template_objects.h"

namespace {

constexpr uint32_t kToolDropper = 6;

QdExecStatus SendButton(QdObject *object, QdNameRef message, uint16_t button) {
  const char text[2] = {char('0' + button % 10), 0};
  return QdObjectSendMessageWithCString(object, message, text);
}

QdNameRef MoveMessage() {
  return gStackServices->isDragging() ? gNameDragMove : gNameMouseMove;
}

// Runs the release of a click whose button was up again before the press was handled, with
// messages locked so the script sees the press alone.
template <typename Release>
void ReleaseLocked(Release release) {
  const bool saved = gEngineSettings.lockMessages;
  gEngineSettings.lockMessages = true;
  release();
  gEngineSettings.lockMessages = saved;
}

// The control under the pointer, descending through each group's mouse child.
QdObject *DeepestMouseControl(QdObject *control) {
  while (control != nullptr && control->getChunkType() == kQdChunkTypeGroup) {
    QdObject *child = static_cast<QdGroup *>(control)->mouseChild.get();
    if (child == nullptr) break;
    control = child;
  }
  return control;
}

void QueueStillDown(QdObject *object) {
  if (object != nullptr && object->hasHandlerInChain(kQdHandlerFlagMouseStillDown))
    gScreenServices->scheduleIdle(object);
}

// The card's controls from the top layer down, each held weakly since handlers may delete
// any of them while the walk goes on.
QdObjectHandleList TopDown(const QdCard *card) {
  QdObjectHandleList controls;
  if (card->objects == nullptr) return controls;
  QdCardObjectEntry *entry = static_cast<QdCardObjectEntry *>(card->objects->getPrev());
  while (true) {
    if (entry->control.isValid())
      controls.push(entry->control);
    else
      controls.push(card->resolveEntry(entry));
    if (entry == card->objects) break;
    entry = static_cast<QdCardObjectEntry *>(entry->getPrev());
  }
  return controls;
}

constexpr size_t kAllPassed = SIZE_MAX;

// How many of the card's entries, from the top, the pointer passes by before one that must be
// told of the move (the mouse entry always must); kAllPassed when it passes them all. Nothing
// runs for them, so the walk over the list needs no handles up to there.
size_t PassedFromTop(QdCard *card, int32_t x, int32_t y) {
  QdCardObjectEntry *entry = static_cast<QdCardObjectEntry *>(card->objects->getPrev());
  for (size_t passed = 0;; ++passed) {
    QdObject *object = entry->control.get();
    if (object == nullptr) object = card->resolveEntry(entry);
    const QdChunkType type = object != nullptr ? object->getChunkType() : kQdChunkTypeNone;
    if (type >= kQdChunkTypeGroup &&
        (card->mouseFocus.refersTo(object) ||
         !QdControlPassesBy(static_cast<QdControl *>(object), type, x, y)))
      return passed;
    if (entry == card->objects) return kAllPassed;
    entry = static_cast<QdCardObjectEntry *>(entry->getPrev());
  }
}

}  // namespace

// The kind of control a creation tool makes; none for the other tools.
static QdChunkType CreatedKind(uint32_t tool) {
  switch (tool) {
    case kQdToolNumberButton:
      return kQdChunkTypeButton;
    case kQdToolNumberField:
      return kQdChunkTypeField;
    case kQdToolNumberGraphic:
      return kQdChunkTypeGraphic;
    case kQdToolNumberImage:
      return kQdChunkTypeImage;
    case kQdToolNumberScrollbar:
      return kQdChunkTypeScrollbar;
    case kQdToolNumberPlayer:
      return kQdChunkTypePlayer;
    default:
      return kQdChunkTypeNone;
  }
}

// A new control of the tool's kind, copied from the kind's template (which scripts may have
// changed: the template graphic's style is the shape the graphic tool draws), with a new id, in
// the stack's list and on top of the card; null for a tool that creates nothing or a kind
// without a class.
static QdControl *NewControlForTool(QdCard *card, uint32_t tool) {
  const QdChunkType kind = CreatedKind(tool);
  QdStack *stack = card->getStackObject();
  if (kind == kQdChunkTypeNone || stack == nullptr) return nullptr;
  QdObject *model = QdTemplateObjectGet(kind);
  QdControl *model_control = model != nullptr ? model->asControl() : nullptr;
  QdControl *made = nullptr;
  if (model_control != nullptr) {
    made = model_control->clone(false, 0, false);
  } else if (QdControl *pattern = QdRecordClassCreateControl(kind)) {
    pattern->parent = card;
    made = pattern->clone(false, 0, false);
    delete pattern;
  }
  if (made == nullptr) return nullptr;
  made->parent = card;
  made->id = stack->allocateObjectId();
  stack->appendControl(made);
  card->appendControl(made);
  return made;
}

// The paint tools, one bit each: brush, bucket, curve, eraser, lasso, line, oval, pencil,
// polygon, rectangle, regular polygon, rounded rectangle, select, spray and text.
constexpr uint32_t kPaintToolBits = 1u << 2 | 1u << 3 | 1u << 5 | 1u << 7 | 1u << 12 | 1u << 13 |
                                    1u << 14 | 1u << 15 | 1u << 17 | 1u << 18 | 1u << 19 |
                                    1u << 20 | 1u << 24 | 1u << 25 | 1u << 26;

static bool IsPaintTool(uint32_t tool) {
  return tool < 32 && ((kPaintToolBits >> tool) & 1) != 0;
}

// Painting on a card without images makes the picture to paint on: a copy of the template
// image covering the card, on top of it, which takes the press as its own. A card that shows
// an image already is painted only inside its images.
static bool StartPaintImage(QdCard *card, uint16_t button) {
  QdStack *stack = card->getStackObject();
  if (stack == nullptr) return false;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *object = entry->control.get();
    if (object == nullptr) object = card->resolveEntry(entry);
    if (object != nullptr && object->getChunkType() == kQdChunkTypeImage) return false;
  }
  QdControl *made = QdImageCreateFromTemplate(card);
  if (made == nullptr) return false;
  made->id = stack->allocateObjectId();
  made->setRectangle(QdRectangle{0, 0, card->rect.width, card->rect.height});
  stack->appendControl(made);
  card->appendControl(made);
  card->mouseFocus = made;
  QdObjectHandle held(made);
  int32_t x, y;
  gStackEventServices->getMousePosition(&x, &y);
  made->mouseMove(x, y);
  if (held.isValid()) made->mouseDown(button);
  return true;
}

QdControl *QdCard::getMouseControl() const {
  QdObject *control = mouseFocus.get();
  return control != nullptr ? control->asControl() : nullptr;
}

uint32_t QdCard::getTool() {
  QdStack *stack = getStackObject();
  return stack != nullptr ? stack->getEffectiveTool(this) : kQdToolNumberBrowse;
}

bool QdCard::mouseDown(uint16_t button) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseDown(button);
  QdObjectHandle self(this);
  gControlServices->tooltipClose();
  mousePressed = 1;
  const uint32_t tool = getTool();
  if (QdControl *control = getMouseControl()) {
    QueueStillDown(DeepestMouseControl(control));
    QdObjectHandle held(control);
    const bool took = control->mouseDown(button);
    if (!took && self.isValid() && tool == kQdToolNumberBrowse)
      QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
    if (self.isValid() && !QdStackEventButtonIsDown(button)) {
      ReleaseLocked([&] {
        if (!mouseUp(button, false) && held.isValid())
          static_cast<QdControl *>(held.get())->mouseUp(button, false);
      });
    }
    return true;
  }
  QueueStillDown(this);
  if (button == 2 || button == 3) {
    SendButton(this, gNameMouseDown, button);
    return false;
  }
  if (tool == kQdToolNumberBrowse) {
    releaseKeyFocus();
    if (!self.isValid()) return true;
    QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
    if (self.isValid() && !QdStackEventButtonIsDown(1)) ReleaseLocked([&] { mouseUp(1, false); });
    return true;
  }
  if (tool == kToolDropper) {
    // The pixel under the pointer becomes the paint colour; the card is told it changed.
    int32_t x, y;
    gStackEventServices->getMousePosition(&x, &y);
    gStackEventServices->pickScreenColor(getStackObject(), x, y);
    if (!self.isValid()) return true;
    QdObjectSendMessage(this, gNameColorChanged);
    return true;
  }
  if (tool == kQdToolNumberPointer) {
    const QdExecStatus status = QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
    if (!self.isValid()) return true;
    if (status != kQdExecStatusNormal || gEngineSettings.abortPending) {
      gEngineSettings.abortPending = false;
      if ((gModifierState & kQdModifierShift) == 0) gSelection.clear(true);
      int32_t x, y;
      gStackEventServices->getMousePosition(&x, &y);
      state |= kQdCardStateMarquee;
      gMarqueeAnchor = QdPoint{int16_t(x), int16_t(y)};
      gMarqueeRect = QdRectangle{int16_t(x), int16_t(y), 1, 1};
      selectionNotified = 0;
    }
    return true;
  }
  if (tool == kQdToolNumberHelp) return true;
  // The creation tools press out a new control of their kind; a kind whose class is not part
  // of this build makes nothing.
  if (QdControl *made = NewControlForTool(this, tool)) {
    mouseFocus = made;
    int32_t x, y;
    gStackEventServices->getMousePosition(&x, &y);
    made->startCreateDrag(x, y);
    return true;
  }
  if (IsPaintTool(tool)) return StartPaintImage(this, button);
  return false;
}

bool QdCard::mouseUp(uint16_t button, bool release) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseUp(button, release);
  if (QdControl *control = getMouseControl()) {
    mousePressed = 0;
    return control->mouseUp(button, release);
  }
  bool result = false;
  QdObjectHandle self(this);
  if ((state & (kQdCardStateMouseInside | kQdCardStateMarquee)) != 0) {
    if (button == 1) {
      if ((state & kQdCardStateMarquee) != 0) {
        state &= ~kQdCardStateMarquee;
        if (QdStack *stack = getStackObject()) stack->invalidateRect(gMarqueeRect);
        if (selectionNotified != 0) {
          selectionNotified = 0;
          QdObjectSendMessage(this, gNameObjectSelectionEnded);
        }
      }
      const uint32_t tool = self.isValid() ? getTool() : 0;
      if (tool == kQdToolNumberBrowse || tool == kQdToolNumberPointer)
        QdObjectSendMessageWithCString(this, release ? gNameMouseRelease : gNameMouseUp, "1");
      else if (tool == kQdToolNumberHelp)
        QdObjectSendMessage(this, gNameHelp);
    } else if (button == 2 || button == 3) {
      SendButton(this, release ? gNameMouseRelease : gNameMouseUp, button);
    }
    result = true;
  }
  if (self.isValid()) mousePressed = 0;
  return result;
}

bool QdCard::doubleDown(uint16_t button) {
  if (QdControl *control = getMouseControl()) {
    QdObjectHandle self(this), held(control);
    mousePressed = 1;
    if (!control->doubleDown(button) && self.isValid() && getTool() == kQdToolNumberBrowse)
      QdObjectSendMessageWithCString(this, gNameMouseDoubleDown, "1");
    if (self.isValid() && !QdStackEventButtonIsDown(button)) {
      ReleaseLocked([&] {
        if (!doubleUp(button) && held.isValid())
          static_cast<QdControl *>(held.get())->doubleUp(button);
      });
    }
    return true;
  }
  const uint32_t tool = getTool();
  if (button == 1 && (tool == kQdToolNumberBrowse || tool == kQdToolNumberPointer))
    QdObjectSendMessageWithCString(this, gNameMouseDoubleDown, "1");
  else if (button == 2 || button == 3)
    SendButton(this, gNameMouseDoubleDown, button);
  return true;
}

bool QdCard::doubleUp(uint16_t button) {
  if (QdControl *control = getMouseControl()) {
    mousePressed = 0;
    return control->doubleUp(button);
  }
  const uint32_t tool = getTool();
  if (button == 1 && tool == kQdToolNumberBrowse) {
    QdObjectSendMessageWithCString(this, gNameMouseDoubleUp, "1");
  } else if (button == 1 && tool == kQdToolNumberPointer) {
    // Alt with a double click opens the card's script in the editor, which this engine has
    // not; otherwise the card alone is selected.
    if ((gModifierState & kQdModifierOption) == 0) {
      gSelection.selectOnly(this);
      QdObjectSendMessageWithCString(this, gNameMouseDoubleUp, "1");
    }
  } else if (button == 2 || button == 3) {
    SendButton(this, gNameMouseDoubleUp, button);
  }
  return true;
}

bool QdCard::mouseMove(int32_t x, int32_t y) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseMove(x, y);
  QdObjectHandle self(this);
  if (mousePressed == 0) gControlServices->tooltipPointerAt(x, y, this);
  setStateFlag(mousePressed != 0 || QdRectangleContainsPoint(rect, x, y), kQdCardStateMouseInside);
  if (objects == nullptr) {
    QdObjectSendPoint(this, MoveMessage(), x, y);
    if (self.isValid()) mouseFocus.reset();
    return false;
  }
  if (mousePressed != 0) {
    if (QdControl *control = getMouseControl()) {
      QdObjectHandle held(control);
      if (control->mouseMove(x, y)) return true;
      if (held.isValid()) control->mouseMove(x, y);
      if (!self.isValid()) return false;
      mousePressed = 0;
    } else {
      if ((state & kQdCardStateMarquee) != 0) {
        const QdRectangle old = gMarqueeRect;
        gMarqueeRect = QdRectangleFromPoints(gMarqueeAnchor.x, gMarqueeAnchor.y, x, y);
        for (QdObjectHandle &held : TopDown(this)) {
          QdObject *object = held.get();
          if (object != nullptr && object->asControl() != nullptr)
            updateMarqueeSelection(object->asControl(), old, gMarqueeRect);
          if (!self.isValid()) return true;
        }
        if (QdStack *stack = getStackObject()) {
          stack->invalidateRect(old);
          stack->invalidateRect(gMarqueeRect);
        }
      }
      QdObjectSendPoint(this, gNameMouseMove, x, y);
      return true;
    }
  }
  // The handles pass looks only for selected controls, so with nothing selected it is skipped
  // rather than walking every control for none.
  const bool anySelected = gSelection.count() != 0;
  if ((anySelected && trackMouse(x, y, true)) || (self.isValid() && trackMouse(x, y, false)))
    return true;
  if (!self.isValid()) return false;
  gControlServices->tooltipClear();
  QdObjectSendPoint(this, MoveMessage(), x, y);
  return false;
}

bool QdCard::trackMouse(int32_t x, int32_t y, bool handlesOnly) {
  if (objects == nullptr) return false;
  size_t start = 0;
  if (!handlesOnly && (start = PassedFromTop(this, x, y)) == kAllPassed) return false;
  QdObjectHandle self(this);
  QdObjectHandle found;
  QdObjectHandleList controls = TopDown(this);
  bool restarted = false;
  for (size_t i = start; i < controls.size(); ++i) {
    QdObjectHandle &held = controls[i];
    QdObject *object = held.get();
    const QdChunkType type = object != nullptr ? object->getChunkType() : kQdChunkTypeNone;
    if (type < kQdChunkTypeGroup) continue;
    QdControl *control = static_cast<QdControl *>(object);
    QdGroup *group = type == kQdChunkTypeGroup ? static_cast<QdGroup *>(object) : nullptr;
    if (handlesOnly) {
      if (group != nullptr && group->trackMouseChild(x, y, true)) {
        mouseFocus = group;
        return true;
      }
      // A selected control's handle under the pointer makes it the one found.
      if (!control->getStateFlag(kQdObjectStateSelected) || control->getHandleAt(x, y) == 0)
        continue;
      control->mouseMove(x, y);
      if (!self.isValid()) return false;
      if (!held.isValid()) continue;
      found = held;
      break;
    }
    if (!QdControlPassesBy(control, type, x, y) && control->mouseMove(x, y)) {
      if (held.isValid()) {
        found = held;
        break;
      }
      continue;
    }
    if (!self.isValid()) return false;
    if (!held.isValid() || !mouseFocus.refersTo(object)) continue;
    mouseFocus.reset();
    if (group != nullptr && !group->mouseChild.isValid())
      group->clearMouseFocus();
    else
      control->releaseMouseFocus();
    if (!self.isValid()) return false;
    // The old mouse control let go; the walk starts again from the top, once.
    if (!restarted) {
      restarted = true;
      i = size_t(-1);
    }
  }
  if (!found.isValid() || !self.isValid()) return false;
  QdObject *now = found.get();
  if (!mouseFocus.refersTo(now)) {
    const QdObjectHandle old = std::exchange(mouseFocus, found);
    if (QdObject *previous = old.get()) previous->releaseMouseFocus();
    now = found.get();
    if (now != nullptr && now->getChunkType() != kQdChunkTypeGroup &&
        (now->getChunkType() != kQdChunkTypeWidget || gStackServices->isDragging())) {
      QdControl *control = now->asControl();
      // A control a drag comes over accepts nothing until its "dragEnter" says so.
      if (gStackServices->isDragging()) gDragAction = 0;
      control->mouseEnter();
      if (found.isValid()) control->mouseMove(x, y);
    }
  }
  return true;
}

bool QdCard::takeMouseFocus(QdObject *control) {
  if (control == nullptr || findEntryForControl(control) == nullptr) {
    releaseMouseFocus();
    return false;
  }
  if (!mouseFocus.refersTo(control)) {
    QdObjectHandle held(control);
    releaseMouseFocus();
    if (!held.isValid()) return false;
    mouseFocus = control;
  }
  int32_t x, y;
  gStackEventServices->getMousePosition(&x, &y);
  control->mouseMove(x, y);
  return true;
}

void QdCard::releaseMouseFocus() {
  gControlServices->tooltipClear();
  state &= ~kQdCardStateMouseInside;
  QdControl *control = getMouseControl();
  if (control == nullptr || mousePressed != 0) {
    QdObjectSendMessage(this, gStackServices->isDragging() ? gNameDragLeave : gNameMouseLeave);
    return;
  }
  mouseFocus.reset();
  control->releaseMouseFocus();
}

void QdCard::startDrag() {
  if (mousePressed == 0 || getTool() != kQdToolNumberBrowse) return;
  if (QdControl *control = getMouseControl()) {
    control->startDrag();
    return;
  }
  QdObjectHandle self(this);
  QdObjectSendMessage(this, gNameDragStart);
  if (self.isValid()) gDragSource = this;
}

bool QdCard::idleTimer() {
  if (getOpenCount() == 0 || getTool() != kQdToolNumberBrowse) return false;
  QdObjectHandle self(this);
  bool again = false;
  if (getMouseControl() == nullptr && gStackEventServices->getMouseButtons() != 0) {
    const QdExecStatus status = message(gNameMouseStillDown, nullptr);
    again = status != kQdExecStatusError;
  }
  if (self.isValid() && parseScript(false, false) && (handlerFlags & kQdHandlerFlagIdle) != 0) {
    const QdExecStatus status = message(gNameIdle, nullptr, true, true);
    again = again || status != kQdExecStatusError;
  }
  return again && self.isValid();
}
