// Opening and closing a stack. The stack takes its mode, gets a window from the display
// (none headless), is placed for its mode, joins the open stacks, its current card opens and
// the opening messages run, with the stop rule that a failed or card-changing handler ends
// them; a modal stack then runs its loop until it closes. Closing sends the closing messages,
// hides the window and closes the card. Also the window's rebuild, take-over and iconifying.
#include "engine/stack/stack_window.h"

#include <utility>

#include "engine/script/script.h"
#include "engine/stack/card_history.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/stack_object.h"

namespace {

// Which of the four opening messages of one phase to send, and how they went.
enum class Phase { kPreOpen, kOpen };
enum class Outcome { kSent, kFailedOnCard, kCardChanged };

// Sends the stack message, the backgrounds' messages, the card message and the groups'
// messages of the phase to the current card, stopping after one that fails or moves the card.
Outcome SendOpening(QdStack *stack, Phase phase) {
  QdObjectHandle self(stack);
  QdCard *card = stack->currentCard;
  bool pre = phase == Phase::kPreOpen;
  auto check = [&](bool ok) {
    if (!self.isValid() || stack->currentCard != card) return Outcome::kCardChanged;
    return ok ? Outcome::kSent : Outcome::kFailedOnCard;
  };
  Outcome outcome =
      check(card->message(pre ? gNamePreOpenStack : gNameOpenStack, nullptr) != kQdExecStatusError);
  if (outcome == Outcome::kSent) outcome = check(card->sendOpenBackgrounds(pre, nullptr));
  if (outcome == Outcome::kSent)
    outcome =
        check(card->message(pre ? gNamePreOpenCard : gNameOpenCard, nullptr) != kQdExecStatusError);
  if (outcome == Outcome::kSent) outcome = check(card->sendOpenControls(pre));
  return outcome;
}

}  // namespace

uint32_t gIconifiedStackCount = 0;

QdStackMode QdStack::getDefaultMode() const {
  uint32_t style = flags & kQdStackFlagStyleMask;
  return style != 0 ? QdStackMode(style + 2) : kQdStackModeTopLevelEditable;
}

QdStackMode QdStack::getMode() const {
  return openCount == 0 ? kQdStackModeClosed : mode;
}

uint32_t QdStack::openWindow(const QdRectangle &reference, QdStackMode newMode,
                             QdStack *parentStack, uint32_t position, uint32_t alignment) {
  (void)alignment;
  if (getStateFlag(kQdStackStateBeingDeleted | kQdStackStateClosing | kQdStackStateOpening))
    return 1;
  if (newMode == kQdStackModeDefault) newMode = openCount != 0 ? mode : getDefaultMode();
  if (newMode == kQdStackModeTopLevelEditable &&
      (getFlag(kQdStackFlagCantModify) || !QdStackIsEditingAllowed()))
    newMode = kQdStackModeTopLevel;

  bool *lock_messages = &gEngineSettings.lockMessages;
  const bool saved_lock = *lock_messages;
  // Every way out puts the caller's lockMessages back, a failed opening message too.
  struct RestoreLock {
    bool *slot;
    bool value;
    ~RestoreLock() { *slot = value; }
  } restore{lock_messages, saved_lock};

  if (openCount != 0) {
    if (newMode == mode && parentStack == nullptr) {
      // Already open as asked: it only comes to the front.
      if (isIconified()) {
        gStackWindowServices->iconifyWindow(this, false);
        setIconified(false);
      } else {
        gStackWindowServices->raiseWindow(this);
        if (mode < 7 && mode != kQdStackModePalette && getFlag(kQdObjectFlagVisible) &&
            !getStateFlag(0x44C010))
          gStackWindowServices->focusWindow(this);
      }
      QdStackNoteOpened(this);
      if (getFlag(kQdStackFlagDynamicPaths)) gDynamicPathCard = currentCard;
      return 1;
    }
    // Another mode or a parent: reopen, the closing messages held back.
    *lock_messages = true;
    close();
  }

  // A new mode or parent needs a new window.
  if (window != 0 && !getStateFlag(kQdStackStateForeignWindow) &&
      (newMode != mode || parentStack != nullptr))
    destroyWindow();
  mode = newMode;
  if (parentStack != nullptr) parentWindowStack = parentStack;
  if (window == 0) {
    recomputeView(false);
    window = gStackWindowServices->realizeWindow(this);
  }
  // A stack with substacks is held open for them: its first open did the object's work.
  if (substacks != nullptr)
    ++openCount;
  else
    QdObject::open();

  // Placement by mode, then menus kept on their display.
  if (mode == kQdStackModeTopLevelEditable || mode == kQdStackModeTopLevel) {
    gLastTopLevelStack = this;
  } else {
    QdRectangle frame = reference;
    QdStack *parent = static_cast<QdStack *>(parentWindowStack.get());
    if (mode == kQdStackModeDrawer && parent != nullptr) frame = parent->rect;
    rect = QdStackPlaceForMode(rect, frame, mode, position, parent != nullptr);
  }
  if (cards == nullptr) appendNewCard();
  if (currentCard == nullptr) currentCard = cards;

  QdStackNoteOpened(this);
  QdCard *card = currentCard;
  card->open();
  card->rect = QdRectangle{0, 0, rect.width, uint16_t(rect.height + verticalScroll)};
  // The window starts with the whole card to draw.
  redrawAll();
  // A dialog starts from a clean state: messages flow in it whatever the caller locked.
  if (mode > kQdStackModeTopLevel) *lock_messages = false;
  // A stack read from outside runs no opening handler in an engine that denies anything.
  if (untrusted && gSecurityDenied != 0) *lock_messages = true;
  if (!getStateFlag(kQdStackStatePlaced))
    gStackWindowServices->boundRect(&rect, !getFlag(kQdStackFlagDecorations) || (decorations & 1),
                                    mode);

  QdObjectHandle self(this);
  setStateFlag(true, kQdStackStateOpening);
  if (getFlag(kQdStackFlagDynamicPaths)) gDynamicPathCard = currentCard;
  Outcome outcome = SendOpening(this, Phase::kPreOpen);
  if (!self.isValid()) return 1;
  if (outcome == Outcome::kFailedOnCard) {
    // The window is finished and shown as it stands.
    setStateFlag(false, kQdStackStateOpening | kQdStackStateRaiseDeferred | kQdStackStateKeyFocus);
    recomputeView(false);
    gStackWindowServices->syncWindow(this);
    showWindow();
    return 0;
  }
  if (mode == 7 || mode == 8 || mode == 10 || (mode == 9 && gLookAndFeel != 5)) {
    QdRectangle area;
    if (gStackWindowServices->getWorkArea(rect.x + rect.width / 2, rect.y + rect.height / 2,
                                          &area)) {
      const uint16_t fullHeight = rect.height;
      rect = QdStackFitMenu(rect, reference, area, mode);
      minHeight = maxHeight = rect.height;
      if (rect.height < fullHeight) noteMenuCut(fullHeight);
    }
  }
  recomputeView(false);
  gStackWindowServices->syncWindow(this);
  if (currentCard == card) {
    if (mode == kQdStackModeTopLevelEditable || mode == kQdStackModeTopLevel)
      gRecentCards.add(card);
    setStateFlag(true, kQdStackStateTitleStale);
  }
  const bool shown = window != 0 && getFlag(kQdObjectFlagVisible);
  if (shown) {
    gStackWindowServices->redrawWindow(this);
    showWindow();
    updateCursor(false);
  }
  outcome = SendOpening(this, Phase::kOpen);
  if (!self.isValid()) return 1;
  setStateFlag(false, kQdStackStateOpening);
  if (outcome == Outcome::kFailedOnCard) return 0;
  if (mode < kQdStackModeModeless || !shown) return 1;
  if (mode != kQdStackModeModal && mode != kQdStackModeSheet) return 1;
  return runModalLoop() ? 1 : 0;
}

bool QdStack::runModalLoop() {
  QdObjectHandle self(this);
  bool aborted = false;
  while (self.isValid() && openCount != 0 &&
         (mode == kQdStackModeModal || mode == kQdStackModeSheet)) {
    if (gStackWindowServices->isQuitting()) break;
    if (!gStackWindowServices->runModalPass()) {
      aborted = true;
      break;
    }
  }
  if (!self.isValid()) return true;
  if (aborted) {
    if (gExecErrors != nullptr) gExecErrors->add(kQdErrorModalAborted, 0, 0, nullptr);
    close();
    scheduleDestruction();
    return false;
  }
  mode = kQdStackModeClosed;
  return true;
}

void QdStack::showWindow() {
  if (window == 0) return;
  gStackWindowServices->showWindow(this, mode > kQdStackModeSheet);
}

void QdStack::applyVisibility() {
  if (openCount == 0 || window == 0 || getStateFlag(kQdStackStateClosing)) return;
  const bool visible = getFlag(kQdObjectFlagVisible);
  if (visible) {
    setStateFlag(true, kQdStackStateTitleStale);
    showWindow();
  } else {
    gStackWindowServices->hideWindow(this);
  }
  gStackWindowServices->syncWindow(this);
  if (visible) rebuildWindowShape();
}

void QdStack::destroyWindow() {
  if (window == 0) return;
  // The external libraries live as long as the window: a closed stack that keeps its window
  // still answers with them.
  unloadExternals();
  gStackWindowServices->destroyWindow(this);
  freeWindowShape();
  window = 0;
  cursor = kQdStackNoCursor;
  windowTitle.reset();
}

bool QdStack::ensureWindow() {
  if (window != 0) return true;
  recomputeView(false);
  window = gStackWindowServices->realizeWindow(this);
  return window != 0;
}

void QdStack::updateWindow() {
  if (window == 0 || getStateFlag(kQdStackStateForeignWindow)) return;
  const bool visible = openCount != 0 && getFlag(kQdObjectFlagVisible);
  if (visible) gStackWindowServices->hideWindow(this);
  // The window is built again at once: its libraries stay loaded across the rebuild.
  QdExternalList *libraries = std::exchange(externalsList, nullptr);
  destroyWindow();
  externalsList = libraries;
  const uint32_t style = getFlags() & kQdStackFlagStyleMask;
  if (style != 0 && openCount != 0) mode = QdStackMode(style + 2);
  recomputeView(false);
  if (windowNeedsRecreate) {
    windowNeedsRecreate = false;
    refreshFonts();
  }
  window = gStackWindowServices->realizeWindow(this);
  gStackWindowServices->syncWindow(this);
  setStateFlag(true, kQdStackStateTitleStale);
  if (visible) {
    showWindow();
    updateCursor(false);
  }
}

bool QdStack::takeOverWindow(QdStack *oldStack) {
  QdObjectHandle old_handle(oldStack);
  if (QdCard *card = oldStack->currentCard) {
    QdObjectHandle card_handle(card);
    if (!card->sendCloseControls()) return false;
    if (!card_handle.isValid() || card->message(gNameCloseCard, nullptr) == kQdExecStatusError)
      return false;
    if (!card_handle.isValid() || !card->sendCloseBackgrounds(nullptr)) return false;
    if (!card_handle.isValid() || card->message(gNameCloseStack, nullptr) == kQdExecStatusError)
      return false;
  }
  if (!old_handle.isValid()) return false;
  if (window != 0) destroyWindow();
  oldStack->windowTitle.reset();
  window = oldStack->window;
  cursor = oldStack->cursor;
  iconId = oldStack->iconId;
  oldStack->window = 0;
  oldStack->cursor = kQdStackNoCursor;
  const uint32_t taken = 0x1248807;
  flags = (flags & ~taken) | (oldStack->flags & taken);
  state = oldStack->state &
          ~uint32_t(kQdStackStateOpening | kQdStackStateClosing | kQdStackStateBeingDeleted);
  decorations = oldStack->decorations;
  rect = oldStack->rect;
  minWidth = oldStack->minWidth;
  minHeight = oldStack->minHeight;
  maxWidth = oldStack->maxWidth;
  maxHeight = oldStack->maxHeight;
  mode = oldStack->mode;
  oldStack->mode = kQdStackModeClosed;
  verticalScroll = 0;
  // The window stands where the old stack's view put it; this stack's view then fits it.
  viewWindowRect = oldStack->viewWindowRect;
  recomputeView(false);
  gStackWindowServices->windowTakenOver(oldStack, this);
  return true;
}

void QdStack::setIconified(bool on) {
  if (on == isIconified()) return;
  setStateFlag(on, kQdStackStateIconified);
  gIconifiedStackCount += on ? 1 : -1;
}

void QdStack::iconify() {
  if (isIconified()) return;
  setIconified(true);
  if (currentCard != nullptr) currentCard->message(gNameIconifyStack, nullptr);
}

void QdStack::uniconify() {
  if (!isIconified()) return;
  setIconified(false);
  QdStackNoteOpened(this);
  if (currentCard != nullptr) currentCard->message(gNameUniconifyStack, nullptr);
  gStackWindowServices->redrawWindow(this);
  updateCursor(false);
  setStateFlag(true, kQdStackStateTitleStale);
}

uint32_t QdStack::close() {
  if (openCount == 0) return 0;
  // A close from inside the closing messages returns at once; the bit stays set, so later
  // ones do too until the outer close ends.
  if (getStateFlag(kQdStackStateClosing)) return openCount;
  // The stack's own cards and controls come back before it closes.
  stopEditingGroup();
  QdObjectHandle self(this);
  setStateFlag(true, kQdStackStateClosing);
  QdObjectHandle card(currentCard);
  if (QdCard *shown = static_cast<QdCard *>(card.get())) {
    shown->sendCloseControls();
    if (card.isValid()) shown->message(gNameCloseCard, nullptr);
    if (card.isValid()) shown->sendCloseBackgrounds(nullptr);
    if (card.isValid()) shown->message(gNameCloseStack, nullptr);
    if (!self.isValid()) return 0;
    setStateFlag(false, kQdStackStateResumeOwed);
    if (card.isValid()) shown->close();
  }
  setIconified(false);
  restoreMenuHeight();
  QdStackNoteClosed(this);
  if (window != 0 && !getStateFlag(kQdStackStateForeignWindow)) {
    gStackWindowServices->hideWindow(this);
    if (getFlag(kQdStackFlagDestroyWindow) && getOwnerStack() != nullptr) {
      destroyWindow();
      setStateFlag(false, kQdStackStatePlaced);
    }
  }
  uint32_t count;
  if (substacks != nullptr)
    count = --openCount;
  else
    count = QdObject::close();
  setStateFlag(false, kQdStackStateClosing | kQdStackStateGeometrySync | kQdStackStateKeyFocus);
  return count;
}
