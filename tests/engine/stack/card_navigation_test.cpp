// Card navigation and the headless open and close of a stack: the order of the open and close
// messages, the stop rule when a handler fails, closed stacks, inserting and removing cards,
// and stepping forward over cards under the marked filter.
#include "tests/engine/stack/navigation_fixture.h"

namespace {

// Opens a stack without a window, moves between its cards and compares the messages that its
// handlers wrote to a script log. Log returns the text and empties it, so a test reads it after
// each step to see that step alone. The first two cards share a background, the second also has
// the control Local, and the third has neither. A second fixture installs a recorder for the
// redraw, control and player services, which writes into the same log, so that service calls and
// messages can be checked in one order.
class CardNavigation : public NavigationFixture {
 protected:
  // Throws the opening messages away, so a test's log begins with its own actions. A failed ASSERT
  // here ends this helper, not the test that called it.
  void Open() {
    ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    Log();
  }

 public:
  // Appends an entry to the script's log, as the handlers do.
  void Note(const std::string &entry) { Run("global gLog\nput \"" + entry + ";\" after gLog"); }
};

TEST_F(CardNavigation, OpeningSendsThePreOpenThenTheOpenMessages) {
  EXPECT_EQ(stack_->getMode(), kQdStackModeClosed);
  EXPECT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
  std::string bg = Id(background_);
  // Every pre-open message goes out before the first open message. Within each round the order
  // runs from the outside in, with a group ahead of its child and the card last.
  EXPECT_EQ(Log(), "preOpenStack;preOpenBackground " + bg +
                       ";preOpenControl Bg;preOpenControl Inner;preOpenCard;"
                       "openStack;openBackground " +
                       bg + ";openControl Bg;openControl Inner;openCard;");
  EXPECT_EQ(stack_->getMode(), kQdStackModeTopLevelEditable);
  EXPECT_EQ(one_->getOpenCount(), 1u);
  EXPECT_EQ(gRecentCards.getCard(0), one_);

  // Opened again in the same mode it only comes to the front.
  EXPECT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
  EXPECT_EQ(Log(), "");

  stack_->close();
  // Closing runs the other way: the card first, the child before its group, and the stack last.
  EXPECT_EQ(Log(),
            "closeCard;closeControl Inner;closeControl Bg;closeBackground " + bg + ";closeStack;");
  EXPECT_EQ(stack_->getMode(), kQdStackModeClosed);
  EXPECT_EQ(one_->getOpenCount(), 0u);
  EXPECT_EQ(stack_->close(), 0u) << "closing a closed stack does nothing";
  EXPECT_EQ(Log(), "");
}

TEST_F(CardNavigation, ModeFollowsStyleAndCantModify) {
  stack_->flags |= kQdStackFlagCantModify;
  // An editable mode is asked for, but cantModify turns it into the plain top level mode.
  EXPECT_EQ(stack_->openWindow(stack_->rect, kQdStackModeTopLevelEditable, nullptr, 0, 0), 1u);
  EXPECT_EQ(stack_->getMode(), kQdStackModeTopLevel);
  stack_->close();
  // The default mode leaves the choice to the style bits in the flags, so the old style is masked
  // out before the new one is set.
  stack_->flags = (stack_->flags & ~kQdStackFlagStyleMask) | 3;  // modal
  EXPECT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
  EXPECT_EQ(stack_->getMode(), kQdStackModeModal) << "headless, no modal loop holds the open";
  Log();
  // Another mode reopens the stack with the closing messages held back.
  EXPECT_EQ(stack_->openWindow(stack_->rect, kQdStackModePalette, nullptr, 0, 0), 1u);
  EXPECT_EQ(stack_->getMode(), kQdStackModePalette);
  EXPECT_EQ(Log().find("close"), std::string::npos);
  EXPECT_EQ(Log(), "");
}

TEST_F(CardNavigation, AFailingOpeningMessageStopsTheOpen) {
  SetScript(one_, "on preOpenCard\n  throw \"no\"\nend preOpenCard");
  EXPECT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 0u);
  std::string log = Log();
  // preOpenStack and the background's messages come before preOpenCard, so the log need not be
  // empty; what must be missing is the second round, which begins with openStack.
  EXPECT_EQ(log.find("openStack"), std::string::npos) << log;
  EXPECT_NE(stack_->getOpenCount(), 0u) << "the stack stays open on its card";
  EXPECT_EQ(stack_->currentCard, one_);
}

TEST_F(CardNavigation, ChangingCardsSendsTheMessagesOfWhatChanges) {
  Open();
  std::string bg = Id(background_);
  // The background stays open from the first card to the second.
  EXPECT_EQ(stack_->goToCard(two_, true, false), 1u);
  // A control that belongs to the card alone opens after the card's own message, whereas a
  // background and its controls open before it. On leaving, Local likewise closes before
  // closeCard, and the background's controls after it.
  EXPECT_EQ(Log(), "closeCard;preOpenCard;preOpenControl Local;openCard;openControl Local;");
  EXPECT_EQ(stack_->goToCard(three_, true, false), 1u);
  EXPECT_EQ(Log(),
            "closeControl Local;closeCard;closeControl Inner;closeControl Bg;"
            "closeBackground " +
                bg + ";preOpenCard;openCard;");
  EXPECT_EQ(stack_->goToCard(one_, true, false), 1u);
  EXPECT_EQ(Log(), "closeCard;preOpenBackground " + bg +
                       ";preOpenControl Bg;preOpenControl Inner;preOpenCard;openBackground " + bg +
                       ";openControl Bg;openControl Inner;openCard;");
  EXPECT_EQ(one_->getOpenCount(), 1u);
  EXPECT_EQ(three_->getOpenCount(), 0u);
  EXPECT_EQ(gRecentCards.getCard(0), one_);
  EXPECT_EQ(gRecentCards.getCard(-1), three_);

  EXPECT_EQ(stack_->goToCard(one_, true, false), 1u);
  EXPECT_EQ(Log(), "") << "going to the current card sends nothing";
}

TEST_F(CardNavigation, AFailingHandlerKeepsTheCardItStoppedOn) {
  Open();
  // closeCard is the first message of the change, so a failure there ends it before anything else
  // is sent, and the log stays empty.
  SetScript(one_, "on closeCard\n  throw \"stay\"\nend closeCard");
  EXPECT_EQ(stack_->goToCard(two_, true, false), 0u);
  EXPECT_EQ(stack_->currentCard, one_);
  EXPECT_EQ(Log(), "");

  // Takes the refusal away, or the second attempt would stop at the same place and never reach
  // openCard.
  SetScript(one_, "-- no handlers");
  SetScript(two_, "on openCard\n  throw \"late\"\nend openCard");
  EXPECT_EQ(stack_->goToCard(two_, true, false), 0u);
  EXPECT_EQ(stack_->currentCard, two_) << "a failed open leaves the new card shown";
}

TEST_F(CardNavigation, AClosedStackOnlyChangesItsCurrentCard) {
  EXPECT_EQ(stack_->goToCard(three_, true, false), 1u);
  EXPECT_EQ(stack_->currentCard, three_);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(three_->getOpenCount(), 0u);
}

TEST_F(CardNavigation, InsertingACardGoesToItAfterTheCurrentCard) {
  Open();
  QdCard *fresh = new QdCard;
  fresh->id = stack_->allocateObjectId();
  // The result is a handler status, not a count, and anything but an error means that the card
  // went in.
  EXPECT_NE(stack_->insertCard(fresh), kQdExecStatusError);
  EXPECT_EQ(one_->getNext(), fresh);
  EXPECT_EQ(stack_->currentCard, fresh);
  std::string log = Log();
  // The last eight characters are compared, the length of "newCard;", because the messages of
  // leaving the old card and opening the new one come before it.
  EXPECT_EQ(log.substr(log.size() - 8), "newCard;") << log;
}

TEST_F(CardNavigation, RemovingTheCurrentCardGoesToTheNext) {
  Open();
  stack_->removeCard(one_);
  EXPECT_EQ(stack_->currentCard, two_);
  EXPECT_EQ(stack_->cards, two_);
  EXPECT_EQ(stack_->countCards(), 2u);
  EXPECT_EQ(gRecentCards.getCard(0), two_) << "the removed card left the history";
  // removeCard unlinks the card without freeing it, so it belongs to the test from here on.
  delete one_;
}

TEST_F(CardNavigation, RemovingACardWhoseCloseIsRefusedLeavesALinkedCardCurrent) {
  Open();
  // The handler sits in the stack's script, which hears closeCard when the card does not handle
  // it, so leaving one_ is refused.
  SetScript(stack_, "on closeCard\n  throw \"stay\"\nend closeCard");
  stack_->removeCard(one_);
  // Three cards less the removed one, plus the fresh one, make three again.
  EXPECT_EQ(stack_->countCards(), 3u) << "a fresh card took the removed card's place";
  QdCard *current = stack_->currentCard;
  ASSERT_NE(current, one_);
  EXPECT_EQ(current->getOwner(), stack_);
  EXPECT_EQ(current->getOpenCount(), 1u);
  EXPECT_EQ(one_->getOpenCount(), 0u);
  bool linked = false;
  // The owner alone does not prove that the card is in the stack's list, so the list itself is
  // walked.
  for (QdCard *card : QdListRange<QdCard>(stack_->cards)) linked |= card == current;
  EXPECT_TRUE(linked);
  delete one_;
}

// Records, into the script's log, when the compositor is asked to play or drop the visual
// effects and when the players' views come off and back, each with the screen lock it saw.
class RecordingRedraw : public QdRedrawServices, public QdControlServices, public QdPlayerServices {
 public:
  // The fixture is borrowed, not owned; the recorder is a member of that fixture and so does not
  // outlive it.
  explicit RecordingRedraw(CardNavigation *fixture) : fixture_(fixture) {}
  // The return value tells the card change whether the effects were aborted; true makes goToCard
  // return 0 before the open messages.
  bool runVisualEffects(QdObject *stack, const QdRectangle *) override {
    Note("effects");
    return abort;
  }
  void discardVisualEffects() override { Note("discard"); }
  void detach(QdObject *stack) override { Note("detach"); }
  void attach(QdObject *stack) override { Note("attach"); }
  void tooltipForgetCard(QdObject *card) override { forgotten.push_back(card); }
  bool abort = false;
  std::vector<QdObject *> forgotten;

 private:
  // Reads the lock before the script runs, so the entry shows the state the service was called in:
  // "detach locked" means that the screen was already locked when the views came off.
  void Note(const std::string &what) {
    std::string locked = QdRedrawIsScreenLocked() ? " locked" : "";
    fixture_->Note(what + locked);
  }
  CardNavigation *fixture_;
};

class CardNavigationOnScreen : public CardNavigation {
 protected:
  void SetUp() override {
    CardNavigation::SetUp();
    gRedrawServices = &recorder_;
    gControlServices = &recorder_;
    gPlayerServices = &recorder_;
    Open();
    Log();
  }
  void TearDown() override {
    // The real services return before the base teardown, so nothing it closes can still call the
    // recorder, which needs the fixture's script to write its entries.
    QdRedrawServicesReset();
    QdControlServicesReset();
    QdPlayerServicesReset();
    CardNavigation::TearDown();
  }
  RecordingRedraw recorder_{this};
};

TEST_F(CardNavigationOnScreen, TheChangeIsOneUpdateWithTheEffectsBetweenTheTwoLooks) {
  EXPECT_EQ(stack_->goToCard(two_, true, false), 1u);
  // The lock is on at both player entries and off at the effects, which therefore run between the
  // last pre-open message and openCard.
  EXPECT_EQ(Log(),
            "closeCard;detach locked;preOpenCard;preOpenControl Local;attach locked;effects;"
            "openCard;openControl Local;");
  EXPECT_FALSE(QdRedrawIsScreenLocked());

  EXPECT_EQ(stack_->goToCard(two_, true, false), 1u);
  EXPECT_EQ(Log(), "effects;") << "the current card again: no messages, the effects still play";
}

TEST_F(CardNavigationOnScreen, ACallersLockDropsTheEffectsButNotTheOpenMessages) {
  QdRedrawLockScreen();
  EXPECT_EQ(stack_->goToCard(two_, true, false), 1u);
  std::string log = Log();
  // The caller's lock is still held after the change drops its own, so the effects are discarded
  // instead of played, and openCard follows all the same.
  EXPECT_NE(log.find("attach locked;discard locked;openCard;"), std::string::npos) << log;
  EXPECT_EQ(QdRedrawGetScreenLockCount(), 1u) << "the caller's lock stands";
  // The lock count is global, so the test's own lock has to be matched here.
  QdRedrawUnlockScreen();
}

TEST_F(CardNavigationOnScreen, AbortedEffectsLeaveTheNewCardWithoutItsOpenMessages) {
  recorder_.abort = true;
  EXPECT_EQ(stack_->goToCard(two_, true, false), 0u);
  std::string log = Log();
  EXPECT_EQ(log.substr(log.size() - 8), "effects;") << log;
  EXPECT_EQ(stack_->currentCard, two_);
}

TEST_F(CardNavigationOnScreen, AChangeEndedByAHandlerReleasesTheScreen) {
  // The two failures fall on either side of the lock: closeCard is sent before the views come off,
  // preOpenCard after that, while the screen is locked. Both ways out must leave it unlocked.
  SetScript(one_, "on closeCard\n  throw \"stay\"\nend closeCard");
  EXPECT_EQ(stack_->goToCard(two_, true, false), 0u);
  EXPECT_FALSE(QdRedrawIsScreenLocked());
  SetScript(one_, "-- no handlers");
  SetScript(two_, "on preOpenCard\n  throw \"no\"\nend preOpenCard");
  EXPECT_EQ(stack_->goToCard(two_, true, false), 0u);
  EXPECT_FALSE(QdRedrawIsScreenLocked());
  EXPECT_EQ(Log().find("effects"), std::string::npos);
}

TEST_F(CardNavigationOnScreen, ClosedAndDeletedCardsLeaveTheToolTip) {
  // The card left behind closes, and a tip shown for it goes.
  EXPECT_EQ(stack_->goToCard(two_, true, false), 1u);
  EXPECT_EQ(recorder_.forgotten, (std::vector<QdObject *>{one_}));
  recorder_.forgotten.clear();
  QdCard *card = NewCard(stack_, "Gone");
  // This card was never current, so no card change adds an entry. Removing and deleting it
  // together must report it exactly once.
  stack_->removeCard(card);
  delete card;
  ASSERT_EQ(recorder_.forgotten.size(), 1u);
  // Compares addresses only; the card is already freed and must not be read through either
  // pointer.
  EXPECT_EQ(recorder_.forgotten[0], card);
}

// The abort key, pressed at the check that takes the count below zero.
int gAbortChecksLeft = 0;
// Answers true at a single check, the one that brings the count to zero. Starting from 2, the
// first check leaves 1 and lets the walk go on, and the second leaves 0 and aborts. Later checks
// go negative and answer false.
bool AbortWhenCountedDown() {
  return --gAbortChecksLeft == 0;
}

TEST_F(CardNavigation, SteppingForwardCountsOnlyMarkedCards) {
  Open();
  two_->setMark(true);
  stack_->setMarkedOnly(true);
  // With only two_ marked, the first step reaches it and each of the other two goes round the ring
  // back to it.
  EXPECT_TRUE(stack_->goForwardCards(3));
  EXPECT_EQ(stack_->currentCard, two_) << "three steps round a ring with one marked card";
  EXPECT_TRUE(stack_->getStateFlag(kQdStackStateMarkedOnly)) << "the filter is put back";
  two_->setMark(false);
  EXPECT_TRUE(stack_->goForwardCards(2)) << "no marked card: one ring and the walk ends";
  EXPECT_EQ(stack_->currentCard, two_);

  stack_->setMarkedOnly(false);
  // From two_ the first step gives three_ and the second wraps to one_. The check after that step
  // aborts, with three of the five steps not taken.
  gAbortChecksLeft = 2;
  bool (*saved)() = gExecAbortKeyCheck;
  // The hook is global, so the saved one is put back as soon as the walk returns.
  gExecAbortKeyCheck = AbortWhenCountedDown;
  EXPECT_FALSE(stack_->goForwardCards(5));
  gExecAbortKeyCheck = saved;
  EXPECT_EQ(stack_->currentCard, one_) << "two steps, then the abort key";
  EXPECT_NE(ListText(gExecErrors).find("488"), std::string::npos);
}

}  // namespace
