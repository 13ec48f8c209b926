// A stack's events: the window's key focus with "suspendStack" and "resumeStack", input handed
// to the current card, the keys no card or control took (clearing, undo, the clipboard keys,
// the arrows that move between cards, mnemonics), the idle tick, and the event services the
// event loop fills.
#include "engine/stack/stack_events.h"

#include "engine/script/script.h"
#include "engine/stack/card_history.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_menu.h"
#include "engine/stack/stack_object.h"

namespace {

QdStackEventServices gDefaultEventServices;

// Menus come in modes from this one up; the arrows and the pointer re-check stay out of them.
constexpr uint32_t kFirstMenuMode = 7;
constexpr uint32_t kQdToolSelect = 24;

uint32_t LowerLetter(uint32_t key) {
  return key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key;
}

// The selected objects deleted with errors held back, or the undo of the last change.
void Clear() {
  ++gErrorLock;
  gSelection.deleteQuietly();
  --gErrorLock;
}

void Undo() {
  QdUndoListUndo(&gUndoList);
}

void Paste() {
  gDefaultStack = gTopStack;
  if (gDispatch != nullptr) gDispatch->pasteFromClipboard(nullptr, false);
}

}  // namespace

QdStackEventServices *gStackEventServices = &gDefaultEventServices;
bool gSelectGroupedControls = false;
QdPoint gMarqueeAnchor = {0, 0};
QdObjectHandle gFocusedStack;

QdStackEventServices *QdStackEventServicesGetDefault() {
  return &gDefaultEventServices;
}

QdStack *QdStackEventServices::getMouseStack() {
  return static_cast<QdStack *>(mouseStack_.get());
}

void QdStackEventServices::setMouseStack(QdStack *stack) {
  mouseStack_ = stack;
}

bool QdStack::acceptsInput() const {
  return openCount > 0 && !getStateFlag(kQdStackStateClosing) && currentCard != nullptr;
}

void QdStack::takeKeyFocus() {
  if (!acceptsInput()) return;
  QdObjectHandle self(this);
  gOpenStacks.reorder(this);
  gFocusedStack = this;
  if ((mode == kQdStackModeTopLevelEditable || mode == kQdStackModeTopLevel) && currentCard)
    gRecentCards.add(currentCard);
  if (getStateFlag(kQdStackStateResumeOwed)) {
    QdObjectSendMessage(currentCard, gNameResumeStack);
    if (!self.isValid() || !gFocusedStack.refersTo(this)) return;
    state &= ~kQdStackStateResumeOwed;
  }
  if (getStateFlag(kQdStackStateKeyFocus) || currentCard == nullptr) return;
  state |= kQdStackStateKeyFocus;
  if (getEffectiveTool(this) == kQdToolNumberBrowse) currentCard->takeKeyFocus();
  if (!self.isValid()) return;
  updateMenuBar();
  if (parseScript(false, false) && (handlerFlags & kQdHandlerFlagIdle) != 0)
    gScreenServices->scheduleIdle(this);
  if (currentCard != nullptr && currentCard->parseScript(false, false) &&
      (currentCard->handlerFlags & kQdHandlerFlagIdle) != 0)
    gScreenServices->scheduleIdle(currentCard);
}

void QdStack::releaseKeyFocus() {
  if (!getStateFlag(kQdStackStateKeyFocus)) return;
  if (gFocusedStack.refersTo(this)) gFocusedStack.reset();
  state &= ~kQdStackStateKeyFocus;
  if (openCount == 0 || currentCard == nullptr) return;
  QdObjectHandle self(this);
  QdObjectSendMessage(currentCard, gNameSuspendStack);
  // A handler that gave the focus straight back owes no resume.
  if (!self.isValid() || gFocusedStack.refersTo(this)) return;
  state |= kQdStackStateResumeOwed;
  if (currentCard != nullptr) currentCard->releaseKeyFocus();
}

bool QdStack::focusNext(bool fromStart) {
  if (openCount == 0 || currentCard == nullptr || getCantModify() ||
      getEffectiveTool(this) != kQdToolNumberBrowse)
    return false;
  QdObjectHandle self(this);
  const bool moved = currentCard->focusNext(fromStart);
  if (self.isValid() && isScrolledMenu()) keepFocusedItemVisible();
  return moved;
}

bool QdStack::focusPrevious(bool fromStart) {
  if (openCount == 0 || currentCard == nullptr || getCantModify() ||
      getEffectiveTool(this) != kQdToolNumberBrowse)
    return false;
  QdObjectHandle self(this);
  const bool moved = currentCard->focusPrevious(fromStart);
  if (self.isValid() && isScrolledMenu()) keepFocusedItemVisible();
  return moved;
}

bool QdStack::keyDown(QdStringRef text, uint32_t key) {
  // A stack showing another as its popped-up menu takes keys as every object does then.
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::keyDown(text, key);
  if (!acceptsInput()) return false;
  QdObjectHandle self(this);
  if (currentCard->keyDown(text, key)) return true;
  if (!self.isValid() || currentCard == nullptr) return false;
  return handleStackKey(key);
}

bool QdStack::handleStackKey(uint32_t key) {
  const bool shift = (gModifierState & kQdModifierShift) != 0;
  const bool control = (gModifierState & kQdModifierCommand) != 0;
  const bool alt = (gModifierState & kQdModifierOption) != 0;
  const bool arrows = mode < kFirstMenuMode && gStackEventServices->getNavigationArrows();
  switch (key) {
    case kQdKeyBackspace:
      alt ? Undo() : Clear();
      return true;
    case kQdKeyReturn:
    case kQdKeyKeypadEnter: {
      if (control || alt) break;
      QdObject *button = currentCard->getDefaultButton();
      if (button == nullptr) break;
      gMenuItemServices->activateButton(button, key);
      return true;
    }
    case kQdKeyVirtualUndo:
      Undo();
      return true;
    case kQdKeyLeft:
    case kQdKeyRight: {
      if (!arrows) return false;
      const bool left = key == kQdKeyLeft;
      QdObjectReference which = control ? (left ? kQdReferenceFirst : kQdReferenceLast)
                                        : (left ? kQdReferencePrevious : kQdReferenceNext);
      if (QdCard *card = findCard(which, nullptr, kQdChunkTypeCard)) goToCard(card, true, false);
      return true;
    }
    case kQdKeyUp:
    case kQdKeyDown: {
      if (!arrows) return false;
      const bool up = key == kQdKeyUp;
      if (control)
        gRecentCards.goToEnd(up);
      else
        gRecentCards.go(up ? -1 : 1);
      return true;
    }
    case kQdKeyInsert:
      shift ? Paste() : (void)gSelection.copyQuietly();
      return true;
    case kQdKeyDelete:
      if (alt)
        Undo();
      else if (shift)
        gSelection.cutQuietly();
      else
        Clear();
      return true;
    case kQdKeyVirtualPaste:
      Paste();
      return true;
    case kQdKeyVirtualCopy:
      gSelection.copyQuietly();
      return true;
    case kQdKeyVirtualCut:
      gSelection.cutQuietly();
      return true;
    default:
      break;
  }
  if (control && gLookAndFeel != 2) {
    switch (LowerLetter(key)) {
      case 'c':
        gSelection.copyQuietly();
        return true;
      case 'x':
        gSelection.cutQuietly();
        return true;
      case 'z':
        Undo();
        return true;
      case 'v':
        Paste();
        return true;
      default:
        break;
    }
  }
  QdObject *button = findActiveMnemonicButton(key);
  return button != nullptr && gMenuItemServices->activateButton(button, QdKeyCodeToLower(key));
}

bool QdStack::keyUp(QdStringRef text, uint32_t key) {
  if (!acceptsInput()) return false;
  QdObjectHandle self(this);
  const bool taken = currentCard->keyUp(text, key);
  if (self.isValid() && currentCard != nullptr && isScrolledMenu()) keepFocusedItemVisible();
  return taken;
}

bool QdStack::mouseMove(int32_t x, int32_t y) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseMove(x, y);
  if (!acceptsInput()) return false;
  if (isScrolledMenu()) {
    // The card's mouse control dragging its own scroll bar keeps the menu where it is.
    QdControl *tracked = currentCard->getMouseControl();
    const bool draggingScrollbar =
        tracked != nullptr && (tracked->state & kQdControlStateDraggingScrollbar) != 0;
    QdObjectHandle self(this);
    if ((x < rect.width || (tracked != nullptr && !draggingScrollbar)) && trackMenuScroll(y)) {
      if (!self.isValid() || !acceptsInput()) return false;
      x = y = kQdMenuPointerNowhere;
    }
  }
  return currentCard->mouseMove(x, y);
}

bool QdStack::takeMouseFocus(QdObject *control) {
  return acceptsInput() && currentCard->takeMouseFocus(control);
}

void QdStack::releaseMouseFocus() {
  if (gStackEventServices->getMouseStack() == this) gStackEventServices->setMouseStack(nullptr);
  if (currentCard != nullptr && getEffectiveTool(this) != kQdToolSelect)
    currentCard->releaseMouseFocus();
}

void QdStack::startDrag() {
  if (acceptsInput()) currentCard->startDrag();
}

bool QdStack::mouseDown(uint16_t button) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseDown(button);
  return acceptsInput() && currentCard->mouseDown(button);
}

bool QdStack::mouseUp(uint16_t button, bool release) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseUp(button, release);
  if (!acceptsInput()) return false;
  QdObjectHandle self(this);
  const bool result = currentCard->mouseUp(button, release);
  // Entering and leaving are judged again after the click.
  if (self.isValid() && acceptsInput() && mode < kFirstMenuMode &&
      gStackEventServices->getMouseStack() == this) {
    int32_t x, y;
    gStackEventServices->getMousePosition(&x, &y);
    currentCard->mouseMove(x, y);
  }
  return result;
}

bool QdStack::doubleDown(uint16_t button) {
  return acceptsInput() && currentCard->doubleDown(button);
}

bool QdStack::doubleUp(uint16_t button) {
  return acceptsInput() && currentCard->doubleUp(button);
}

bool QdStack::idleTimer() {
  if (openCount == 0) return false;
  QdObjectHandle self(this);
  if (idleCallback != nullptr) {
    idleCallback();
    if (!self.isValid()) return false;
  }
  if (!getStateFlag(kQdStackStateKeyFocus) || getEffectiveTool(this) != kQdToolNumberBrowse ||
      !parseScript(false, false) || (handlerFlags & kQdHandlerFlagIdle) == 0)
    return idleCallback != nullptr;
  const QdExecStatus status = message(gNameIdle, nullptr, true, true);
  // A failing idle handler stops the ticks until the stack gets the focus again, unless a
  // library's callback still wants them.
  return self.isValid() && (status != kQdExecStatusError || idleCallback != nullptr);
}
