// Card navigation: goToCard changes a stack's current card, telling the old card and its groups
// that they close and the new card and its groups that they open; inserting and removing cards
// and stepping forward over them go through it. After every message the change checks that it
// is still the one it started: a handler that goes elsewhere ends it quietly.
#include "engine/script/script.h"
#include "engine/stack/card_history.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/template_objects.h"

namespace {

// Execution error of a walk over cards stopped by the abort key.
constexpr uint16_t kExecErrorAborted = 488;

bool Sent(QdObject *object, QdNameRef message) {
  return object->message(message, nullptr) != kQdExecStatusError;
}

}  // namespace

uint32_t QdStack::goToCard(QdCard *newCard, bool addToRecent, bool dynamicPath) {
  if (getStateFlag(kQdStackStateClosing)) return 1;
  if (openCount == 0) {
    currentCard = newCard;
    return 1;
  }
  // Going to another card ends the edit of a background, which gives the stack its cards back.
  if (editedGroup != nullptr && newCard != currentCard) stopEditingGroup();
  QdObjectHandle self(this);
  QdCard *old = currentCard;
  // A step goes on only while the stack is open and shows the card that step expects; a step
  // that ended the change answers 0 when that card still stands, 1 when something else moved.
  auto stands = [&](QdCard *expected) {
    return self.isValid() && openCount != 0 && currentCard == expected;
  };
  // The effects start from the old card's look, unless the caller holds the screen: a lock
  // for a visual effect took its own snapshot.
  const bool take_snapshot = gVisualEffectQueue != nullptr && !QdRedrawIsScreenLocked();
  // The card change and its visual effects make one screen update.
  QdRedrawLockScreen();
  if (newCard == old) {
    QdRedrawUnlockScreen();
    // No card messages, but effects queued for the change still play (or are dropped when
    // the caller holds the screen).
    if (QdRedrawIsScreenLocked())
      gRedrawServices->discardVisualEffects();
    else
      gRedrawServices->runVisualEffects(this);
    return 1;
  }
  auto unlocked = [](uint32_t answer) {
    QdRedrawUnlockScreen();
    return answer;
  };
  bool had_focus = false;
  if (old != nullptr) {
    // The found text is highlighted on the card being left only.
    if (QdObject *found = gFoundField.get()) gFieldSearchServices->clearFound(found);
    if (getStateFlag(kQdStackStateKeyFocus)) {
      old->releaseKeyFocus();
      had_focus = true;
    } else if (old->getFocusedControl() != nullptr && mode <= kQdStackModeSheet) {
      // A window without the focus (or a display without input) still closes the card's
      // focused control, which hears its closing message and can be focused again.
      old->releaseKeyFocus();
      if (!stands(old)) return unlocked(1);
    }
    bool ok = old->sendCloseControls();
    if (ok && stands(old)) ok = Sent(old, gNameCloseCard);
    if (ok && stands(old)) ok = old->sendCloseBackgrounds(newCard);
    if (!ok || !stands(old)) return unlocked(stands(old) ? 0 : 1);
  }

  if (dynamicPath && getFlag(kQdStackFlagDynamicPaths)) gDynamicPathCard = newCard;
  if (old != nullptr) gScreenServices->cancelPendingMessage(old, gNameIdle, nullptr);
  if (take_snapshot) QdStackTakeEffectSnapshot(this);
  currentCard = newCard;
  newCard->open();
  if (old != nullptr) old->close();
  QdStackViewCardChanged(this, old);
  // Without a menu bar inside the window a card needs no vertical scroll: the card simply
  // takes the stack's size.
  newCard->rect = QdRectangle{0, 0, rect.width, uint16_t(rect.height + verticalScroll)};

  bool ok = newCard->sendOpenBackgrounds(true, old);
  if (ok && stands(newCard)) {
    // The players' native views stay off the window while the new card's handlers prepare it.
    gPlayerServices->detach(this);
    ok = Sent(newCard, gNamePreOpenCard);
    if (ok && stands(newCard)) ok = newCard->sendOpenControls(true);
    if (self.isValid()) gPlayerServices->attach(this);
  }
  if (!ok || !stands(newCard)) {
    if (!stands(newCard)) return unlocked(1);
    setStateFlag(true, kQdStackStateTitleStale);
    return unlocked(0);
  }

  // Between the pre-open and the open messages the redraw runs, and its handlers get nothing.
  bool *lock_messages = &gEngineSettings.lockMessages;
  bool saved_lock = *lock_messages;
  *lock_messages = true;
  if (mode == kQdStackModeTopLevelEditable || mode == kQdStackModeTopLevel) {
    setStateFlag(true, kQdStackStateTitleStale);
    if (addToRecent) gRecentCards.add(newCard);
  }
  QdRedrawUnlockScreen();
  // A caller holding the screen gets no effects; otherwise they play between the two looks,
  // and an aborted effect leaves the new card without its open messages.
  bool aborted = false;
  if (QdRedrawIsScreenLocked())
    gRedrawServices->discardVisualEffects();
  else
    aborted = gRedrawServices->runVisualEffects(this);
  *lock_messages = saved_lock;
  if (old == nullptr || currentCard == old) return 1;
  if (aborted) return stands(newCard) ? 0 : 1;

  ok = newCard->sendOpenBackgrounds(false, old);
  if (ok && stands(newCard)) ok = Sent(newCard, gNameOpenCard);
  if (ok && stands(newCard)) ok = newCard->sendOpenControls(false);
  if (!ok || !stands(newCard)) return stands(newCard) ? 0 : 1;
  if (had_focus) takeKeyFocus();
  // The pointer's "mouseEnter" follows with a display, when the pointer is over the stack.
  return 1;
}

QdCard *QdStack::appendNewCard() {
  // The first card of a stack is a copy of the template card once start-up made one.
  QdCard *card = gTemplateCard != nullptr ? new QdCard(*gTemplateCard) : new QdCard;
  card->id = allocateObjectId();
  appendCard(card);
  return card;
}

QdExecStatus QdStack::insertCard(QdCard *card) {
  card->parent = this;
  if (cards != nullptr && currentCard != nullptr) {
    // Before the current card's follower is after the current card, the end for the last card.
    card->insertBefore(currentCard->getNext());
    QdObjectReferencesChanged();
    goToCard(card, true, false);
  } else {
    appendCard(card);
    currentCard = card;
  }
  return card->message(gNameNewCard, nullptr);
}

void QdStack::removeCard(QdCard *card) {
  auto unlink = [&]() {
    card->removeFrom(reinterpret_cast<QdListNode **>(&cards));
    QdObjectReferencesChanged();
  };
  if (getStateFlag(kQdStackStateClosing)) {
    if (currentCard == card) {
      QdCard *next = static_cast<QdCard *>(card->getNext());
      currentCard = next != card ? next : nullptr;
    }
    unlink();
    if (cards == nullptr) appendNewCard();
  } else {
    if (currentCard == card) goToCard(static_cast<QdCard *>(card->getNext()), true, false);
    if (currentCard == card) {
      QdCard *fresh = appendNewCard();
      goToCard(fresh, true, false);
      // A handler that also refuses the fresh card would leave the card current once it is
      // unlinked: the fresh card takes its place without messages.
      if (currentCard == card) {
        currentCard = fresh;
        if (openCount != 0) {
          fresh->open();
          card->close();
        }
      }
    }
    unlink();
    setStateFlag(true, kQdStackStateTitleStale);
  }
  gRecentCards.removeCard(card);
  gPushedCards.removeCard(card);
}

bool QdStack::goForwardCards(uint16_t count) {
  if (count == 0 || cards == nullptr) return true;
  bool marked_only = getStateFlag(kQdStackStateMarkedOnly);
  setStateFlag(false, kQdStackStateMarkedOnly);
  QdObjectHandle self(this);
  QdObjectHandle at(currentCard != nullptr ? currentCard : cards);
  uint32_t ring = countCards();
  uint32_t since_passing = 0;
  bool aborted = false;
  while (count != 0) {
    QdCard *card = static_cast<QdCard *>(at.get());
    // A handler that deleted the card walked from, or the stack, ends the walk.
    if (card == nullptr || !self.isValid() || card->getOwner() != this) break;
    card = static_cast<QdCard *>(card->getNext());
    at = card;
    if (card->matchesFilter(0, marked_only)) {
      since_passing = 0;
      --count;
      goToCard(card, true, false);
    } else if (++since_passing >= ring) {
      // A whole ring without a card that passes: none will.
      break;
    }
    if (QdExecAbortRequested()) {
      gScriptServices->addExecError(kExecErrorAborted, nullptr);
      aborted = true;
      break;
    }
  }
  if (self.isValid()) setStateFlag(marked_only, kQdStackStateMarkedOnly);
  return !aborted;
}

QdExecStatus QdStack::mouseEnterWindow() {
  updateCursor(false);
  return currentCard != nullptr ? currentCard->message(gNameMouseEnter, nullptr)
                                : kQdExecStatusNotHandled;
}
