// Opening and closing a stack. With a display the stack opens in a window of its mode; this
// engine has none yet, so the stack opens headless: it takes its mode, joins the open stacks,
// its current card opens and the opening messages run, with the stop rule that a failed or
// card-changing handler ends them. Closing sends the closing messages and closes the card.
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

QdStackMode QdStack::getDefaultMode() const {
  uint32_t style = flags & kQdStackFlagStyleMask;
  return style != 0 ? QdStackMode(style + 2) : kQdStackModeTopLevelEditable;
}

QdStackMode QdStack::getMode() const {
  return openCount == 0 ? kQdStackModeClosed : mode;
}

uint32_t QdStack::openWindow(const QdRectangle &reference, QdStackMode newMode,
                             QdStack *parentStack, uint32_t position, uint32_t alignment) {
  // The reference rectangle, position and alignment place a window; headless there is none.
  (void)reference;
  (void)position;
  (void)alignment;
  if (getStateFlag(kQdStackStateBeingDeleted | kQdStackStateClosing | kQdStackStateOpening))
    return 1;
  if (newMode == kQdStackModeDefault) newMode = openCount != 0 ? mode : getDefaultMode();
  if (newMode == kQdStackModeTopLevelEditable &&
      (getFlag(kQdStackFlagCantModify) || !QdStackIsEditingAllowed()))
    newMode = kQdStackModeTopLevel;

  bool *lock_messages = &gEngineSettings.lockMessages;
  bool saved_lock = *lock_messages;
  if (openCount != 0) {
    if (newMode == mode && parentStack == nullptr) {
      // Already open as asked: it only comes to the front.
      QdStackNoteOpened(this);
      if (getFlag(kQdStackFlagDynamicPaths)) gDynamicCard = currentCard;
      return 1;
    }
    // Another mode or a parent: reopen, the closing messages held back.
    *lock_messages = true;
    close();
  }

  mode = newMode;
  if (mode == kQdStackModeTopLevelEditable || mode == kQdStackModeTopLevel)
    gLastTopLevelStack = this;
  if (parentStack != nullptr) parentWindowStack = parentStack;
  // A stack with substacks is held open for them: its first open did the object's work.
  if (substacks != nullptr)
    ++openCount;
  else
    QdObject::open();
  if (cards == nullptr) appendNewCard();
  if (currentCard == nullptr) currentCard = cards;

  QdStackNoteOpened(this);
  QdCard *card = currentCard;
  card->open();
  card->rect = QdRectangle{0, 0, rect.width, uint16_t(rect.height + verticalScroll)};
  // A dialog starts from a clean state: messages flow in it whatever the caller locked.
  if (mode > kQdStackModeTopLevel) *lock_messages = false;
  // A stack read from outside runs no opening handler in an engine that denies anything.
  if (untrusted && gSecurityDenied != 0) *lock_messages = true;

  QdObjectHandle self(this);
  setStateFlag(true, kQdStackStateOpening);
  if (getFlag(kQdStackFlagDynamicPaths)) gDynamicCard = currentCard;
  Outcome outcome = SendOpening(this, Phase::kPreOpen);
  if (!self.isValid()) {
    // Deleted by a handler: the open ended, and the caller's lockMessages stands again.
    *lock_messages = saved_lock;
    return 1;
  }
  if (outcome == Outcome::kFailedOnCard) {
    setStateFlag(false, kQdStackStateOpening | kQdStackStateRaiseDeferred | kQdStackStateKeyFocus);
    return 0;
  }
  if (currentCard == card) {
    if (mode == kQdStackModeTopLevelEditable || mode == kQdStackModeTopLevel)
      gRecentCards.add(card);
    setStateFlag(true, kQdStackStateTitleStale);
  }
  // Without a window the stack is shown nowhere, so no modal loop runs either: the open
  // messages follow at once, as for a stack opened invisible.
  outcome = SendOpening(this, Phase::kOpen);
  if (!self.isValid()) {
    // Deleted by a handler: the open ended, and the caller's lockMessages stands again.
    *lock_messages = saved_lock;
    return 1;
  }
  setStateFlag(false, kQdStackStateOpening);
  if (outcome == Outcome::kFailedOnCard) return 0;
  *lock_messages = saved_lock;
  return 1;
}

uint32_t QdStack::close() {
  if (openCount == 0) return 0;
  if (getStateFlag(kQdStackStateClosing)) {
    // A close from inside the closing messages: the outer close goes on.
    setStateFlag(false, kQdStackStateClosing);
    return openCount;
  }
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
  QdStackNoteClosed(this);
  uint32_t count;
  if (substacks != nullptr)
    count = --openCount;
  else
    count = QdObject::close();
  setStateFlag(false, kQdStackStateClosing | kQdStackStateGeometrySync | kQdStackStateKeyFocus);
  return count;
}
